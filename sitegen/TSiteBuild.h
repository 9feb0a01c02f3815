#pragma once

#include "TBuildRecord.h"
#include "TSiteOutput.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class TdmSiteProducer;
struct TGifAnimation;
struct TButtonCaption;
class QFont;

// What a build did.
struct TSiteBuildSummary
{
    int written = 0;
    int unchanged = 0;
    int removed = 0;
    // Pages (.htm, .asp) made by this build, and those taken as the last
    // build left them because nothing they are made from changed.
    int pagesMade = 0;
    int pagesSkipped = 0;
    // Categories whose pages another thread made, and those it made that
    // came out otherwise here and were made again.
    int categoriesAhead = 0;
    int categoriesRedone = 0;
    QStringList failures;   // files that could not be copied
    QStringList notes;      // what the build left out, and why (no sitemap without the shop's address)
    bool cancelled = false;
    // Nothing had changed since the last complete build: no page was made.
    bool upToDate = false;
    // "written N, unchanged M, removed R; pages made P, skipped as unchanged S"
    QString Line() const;
};

// The whole static site of the open store, built into one output folder: the
// navigation pictures, the common pictures and scripts, the cart page, the
// extra pages (the home page under its four names), the numbered pages of
// every category with the product pages their lists reach, and the search
// page with its index. Files already right are left alone, so that a build
// that changes nothing changes no date; files an earlier build wrote and this
// one no longer makes (a deleted product's page) are removed.
//
// The producer's cart kind, navigation style, products per page and layout
// are set by the caller (the generation window, quorvis-cli) beforehand;
// progress and Cancel go through the producer's TProgress.
class TSiteBuild
{
public:
    TSiteBuild(TdmSiteProducer& producer, const QString& outputFolder);
    ~TSiteBuild();

    // Raises EQuorvisError when the layout has no navigation button picture
    // (language string 911) or a page cannot be written; what was written stays.
    TSiteBuildSummary Run();

    // Opens the built home page of a standard-cart site when a build ends
    // uncancelled; the system's browser unless replaced (a test, the CLI).
    std::function<void(const QUrl&)> openBrowser;

    // A build whose inputs are those of the last complete build, into an
    // output folder nobody touched, writes nothing and is skipped (see
    // TBuildInputs); one whose inputs differ only in some categories'
    // products makes only those categories' pages (see TBuildRecord). False
    // makes every page again (and still writes only what differs, and still
    // leaves its inputs for the next build).
    bool skipUnchanged = true;

    // Threads that make category pages. 1: this one, category after
    // category. Above 1: this one and threads - 1 helpers, the categories to
    // make dealt out among them in turn. A helper makes its categories ahead
    // over its own connection to the store in the state this build reads,
    // and their pages are played into the output in order, only when every
    // name and picture size on them is what this thread gives at that point;
    // any other category is made here. The site comes out byte for byte as
    // with 1.
    int threads = 2;

    // The output folder of a website: its own, inside the website's folder,
    // so that no two websites ever share one.
    static QString OutputFolderFor(const QString& storeFolder);

    // The steps, in the order Run takes them.
    void WriteNavigationPictures();
    void WriteCommonFiles();
    void WriteCartPage();
    // False when the merchant cancelled part way.
    bool WritePages();

    const TSiteOutput& Output() const { return m_output; }

    // A navigation button: the caption drawn on every frame of the picture,
    // without smoothing, anchored and aligned as the layout says.
    static TGifAnimation Captioned(const TGifAnimation& picture, const QString& caption, const QFont& font,
                                   const TButtonCaption& settings);

private:
    // Raises language string 911 when the layout names no navigation button picture.
    void RequireButtons() const;
    void Write(const QString& name, const QString& text);
    // sitemap.xml and robots.txt over the pages written; a note instead when
    // the merchant gives no web address for the shop.
    void WriteSitemap(TSiteBuildSummary& summary);
    void CopyFolder(const QString& folder);
    bool WriteExtraPages();
    bool WriteCategoryPages();
    // A category's pages made by `producer` into `output` (this build's or a
    // capture); false when the category is not there. `cancelled` is asked
    // after each page.
    struct TMade;
    static bool MakeCategory(TdmSiteProducer& producer, TSiteOutput& output, const QString& id, const QString& shop,
                             bool search, const std::function<bool()>& cancelled);
    static QString CategoryBriefStyle(const TdmSiteProducer& producer, const QString& style);
    class TAhead;
    class TPreparer;
    // Plays what a thread made ahead into the output; false, part way, when a
    // name or a picture's size comes out otherwise here (the category must
    // then be made here, which gives the same names to what was played).
    bool PlayAhead(const TSiteOutput::TJournal& journal);
    QByteArray CategoryDigest(const QString& id) const;
    // The category at `index` is where the last build had it, from the same products.
    bool Reusable(qsizetype index, const QString& id) const;
    void WriteSearchPage();
    bool Cancelled() const;

    TdmSiteProducer& m_producer;
    TSiteOutput m_output;
    // What the last build left, and what its categories were made from when
    // its shared inputs are this build's; empty otherwise.
    TSiteOutput::TLastBuild m_last;
    TBuildRecord m_previous;
    // What this build's categories are made from, for the next build.
    TBuildRecord m_record;
    // The digest of each category's products (TBuildRecord::CategoryDigests).
    std::optional<QHash<qint64, QByteArray>> m_categoryDigests;
    // The store's rows as the digest of this build's inputs summed them, and
    // the changes this connection had made then.
    std::pair<QByteArray, QByteArray> m_rowDigests;
    qint64 m_storeChanges = -1;
    int m_ahead = 0;
    int m_redone = 0;
};
