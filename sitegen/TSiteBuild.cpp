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
#include <QDir>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <future>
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
    std::future<TSiteOutput::TLastBuild> last;
    if (skipUnchanged)
        last = std::async(std::launch::async, [this] { return m_output.LastBuild(); });
    const TBuildInputs::TDigests digests = TBuildInputs::Digests(m_producer, m_output.Folder());
    const QByteArray& inputs = digests.all;
    // What each category is made from is read while the last build's files
    // are still being looked at, in the same state of the store.
    m_categoryDigests.reset();
    if (skipUnchanged) {
        try {
            m_categoryDigests = TBuildRecord::CategoryDigests(m_producer.Store());
        } catch (...) {
            progress.Finish();
            throw;
        }
        m_last = last.get();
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
    // Only the record of a complete build without failures (the only kind
    // that keeps its inputs), from the same shared inputs, and with every
    // file it copied from elsewhere as it was, tells which pages are right.
    m_previous = TBuildRecord();
    if (skipUnchanged && !m_last.inputs.isEmpty() && m_last.sourcesIntact) {
        TBuildRecord record = TBuildRecord::Parse(m_last.record);
        if (!record.IsEmpty() && record.shared == digests.shared)
            m_previous = std::move(record);
    }
    m_record = TBuildRecord();
    m_record.shared = digests.shared;
    try {
        // Before anything is written: a theme that lacks its buttons or a
        // page's template stops here, with the output as the last build left it.
        RequireButtons();
        m_producer.RequireTemplates();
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
    // meanwhile: they touch nothing but the record.
    std::future<QByteArray> record;
    if (!summary.cancelled)
        record = std::async(std::launch::async, [this] { return m_record.Text(); });
    const bool steady = !summary.cancelled && TBuildInputs::Digests(m_producer, m_output.Folder(), &digests).all == inputs;
    const QByteArray recordText = record.valid() ? record.get() : QByteArray();
    summary.removed = m_output.Forget(!summary.cancelled, steady ? inputs : QByteArray(), TBuildInputs::Folders(m_producer),
                                      steady ? recordText : QByteArray());
    summary.written = m_output.Written();
    summary.unchanged = m_output.Unchanged();
    summary.failures = m_output.Failures();
    summary.pagesMade = m_output.PagesMade();
    summary.pagesSkipped = m_output.PagesKept();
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

QString TSiteBuild::CategoryBriefStyle(const QString& style) const
{
    if (!style.trimmed().isEmpty()) {
        const TThemeLayout* layout = m_producer.CurrentLayout();
        const QString candidates[] = {
            layout ? TPaths::Resolve(layout->directory, style + QStringLiteral(".tbl")) : QString(),
            TPaths::Resolve(m_producer.programFolder + QStringLiteral("Styles/Brief"), style + QStringLiteral(".tbl")),
        };
        for (const QString& file : candidates) {
            if (file.isEmpty() || !QFileInfo(file).isFile())
                continue;
            TPageText::UnescapeTemplate(file);
            return TPageText::UnescapeTemplateText(TdmSiteProducer::ReadTemplate(file));
        }
    }
    return m_producer.LayoutBriefStyleTemplate();
}

bool TSiteBuild::WriteCategoryPages()
{
    const bool search = m_producer.Merchant().Field(QStringLiteral("CreateSearch")).AsBoolean();
    TQuery categories(m_producer.StorePtr(),
                      QStringLiteral("SELECT CategoryID FROM Categories WHERE Status = 0 OR Status IS NULL ORDER BY CategoryOrder"));
    categories.Open();
    QStringList ids;
    for (categories.First(); !categories.Eof(); categories.Next())
        ids.append(categories.Field(QStringLiteral("CategoryID")).AsString());
    TCatalogueTags& catalogue = m_producer.Catalogue();
    const QString shop = TSitemap::ShopAddress(m_producer.Merchant().Field(QStringLiteral("MainURL")).AsString());
    if (!m_categoryDigests)
        m_categoryDigests = TBuildRecord::CategoryDigests(m_producer.Store());
    const QHash<qint64, QByteArray>& digests = *m_categoryDigests;
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const QString& id = ids.at(index);
        const QByteArray digest = digests.value(id.trimmed().toLongLong(), TBuildRecord::EmptyCategoryDigest());
        // The same category in the same place of the same tree, its products
        // as they were, its pages as the last build left them: taken as they are.
        if (index < m_previous.parts.size()) {
            const TBuildRecord::TPart& before = m_previous.parts.at(index);
            if (before.categoryId == id && before.digest == digest && m_output.Replay(before.journal, m_last)) {
                if (search)
                    m_producer.searchList += before.search;
                m_record.parts.append(before);
                m_producer.Progress().Step();
                if (Cancelled())
                    return false;
                continue;
            }
        }
        catalogue.SetCategory(id);
        const TCategory* category = catalogue.Category();
        if (!category) {
            // Nothing made: nothing to take from the last build either.
            m_record.parts.append({id, digest, QString(), {}});
            continue;
        }
        const qsizetype searchFrom = m_producer.searchList.size();
        m_output.BeginJournal();
        m_producer.currentCategoryID = id;
        m_producer.SetBriefStyleTemplate(CategoryBriefStyle(category->BriefStyle()));
        // A page that lists nothing (a category page whose product list was
        // taken out of the template) would leave the products waiting for
        // ever: such a category has its one page. However the pages come
        // out, a category never has more than its products can fill.
        const auto pageName = [&id](int number) {
            return QStringLiteral("category%1_%2.htm").arg(TPageText::SafeFileName(id)).arg(number);
        };
        for (m_producer.pageNumber = 1;; ++m_producer.pageNumber) {
            catalogue.BeginCategoryPage();
            QString page = m_producer.DecorateProductHead(m_producer.Produce(m_producer.CategoryTemplate()), category->Name(),
                                                          category->Description());
            const QString name = pageName(m_producer.pageNumber);
            // Its own address, and the pages before and after it, for search engines.
            QString links;
            if (!shop.isEmpty())
                links += QStringLiteral("<link rel=\"canonical\" href=\"%1\">\r").arg(TdmSiteProducer::HtmlText(shop + name));
            if (m_producer.pageNumber > 1)
                links += QStringLiteral("<link rel=\"prev\" href=\"%1\">\r").arg(TdmSiteProducer::HtmlText(pageName(m_producer.pageNumber - 1)));
            if (catalogue.AnotherPageFollows())
                links += QStringLiteral("<link rel=\"next\" href=\"%1\">\r").arg(TdmSiteProducer::HtmlText(pageName(m_producer.pageNumber + 1)));
            const qsizetype head = page.indexOf(QStringLiteral("</head>"), 0, Qt::CaseInsensitive);
            if (head >= 0)
                page.insert(head, links);
            Write(name, TdmSiteProducer::FinishPage(page));
            if (search)
                m_producer.AddSearchEntry(category->Name() + QStringLiteral(" - ") + category->Description());
            if (Cancelled()) {
                m_output.EndJournal();
                return false;
            }
            if (!catalogue.AnotherPageFollows())
                break;
        }
        m_record.parts.append({id, digest, m_producer.searchList.mid(searchFrom), m_output.EndJournal()});
        m_producer.Progress().Step();
    }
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
