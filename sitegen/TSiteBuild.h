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
    void WriteSearchPage();
    QString CategoryBriefStyle(const QString& style) const;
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
};
