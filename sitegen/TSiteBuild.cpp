#include "TSiteBuild.h"

#include "TSitemap.h"

#include "TBuildInputs.h"
#include "TBuildRecord.h"
#include "TCatalogueTags.h"
#include "TCategory.h"
#include "TColourText.h"
#include "EQuorvisError.h"
#include "TDatabase.h"
#include "TFileWriter.h"
#include "TGifFrame.h"
#include "TGifReader.h"
#include "TGifWriter.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TPageText.h"
#include "TPaths.h"
#include "TProgress.h"
#include "TSitemap.h"
#include "TThemeLayout.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"

#include <QDesktopServices>
#include <QSet>
#include <QDir>
#include <QFontMetrics>
#include <QPainter>

#include <sqlite3.h>

#include <algorithm>
#include <malloc.h>
#include <condition_variable>
#include <future>
#include <mutex>
#include <atomic>
#include <thread>
#include <vector>
#include <QFileInfo>

QString TSiteBuildSummary::Line() const
{
    return QStringLiteral("written %1, unchanged %2, removed %3; pages made %4, skipped as unchanged %5")
        .arg(written)
        .arg(unchanged)
        .arg(removed)
        .arg(pagesMade)
        .arg(pagesSkipped);
}

TSiteBuild::TSiteBuild(TdmSiteProducer& producer, const QString& outputFolder)
    : m_producer(producer), m_output(outputFolder)
{
    openBrowser = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    m_producer.outputFolder = m_output.Folder();
    m_producer.output = &m_output;
    m_producer.ForgetPictureSizes();
}

TSiteBuild::~TSiteBuild()
{
    m_producer.output = nullptr;
}

QString TSiteBuild::OutputFolderFor(const QString& storeFolder)
{
    return TPaths::WithTrailingSlash(storeFolder) + QStringLiteral("Site/");
}

bool TSiteBuild::Cancelled() const
{
    return m_producer.Progress().Cancelled();
}

TSiteBuildSummary TSiteBuild::Run()
{
    // The whole site from one state of the store: a page never mixes a price
    // from before a change with a list from after it.
    TReadTransaction snapshot(m_producer.Store());
    TProgress& progress = m_producer.Progress();
    const int categories = m_producer.Store()
                               .Scalar(QStringLiteral("SELECT COUNT(*) FROM Categories WHERE Status = 0 OR Status IS NULL"))
                               .toInt();
    progress.Start(LangStr(909), categories, true);
    TSiteBuildSummary summary;
    // Nothing the site is made from has changed since the last complete build,
    // and nobody touched what it made: every page would come out as it is.
    // The files the last build left are looked at while the digest is made:
    // both are mostly a stat of each of the shop's many files.
    // The last build's record is read back there too: a large shop's is
    // some megabytes, and whether it can be used is known only later.
    struct TLast
    {
        TSiteOutput::TLastBuild build;
        TBuildRecord record;
    };
    std::future<TLast> last;
    if (skipUnchanged)
        last = std::async(std::launch::async, [this] {
            // The record is read on a thread of its own while the files
            // are looked at: the two take about as long.
            std::future<TBuildRecord> parsed;
            qsizetype parsedLines = -1;
            TLast found{m_output.LastBuild([&](const QByteArray& text, const QList<QByteArrayView>& lines) {
                            try {
                                parsed = std::async(std::launch::async, [text, lines] { return TBuildRecord::Parse(lines); });
                                parsedLines = lines.size();
                            } catch (...) {
                                // No thread to be had: read below.
                            }
                        }),
                        {}};
            // Only the record of a complete build without failures (the
            // only kind that keeps its inputs), with every file it copied
            // from elsewhere as it was, tells which pages are right.
            if (!found.build.inputs.isEmpty() && found.build.sourcesIntact) {
                if (parsed.valid() && parsedLines == found.build.record.size())
                    found.record = parsed.get();
                else
                    found.record = TBuildRecord::Parse(found.build.record);
            }
            // A record read of a list that turned out otherwise is dropped,
            // but not before its reading ends.
            if (parsed.valid())
                parsed.wait();
            found.build.record.clear();
            return found;
        });
    // The folders are watched from the first look on, so that the look at
    // the end (did anything change while the build ran?) is a question to
    // the kernel rather than a second walk through every picture.
    TBuildInputs::TWatch watch;
    const TBuildInputs::TDigests digests = TBuildInputs::Digests(m_producer, m_output.Folder(), nullptr, &watch);
    const QByteArray& inputs = digests.all;
    m_rowDigests = {digests.rows, digests.productRows};
    m_storeChanges = digests.storeChanges;
    // What each category is made from is read while the last build's files
    // are still being looked at, in the same state of the store.
    m_categoryDigests.reset();
    if (skipUnchanged) {
        try {
            m_categoryDigests = TBuildRecord::CategoryDigests(m_producer.Store(), digests.productSums ? &*digests.productSums : nullptr);
        } catch (...) {
            progress.Finish();
            throw;
        }
        TLast found = last.get();
        m_last = std::move(found.build);
        m_previous = std::move(found.record);
    }
    if (skipUnchanged && m_output.UpToDate(m_last, inputs)) {
        summary.upToDate = true;
        summary.unchanged = m_output.Unchanged();
        summary.pagesSkipped = m_output.PagesKept();
        progress.Finish();
        if (m_producer.cartKind == TCartKind::Standard && openBrowser)
            openBrowser(QUrl::fromLocalFile(m_output.Path(QStringLiteral("index.htm"))));
        return summary;
    }
    // A record made from other shared inputs tells nothing.
    if (!skipUnchanged || m_previous.shared != digests.shared)
        m_previous = TBuildRecord();
    m_record = TBuildRecord();
    m_ahead = m_redone = 0;
    m_record.shared = digests.shared;
    try {
        // Before anything is written: a theme that lacks its buttons or a
        // page's template stops here, with the output as the last build left it.
        RequireButtons();
        m_producer.RequireTemplates();
        m_output.BeginWriting(m_last);
        if (!Cancelled())
            WriteNavigationPictures();
        // A visitor counter counts the visits of the home page: every other
        // page, the cart made first among them, goes without it.
        m_producer.firstPage = false;
        if (!Cancelled()) {
            WriteCommonFiles();
            WriteCartPage();
        }
        summary.cancelled = Cancelled() || !WritePages() || Cancelled();
        m_output.Finish();
        // Once every page is written, its time is known.
        if (!summary.cancelled) {
            WriteSitemap(summary);
            m_output.Finish();
        }
    } catch (...) {
        // What was written is remembered, so that a later build can take it away.
        m_output.Forget(false);
        progress.Finish();
        throw;
    }
    // A build stopped part way removes nothing: what it did not reach yet is not gone.
    // The inputs are kept only when they did not change while the build ran
    // (a template's first working copy, a picture a description brought into
    // the store): otherwise the next build must look at everything again.
    // The record's lines (some megabytes for a large shop) are put together
    // and the files gone are removed meanwhile, on threads of their own:
    // they touch nothing but the record and the output folder. The new list
    // waits for the answer.
    std::future<QByteArray> record;
    if (!summary.cancelled)
        record = std::async(std::launch::async, [this] { return m_record.Text(); });
    std::promise<TSiteOutput::TKept> kept;
    std::future<int> forgetting =
        std::async(std::launch::async, [this, complete = !summary.cancelled, watched = TBuildInputs::Folders(m_producer),
                                        answer = kept.get_future().share()] {
            return m_output.Forget(complete, [&answer] { return answer.get(); }, watched);
        });
    bool steady = false;
    QByteArray recordText;
    try {
        steady = !summary.cancelled && TBuildInputs::Digests(m_producer, m_output.Folder(), &digests, &watch).all == inputs;
        if (record.valid())
            recordText = record.get();
    } catch (...) {
        // Remembered without its inputs: the next build looks at everything
        // again. The list waits for this answer, so it is given first.
        kept.set_value({});
        forgetting.wait();
        progress.Finish();
        throw;
    }
    kept.set_value(steady ? TSiteOutput::TKept{inputs, recordText} : TSiteOutput::TKept());
    summary.removed = forgetting.get();
    summary.written = m_output.Written();
    summary.unchanged = m_output.Unchanged();
    summary.failures = m_output.Failures();
    summary.pagesMade = m_output.PagesMade();
    summary.pagesSkipped = m_output.PagesKept();
    summary.categoriesAhead = m_ahead;
    summary.categoriesRedone = m_redone;
    progress.Finish();
    if (!summary.cancelled && m_producer.cartKind == TCartKind::Standard && openBrowser)
        openBrowser(QUrl::fromLocalFile(m_output.Path(QStringLiteral("index.htm"))));
    return summary;
}

void TSiteBuild::WriteSitemap(TSiteBuildSummary& summary)
{
    const QString shop = TSitemap::ShopAddress(m_producer.Merchant().Field(QStringLiteral("MainURL")).AsString());
    if (shop.isEmpty()) {
        summary.notes.append(LangStr(5231));
        return;
    }
    QList<TSitemap::TPage> pages;
    for (auto it = m_output.Files().cbegin(); it != m_output.Files().cend(); ++it)
        if (TSitemap::IsListedPage(it.key()))
            pages.append({it.key(), QFileInfo(m_output.Path(it.key())).lastModified()});
    for (const auto& [name, bytes] : TSitemap::Files(shop, pages))
        m_output.Write(name, bytes);
}

void TSiteBuild::Write(const QString& name, const QString& text)
{
    m_output.Write(name, text.toUtf8());
}

void TSiteBuild::CopyFolder(const QString& folder)
{
    // Files only: the pages name pictures of the folder itself. Output names
    // keep the source's letters; the folder is always "images/".
    if (folder.isEmpty())
        return;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        m_output.Copy(file.filePath(), QStringLiteral("images/") + file.fileName());
}

TGifAnimation TSiteBuild::Captioned(const TGifAnimation& picture, const QString& caption, const QFont& font,
                                    const TButtonCaption& settings)
{
    TGifAnimation out = picture;
    if (out.IsEmpty())
        return out;
    QFont f = font;
    f.setStyleStrategy(QFont::NoAntialias);
    const QColor colour = ParseColour(settings.fontColour);
    // A caption wider than the button is set smaller, down to a size still
    // readable, rather than cut off at the button's edges.
    // Buttons keep their ends for their own drawing: the caption has the
    // middle three quarters, or from its anchor to that margin.
    const QImage& first = out.frames.front().image;
    const int margin = std::max(8, first.width() / 8);
    const int anchor = settings.x == -1 ? first.width() / 2 : settings.x;
    int room = first.width() - 2 * margin;
    if (settings.alignment == TCaptionAlignment::Left)
        room = first.width() - margin - anchor;
    else if (settings.alignment == TCaptionAlignment::Right)
        room = anchor - margin;
    while (f.pointSizeF() > 7 && QFontMetrics(f, &first).horizontalAdvance(caption) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    for (TGifFrame& frame : out.frames) {
        QImage image = frame.image.convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setFont(f);
        painter.setPen(colour);
        const QFontMetrics metrics(f, &image);
        const int width = metrics.horizontalAdvance(caption);
        const int x = settings.x == -1 ? image.width() / 2 : settings.x;
        const int y = settings.y == -1 ? image.height() / 2 : settings.y;
        int left = x - width / 2;
        if (settings.alignment == TCaptionAlignment::Left)
            left = x;
        else if (settings.alignment == TCaptionAlignment::Right)
            left = x - width;
        // Centred on the anchor from top to bottom.
        const int baseline = y - (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent();
        painter.drawText(left, baseline, caption);
        painter.end();
        frame.image = image;
    }
    return out;
}

void TSiteBuild::RequireButtons() const
{
    const TThemeLayout* layout = m_producer.CurrentLayout();
    if (!layout || layout->offButton.picture.trimmed().isEmpty())
        throw EQuorvisError(LangStr(911));
}

void TSiteBuild::WriteNavigationPictures()
{
    for (const char* folder : {"images", "data", "files"})
        QDir().mkpath(m_output.Path(QLatin1String(folder)));
    RequireButtons();
    const TThemeLayout* layout = m_producer.CurrentLayout();
    const QString off = layout->offButton.picture.trimmed();
    const TTheme& theme = m_producer.Theme();
    // The on picture is kept as the theme folder and its name; the off picture as the name alone.
    auto inTheme = [&theme](const QString& stored) {
        return theme.File(stored.startsWith(theme.Folder()) ? stored.mid(theme.Folder().size()) : stored);
    };
    const TGifAnimation offPicture = TGifReader::Read(inTheme(off));
    if (offPicture.IsEmpty()) {
        // Pages with picture buttons would link to buttons that are not
        // there; a bar of text links needs none.
        if (!m_producer.navAsText)
            m_output.RecordFailure(QStringLiteral("images/webnavoff*.gif, images/webnavon*.gif: the theme's navigation button "
                                                  "picture %1 cannot be read")
                                       .arg(QDir::toNativeSeparators(inTheme(off))));
        return;
    }
    const QString onName = layout->onButton.picture.trimmed();
    const TGifAnimation onRead = onName.isEmpty() || onName == theme.Folder() ? TGifAnimation() : TGifReader::Read(inTheme(onName));
    const TGifAnimation& onPicture = onRead.IsEmpty() ? offPicture : onRead;
    const QList<TSitePage> pages = m_producer.ListPages(false);
    for (const auto& [state, picture, font, settings] :
         {std::tuple{QStringLiteral("off"), &offPicture, &layout->OffButtonFont(), &layout->offButton},
          std::tuple{QStringLiteral("on"), &onPicture, &layout->OnButtonFont(), &layout->onButton}}) {
        for (const TSitePage& page : pages) {
            const QString& title = page.title;
            QString name = QStringLiteral("images/webnav") + state;
            if (page.pageId == TSitePage::CartEntry)
                name += QStringLiteral("cart.gif");
            else if (page.pageId == TSitePage::SearchEntry)
                name += QStringLiteral("search.gif");
            else
                name += QString::number(page.pageId) + QStringLiteral(".gif");
            const TGifAnimation button = Captioned(*picture, title, *font, *settings);
            m_producer.WriteToOutput(name, TGifWriter::EncodeAnimation(button.frames, true));
        }
    }
}

void TSiteBuild::WriteCommonFiles()
{
    const TThemeLayout* layout = m_producer.CurrentLayout();
    CopyFolder(m_producer.Theme().File(QStringLiteral("singlepage/images")));
    if (m_producer.Merchant().Field(QStringLiteral("CreateSearch")).AsBoolean())
        m_output.Copy(TPaths::Resolve(m_producer.commonFilesFolder, QStringLiteral("search.js")), QStringLiteral("search.js"));
    const TGlobalResourceManager& resources = TGlobalResourceManager::Instance();
    const std::pair<const char*, const char*> cartPictures[] = {{"g_GIF_CartCheckout", "checkout.gif"},
                                                               {"g_GIF_CartRecalculate", "recalculate.gif"},
                                                               {"g_GIF_CartBack", "back.gif"},
                                                               {"g_GIF_CartHome", "home.gif"},
                                                               {"g_JPG_GenBy", "genby.jpg"}};
    for (const auto& [resource, name] : cartPictures) {
        const QByteArray bytes = resources.ResourceBytes(QString::fromLatin1(resource));
        if (bytes.isEmpty())
            m_output.RecordFailure(QStringLiteral("images/%1: the language library has no picture %2").arg(QLatin1String(name), QLatin1String(resource)));
        else
            m_producer.WriteToOutput(QStringLiteral("images/") + QLatin1String(name), bytes);
    }
    const QString merchantPictures = TPaths::Resolve(m_producer.StoreFolder(), QStringLiteral("HTML/images"));
    if (QFileInfo(merchantPictures).isDir())
        CopyFolder(merchantPictures);
    if (!layout)
        return;
    const QString buy = layout->buyButton.trimmed();
    if (!buy.isEmpty() && buy.compare(QStringLiteral("Default"), Qt::CaseInsensitive) != 0)
        m_output.Copy(TPaths::Resolve(m_producer.programFolder + QStringLiteral("Buttons/buy"), buy),
                      QStringLiteral("images/") + TPageText::FileName(buy));
    const QString info = TPageText::FileName(layout->infoButton);
    if (!info.isEmpty())
        m_output.Copy(TPaths::Resolve(m_producer.programFolder + QStringLiteral("Buttons/info"), info),
                      QStringLiteral("images/") + info);
}

bool TSiteBuild::WritePages()
{
    m_producer.searchList.clear();
    m_producer.mode = TProducerMode::Build;
    m_producer.PrepareTemplates();
    if (!WriteExtraPages())
        return false;
    m_producer.firstPage = false;
    // The last extra page's highlight belongs to it alone.
    m_producer.navHighlight = TNavHighlight::None;
    m_producer.currentPageTitle.clear();
    if (!WriteCategoryPages())
        return false;
    if (m_producer.Merchant().Field(QStringLiteral("CreateSearch")).AsBoolean())
        WriteSearchPage();
    return true;
}

bool TSiteBuild::WriteExtraPages()
{
    const QString extension = m_producer.CartExtension();
    const QList<TSitePage> pages = m_producer.ListPages(true);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (Cancelled())
            return false;
        const TSitePage& entry = pages.at(i);
        m_producer.currentPageID = entry.pageId;
        if (entry.pageId == TSitePage::SearchEntry)
            m_producer.navHighlight = TNavHighlight::Search;
        else if (entry.pageId == TSitePage::CartEntry)
            m_producer.navHighlight = TNavHighlight::Cart;
        else {
            m_producer.navHighlight = TNavHighlight::Page;
            m_producer.currentPageTitle = entry.title;
        }
        m_producer.firstPage = i == 0;
        m_producer.pageHead.clear();
        m_producer.pageBodyAttributes.clear();
        QString text = m_producer.DecorateSiteHead(m_producer.Produce(m_producer.ContentTemplate()));
        // One title to a page: the shop's, which every page of the site
        // carries; the page file's own (the editor's) would be a second.
        QString head = m_producer.pageHead;
        TPageText::TakeTitle(head);
        text = TdmSiteProducer::FinishPage(TPageText::InsertPageHead(text, head));
        if (i == 0) {
            for (const char* name : {"index.asp", "index.htm", "index.html", "default.htm"})
                Write(QString::fromLatin1(name), text);
        } else if (entry.pageId >= 0) {
            Write(QStringLiteral("webcontent%1.%2").arg(entry.pageId).arg(extension), text);
        }
    }
    return true;
}

namespace {

// Theme files a brief style is read from may be rewritten as they are read
// (their escapes taken out): one thread at a time.
std::mutex briefStyleFiles;

} // namespace

QString TSiteBuild::CategoryBriefStyle(const TdmSiteProducer& producer, const QString& style)
{
    if (!style.trimmed().isEmpty()) {
        const TThemeLayout* layout = producer.CurrentLayout();
        const QString candidates[] = {
            layout ? TPaths::Resolve(layout->directory, style + QStringLiteral(".tbl")) : QString(),
            TPaths::Resolve(producer.programFolder + QStringLiteral("Styles/Brief"), style + QStringLiteral(".tbl")),
        };
        for (const QString& file : candidates) {
            if (file.isEmpty() || !QFileInfo(file).isFile())
                continue;
            std::lock_guard lock(briefStyleFiles);
            TPageText::UnescapeTemplate(file);
            return TPageText::UnescapeTemplateText(TdmSiteProducer::ReadTemplate(file));
        }
    }
    return producer.LayoutBriefStyleTemplate();
}

bool TSiteBuild::MakeCategory(TdmSiteProducer& producer, TSiteOutput& output, const QString& id, const QString& shop,
                              bool search, const std::function<bool()>& cancelled)
{
    TCatalogueTags& catalogue = producer.Catalogue();
    catalogue.SetCategory(id);
    const TCategory* category = catalogue.Category();
    if (!category)
        return false;
    producer.currentCategoryID = id;
    // Its pictures are looked for once for all its pages, and the next
    // category's looked for again: a large shop's would fill memory.
    producer.ForgetPictureSources();
    producer.SetBriefStyleTemplate(CategoryBriefStyle(producer, category->BriefStyle()));
    // A page that lists nothing (a category page whose product list was
    // taken out of the template) would leave the products waiting for
    // ever: such a category has its one page. However the pages come
    // out, a category never has more than its products can fill.
    const auto pageName = [&id](int number) {
        return QStringLiteral("category%1_%2.htm").arg(TPageText::SafeFileName(id)).arg(number);
    };
    for (producer.pageNumber = 1;; ++producer.pageNumber) {
        catalogue.BeginCategoryPage();
        QString page = producer.DecorateProductHead(producer.Produce(producer.CategoryTemplate()), category->Name(),
                                                    category->Description());
        const QString name = pageName(producer.pageNumber);
        // Its own address, and the pages before and after it, for search engines.
        QString links;
        if (!shop.isEmpty())
            links += QStringLiteral("<link rel=\"canonical\" href=\"%1\">\r").arg(TdmSiteProducer::HtmlText(shop + name));
        if (producer.pageNumber > 1)
            links += QStringLiteral("<link rel=\"prev\" href=\"%1\">\r").arg(TdmSiteProducer::HtmlText(pageName(producer.pageNumber - 1)));
        if (catalogue.AnotherPageFollows())
            links += QStringLiteral("<link rel=\"next\" href=\"%1\">\r").arg(TdmSiteProducer::HtmlText(pageName(producer.pageNumber + 1)));
        const qsizetype head = page.indexOf(QStringLiteral("</head>"), 0, Qt::CaseInsensitive);
        if (head >= 0)
            page.insert(head, links);
        output.Write(name, TdmSiteProducer::FinishPage(page).toUtf8());
        if (search)
            producer.AddSearchEntry(category->Name() + QStringLiteral(" - ") + category->Description());
        if (cancelled())
            return true;
        if (!catalogue.AnotherPageFollows())
            break;
    }
    return true;
}

// What a thread made ahead of the build: its category's journal with the
// bytes of every page, and its search entries.
struct TSiteBuild::TMade
{
    enum class TState { Waiting, Made, Missing, NotMade } state = TState::Waiting;
    TSiteOutput::TJournal journal;
    QString search;
};

// The threads that make categories ahead, each with its own connection in a
// read transaction, its own producer and a capture of the output. The build
// makes categories itself, straight into the output with nothing to play
// back, and plays the helpers' in order between its own. Who makes which is
// settled as they go: a helper that is free takes the second category not
// taken yet after the one the build is at, leaving the first to the build,
// so that the build has one to make while the helper makes the next and
// waits for none; when the helpers fall behind, the build takes more.
class TSiteBuild::TAhead
{
public:
    TAhead(TSiteBuild& build, const QStringList& ids, const QString& shop, bool search, int helpers)
        : m_build(build), m_ids(ids), m_made(ids.size()), m_owner(ids.size(), Build)
    {
        TdmSiteProducer& main = build.m_producer;
        for (int t = 0; t < helpers; ++t) {
            auto helper = std::make_unique<THelper>();
            helper->store = TDatabase::Open(main.Store().FileName(), TDatabase::OpenMode::OpenExisting);
            // A helper reads its categories' rows once: a small cache will do.
            helper->store->Exec(QStringLiteral("PRAGMA cache_size=-256"));
            helper->snapshot = std::make_unique<TReadTransaction>(*helper->store);
            helper->producer = std::make_unique<TdmSiteProducer>(helper->store, main.Theme(), main.Settings(), main.Progress());
            helper->producer->TakeBuildState(main);
            helper->output = TSiteOutput::Capture(build.m_output);
            helper->producer->output = helper->output.get();
            m_helpers.push_back(std::move(helper));
        }
        // One the build will take from its last build is the build's: made
        // there only when that fails.
        for (qsizetype index = 0; index < ids.size(); ++index)
            if (!build.Reusable(index, ids.at(index)))
                m_owner[size_t(index)] = NotTaken;
        // Each helper's first is taken here, before the build starts on its
        // own, so that the helpers have one each however fast the build goes.
        for (size_t h = 0; h < m_helpers.size(); ++h) {
            m_helpers[h]->first = Next();
            if (m_helpers[h]->first >= 0)
                m_owner[size_t(m_helpers[h]->first)] = int(h);
        }
        try {
            for (size_t h = 0; h < m_helpers.size(); ++h) {
                m_helpers[h]->thread = std::thread([this, h, shop, search] {
                    Run(int(h), shop, search);
                    std::lock_guard lock(m_mutex);
                    m_helpers[h]->stopped = true;
                    m_changed.notify_all();
                });
            }
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~TAhead() { Stop(); }

    // What the helpers made of category `index`, the one the build is at;
    // NotMade when the build is to make it itself (no helper took it, or the
    // one that took it stopped before, or could not make it).
    TMade Take(qsizetype index)
    {
        std::unique_lock lock(m_mutex);
        m_at = index;
        int& owner = m_owner[size_t(index)];
        if (owner < 0) {
            owner = Build;
            m_changed.notify_all();
            return TMade{TMade::TState::NotMade, {}, {}};
        }
        THelper& helper = *m_helpers[size_t(owner)];
        m_changed.wait(lock, [&] { return m_made[index].state != TMade::TState::Waiting || helper.stopped; });
        if (m_made[index].state == TMade::TState::Waiting)
            return TMade{TMade::TState::NotMade, {}, {}};
        --helper.held;
        m_changed.notify_all();
        return std::exchange(m_made[index], TMade{TMade::TState::NotMade, {}, {}});
    }

private:
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        for (auto& helper : m_helpers)
            if (helper->thread.joinable())
                helper->thread.join();
    }

    // m_owner: a helper's number, or one of these.
    static constexpr int Build = -1;
    static constexpr int NotTaken = -2;
    // How many made categories a helper holds for the build at most: their
    // pages wait in memory (some hundred kilobytes a category), and
    // six ride out the build's slower stretches (its own categories, the
    // writer's turns on the processor) as well as more would.
    static constexpr int MaxHeld = 6;
    struct THelper
    {
        std::shared_ptr<TDatabase> store;
        std::unique_ptr<TReadTransaction> snapshot;
        std::unique_ptr<TdmSiteProducer> producer;
        std::unique_ptr<TSiteOutput> output;
        qsizetype first = -1; // the category taken for it as it was made
        int held = 0;         // made and not taken yet
        bool stopped = false;
        std::thread thread;
    };

    // The second category not taken after the one the build is at; -1 when
    // there is none, and never will be. Under m_mutex.
    qsizetype Next() const
    {
        bool skipped = false;
        for (qsizetype index = m_at; index < m_ids.size(); ++index) {
            if (m_owner[size_t(index)] != NotTaken)
                continue;
            if (skipped)
                return index;
            skipped = true;
        }
        return -1;
    }

    void Run(int number, const QString& shop, bool search)
    {
        THelper& helper = *m_helpers[size_t(number)];
        // Only a connection that reads the rows the build reads makes pages
        // for it: a change saved between the two read transactions stops it.
        bool same = false;
        try {
            same = TBuildInputs::RowDigests(*helper.store) == m_build.m_rowDigests;
        } catch (...) {
        }
        for (qsizetype index = std::exchange(helper.first, -1); same;) {
            {
                std::unique_lock lock(m_mutex);
                if (index < 0) {
                    m_changed.wait(lock, [&] { return m_stopping || helper.held < MaxHeld || Next() < 0; });
                    index = m_stopping ? -1 : Next();
                    if (index >= 0)
                        m_owner[size_t(index)] = number;
                }
                if (index < 0 || m_stopping)
                    break;
            }
            TMade made{TMade::TState::NotMade, {}, {}};
            TdmSiteProducer& producer = *helper.producer;
            try {
                producer.searchList.clear();
                helper.output->BeginJournal();
                const bool there = MakeCategory(producer, *helper.output, m_ids.at(index), shop, search, [this] {
                    std::lock_guard lock(m_mutex);
                    return m_stopping;
                });
                made.journal = helper.output->EndJournal();
                made.search = producer.searchList;
                made.state = there ? TMade::TState::Made : TMade::TState::Missing;
            } catch (...) {
                // The build makes it and meets the fault itself.
                helper.output->EndJournal();
                made = TMade{TMade::TState::NotMade, {}, {}};
                same = false;
            }
            {
                std::lock_guard lock(m_mutex);
                m_made[std::exchange(index, -1)] = std::move(made);
                ++helper.held;
            }
            m_changed.notify_all();
        }
    }

    TSiteBuild& m_build;
    const QStringList& m_ids;
    std::vector<TMade> m_made;
    // Who makes each category: a helper, the build, or not taken yet.
    std::vector<int> m_owner;
    std::vector<std::unique_ptr<THelper>> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qsizetype m_at = 0;
    bool m_stopping = false;
};

QByteArray TSiteBuild::CategoryDigest(const QString& id) const
{
    return m_categoryDigests->value(id.trimmed().toLongLong(), TBuildRecord::EmptyCategoryDigest());
}

bool TSiteBuild::Reusable(qsizetype index, const QString& id) const
{
    if (index >= m_previous.parts.size())
        return false;
    const TBuildRecord::TPart& before = m_previous.parts.at(index);
    return before.categoryId == id && before.digest == CategoryDigest(id);
}

namespace {

// A text of another thread's making, copied: what the build keeps is then
// all its own, and the helper's memory, once freed, can go back whole.
QString Own(const QString& text)
{
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

} // namespace

bool TSiteBuild::PlayAhead(const TSiteOutput::TJournal& journal)
{
    using TKind = TSiteOutput::TJournalEntry::TKind;
    // Pages are written once every name on them is known to be right, so
    // that a category made again here writes each of its files once.
    QList<const TSiteOutput::TJournalEntry*> writes;
    QSet<QString> pages;
    for (const TSiteOutput::TJournalEntry& entry : journal) {
        switch (entry.kind) {
        case TKind::Name:
            if (pages.contains(entry.requested.toLower()) || m_output.NameFor(entry.source, entry.requested) != entry.name)
                return false;
            break;
        case TKind::Copy:
            m_producer.CopyToOutput(Own(entry.source), Own(entry.name), entry.pictureSize);
            break;
        case TKind::Size:
            if (m_producer.PictureSizeAttributes(entry.name) != entry.requested)
                return false;
            break;
        case TKind::Write:
            writes.append(&entry);
            pages.insert(entry.name.toLower());
            break;
        }
    }
    for (const TSiteOutput::TJournalEntry* entry : writes)
        m_producer.WriteToOutput(Own(entry->name), entry->bytes);
    return true;
}

// Works out, on a thread of its own, what playing back each part of the
// last build looks up (TSiteOutput::Prepare), in order, skipping the parts
// the build has passed. Reads only the last build's list and record, which
// nothing changes while the build runs.
class TSiteBuild::TPreparer
{
public:
    TPreparer(const QList<TBuildRecord::TPart>& parts, const TSiteOutput::TLastBuild& last)
        : m_prepared(size_t(parts.size())), m_ready(new std::atomic<bool>[size_t(parts.size())])
    {
        for (qsizetype i = 0; i < parts.size(); ++i)
            m_ready[size_t(i)].store(false, std::memory_order_relaxed);
        m_thread = std::thread([this, &parts, &last] {
            for (qsizetype i = 0; i < parts.size() && !m_stop.load(std::memory_order_relaxed); ++i) {
                if (i < m_at.load(std::memory_order_relaxed))
                    continue;
                m_prepared[size_t(i)] = TSiteOutput::Prepare(parts.at(i).journal, last);
                m_ready[size_t(i)].store(true, std::memory_order_release);
            }
        });
    }
    ~TPreparer()
    {
        m_stop.store(true, std::memory_order_relaxed);
        m_thread.join();
    }
    TPreparer(const TPreparer&) = delete;
    TPreparer& operator=(const TPreparer&) = delete;

    // Part `index`'s preparation when it is ready; the build is there now.
    const TSiteOutput::TPreparation* Take(qsizetype index)
    {
        m_at.store(index, std::memory_order_relaxed);
        if (index < 0 || size_t(index) >= m_prepared.size() || !m_ready[size_t(index)].load(std::memory_order_acquire))
            return nullptr;
        return &m_prepared[size_t(index)];
    }

private:
    std::vector<TSiteOutput::TPreparation> m_prepared;
    std::unique_ptr<std::atomic<bool>[]> m_ready;
    std::atomic<qsizetype> m_at{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool TSiteBuild::WriteCategoryPages()
{
    const bool search = m_producer.Merchant().Field(QStringLiteral("CreateSearch")).AsBoolean();
    TQuery categories(m_producer.StorePtr(),
                      QStringLiteral("SELECT CategoryID FROM Categories WHERE Status = 0 OR Status IS NULL ORDER BY CategoryOrder"));
    categories.Open();
    QStringList ids;
    for (categories.First(); !categories.Eof(); categories.Next())
        ids.append(categories.Field(QStringLiteral("CategoryID")).AsString());
    const QString shop = TSitemap::ShopAddress(m_producer.Merchant().Field(QStringLiteral("MainURL")).AsString());
    if (!m_categoryDigests)
        m_categoryDigests = TBuildRecord::CategoryDigests(m_producer.Store());
    // Other threads make categories ahead only from the state of the store
    // this build reads: not when this connection has changed a row since its
    // digest (the others would not see it), nor for a store not on disk.
    std::optional<TAhead> ahead;
    qsizetype toMake = 0;
    qsizetype searchKept = 0;
    for (qsizetype index = 0; index < ids.size(); ++index) {
        if (!Reusable(index, ids.at(index)))
            ++toMake;
        else if (search)
            searchKept += m_previous.parts.at(index).search.size();
    }
    // The search index taken from the last build (some megabytes for a large
    // shop) goes in without being moved as it grows.
    m_producer.searchList.reserve(m_producer.searchList.size() + searchKept + searchKept / 8);
    if (threads > 1 && toMake > 1 && m_storeChanges >= 0
        && sqlite3_total_changes64(m_producer.Store().Handle()) == m_storeChanges
        && QFileInfo(m_producer.Store().FileName()).isFile()) {
        try {
            ahead.emplace(*this, ids, shop, search, threads - 1);
        } catch (...) {
            // Made here, one after the other, as with one thread.
            ahead.reset();
        }
    }
    const auto journalOf = [](const TSiteOutput::TJournal& made) {
        // As the build's own journal keeps it: no bytes, no sizes, each entry once.
        TSiteOutput::TJournal kept;
        QSet<QString> seen;
        for (const TSiteOutput::TJournalEntry& entry : made) {
            if (entry.kind == TSiteOutput::TJournalEntry::TKind::Size)
                continue;
            const QString key = QChar(char(entry.kind)) + entry.source + u'\n' + entry.requested + u'\n' + entry.name;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            kept.append({entry.kind, entry.source, entry.requested, entry.name, QByteArray(), {}});
        }
        return kept;
    };
    // What playing back each part of the last build looks up in its list is
    // worked out on another thread, ahead of the parts played back here: a
    // part not ready yet is played back without.
    std::optional<TPreparer> preparer;
    if (threads > 1 && toMake < ids.size()) {
        try {
            preparer.emplace(m_previous.parts, m_last);
        } catch (...) {
            // No thread to be had: every part is played back as it comes.
            preparer.reset();
        }
    }
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const QString& id = ids.at(index);
        const QByteArray digest = CategoryDigest(id);
        // The helpers' pages are played in order, checked; none are waited
        // for when the last build's can be taken.
        std::optional<TMade> made;
        if (ahead)
            made = ahead->Take(index);
        // The same category in the same place of the same tree, its products
        // as they were, its pages as the last build left them: taken as they are.
        if (Reusable(index, id)) {
            const TBuildRecord::TPart& before = m_previous.parts.at(index);
            if (m_output.Replay(before.journal, m_last, preparer ? preparer->Take(index) : nullptr)) {
                if (search)
                    m_producer.searchList += before.search;
                m_record.parts.append(before);
                m_producer.Progress().Step();
                if (Cancelled())
                    return false;
                continue;
            }
        }
        if (made && made->state == TMade::TState::Missing) {
            m_record.parts.append({id, digest, QString(), {}, {}});
            continue;
        }
        if (made && made->state == TMade::TState::Made) {
            m_output.BeginJournal();
            const bool played = PlayAhead(made->journal);
            m_output.EndJournal();
            if (played) {
                ++m_ahead;
                if (search)
                    m_producer.searchList += made->search;
                m_record.parts.append({id, digest, Own(made->search), journalOf(made->journal), {}});
                // Written and recorded: only its lines are kept for the record.
                TBuildRecord::Seal(m_record.parts.last());
                m_producer.Progress().Step();
                if (Cancelled())
                    return false;
                continue;
            }
            ++m_redone;
        }
        const qsizetype searchFrom = m_producer.searchList.size();
        m_output.BeginJournal();
        const bool there = MakeCategory(m_producer, m_output, id, shop, search, [this] { return Cancelled(); });
        TSiteOutput::TJournal journal = m_output.EndJournal();
        if (!there) {
            // Nothing made: nothing to take from the last build either.
            m_record.parts.append({id, digest, QString(), {}, {}});
            continue;
        }
        if (Cancelled())
            return false;
        m_record.parts.append({id, digest, m_producer.searchList.mid(searchFrom), std::move(journal), {}});
        TBuildRecord::Seal(m_record.parts.last());
        m_producer.Progress().Step();
    }
    // The helpers' memory, freed now, goes back before the record is put
    // together, so that the two do not add up.
    preparer.reset();
    ahead.reset();
    ::malloc_trim(0);
    return true;
}

void TSiteBuild::WriteSearchPage()
{
    const QString file = m_producer.SinglePageFile(QStringLiteral("Search.htm"));
    m_producer.navHighlight = TNavHighlight::Search;
    m_output.Record(QStringLiteral("search.htm"), m_producer.RenderTemplateFile(file, m_output.Path(QStringLiteral("search.htm"))));
}

void TSiteBuild::WriteCartPage()
{
    m_producer.navHighlight = TNavHighlight::Cart;
    const QString file = m_producer.SinglePageFile(QStringLiteral("Viewcart.htm"));
    if (m_producer.cartKind == TCartKind::Standard)
        Write(QStringLiteral("addproduct.js"), m_producer.ProductHeaderScript());
    const QString name = QStringLiteral("viewcart.") + m_producer.CartExtension();
    m_output.Record(name, m_producer.RenderTemplateFile(file, m_output.Path(name)));
}
