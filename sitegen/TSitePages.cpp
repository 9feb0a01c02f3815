/*
 * Builds a site from a single-page theme inside the producer's output folder: common pictures and
 * scripts, extra pages, one or more pages per category, the search page and the cart page. Every
 * file written or copied is entered in m_files under its name in the folder, with what TFileWriter
 * or RenderTemplateFile returned for it. A page's output depends on producer fields
 * (currentPageID, navHighlight, pageNumber, currentCategoryID...), so each one is set before that
 * page's Produce call. WritePages sets Build mode and prepares the templates before any page is
 * made.
 */
#include "TSitePages.h"

#include "TCatalogueTags.h"
#include "TCategory.h"
#include "TDatabase.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TPageText.h"
#include "TPaths.h"
#include "TProgress.h"
#include "TThemeLayout.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"

#include <QDir>
#include <QFileInfo>

TSitePages::TSitePages(TdmSiteProducer& producer)
    : m_producer(producer)
{
}

void TSitePages::Write(const QString& name, const QString& text)
{
    WriteBytes(name, text.toUtf8());
}

void TSitePages::WriteBytes(const QString& name, const QByteArray& bytes)
{
    // The name is relative to the output folder, and WithTrailingSlash makes the two join
    // correctly. A name that is written twice keeps only the last result in m_files.
    m_files.insert(name, TFileWriter::WriteIfChanged(TPaths::WithTrailingSlash(m_producer.outputFolder) + name, bytes));
}

void TSitePages::Copy(const QString& source, const QString& name)
{
    // An empty or missing source is skipped without an entry in m_files and without any failure.
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    m_files.insert(name, TFileWriter::CopyKeepingDate(source, TPaths::WithTrailingSlash(m_producer.outputFolder) + name));
}

void TSitePages::CopyFolder(const QString& folder)
{
    // Files only: the pages name pictures of the folder itself. Output names
    // keep the source's letters; the folder is always "images/".
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        Copy(file.filePath(), QStringLiteral("images/") + file.fileName());
}

void TSitePages::WriteCommonFiles()
{
    const TThemeLayout* layout = m_producer.CurrentLayout();
    // The theme's images are copied first, then the built-in cart pictures, then the store's
    // HTML/images, so a file of the same name from a later step is written to the same output path
    // after the earlier one.
    CopyFolder(m_producer.Theme().File(QStringLiteral("singlepage/images")));
    if (m_producer.Merchant().Field(QStringLiteral("CreateSearch")).AsBoolean())
        Copy(TPaths::Resolve(m_producer.commonFilesFolder, QStringLiteral("search.js")), QStringLiteral("search.js"));
    const TGlobalResourceManager& resources = TGlobalResourceManager::Instance();
    const std::pair<const char*, const char*> cartPictures[] = {{"g_GIF_CartCheckout", "checkout.gif"},
                                                               {"g_GIF_CartRecalculate", "recalculate.gif"},
                                                               {"g_GIF_CartBack", "back.gif"},
                                                               {"g_GIF_CartHome", "home.gif"},
                                                               {"g_JPG_GenBy", "genby.jpg"}};
    for (const auto& [resource, name] : cartPictures) {
        const QByteArray bytes = resources.ResourceBytes(QString::fromLatin1(resource));
        // A resource with no bytes writes nothing, so any existing picture of that name is left as
        // it is.
        if (!bytes.isEmpty())
            WriteBytes(QStringLiteral("images/") + QLatin1String(name), bytes);
    }
    CopyFolder(TPaths::Resolve(m_producer.StoreFolder(), QStringLiteral("HTML/images")));
    if (!layout)
        return;
    const QString buy = layout->buyButton.trimmed();
    // "Default" in any letter case means no picture is copied. The buy button is resolved under
    // its raw name but written under FileName(buy). The info button goes through FileName before
    // both steps.
    if (!buy.isEmpty() && buy.compare(QStringLiteral("Default"), Qt::CaseInsensitive) != 0)
        Copy(TPaths::Resolve(m_producer.programFolder + QStringLiteral("Buttons/buy"), buy),
             QStringLiteral("images/") + TPageText::FileName(buy));
    const QString info = TPageText::FileName(layout->infoButton);
    if (!info.isEmpty())
        Copy(TPaths::Resolve(m_producer.programFolder + QStringLiteral("Buttons/info"), info), QStringLiteral("images/") + info);
}

bool TSitePages::WritePages()
{
    m_producer.searchList.clear();
    m_producer.mode = TProducerMode::Build;
    m_producer.PrepareTemplates();
    // The sink is set before any page is made, so detail pages produced by the catalogue tags are
    // written through Write. It is cleared after both passes, even after a cancel, so the
    // catalogue never calls into this object later.
    m_producer.Catalogue().detailPageSink = [this](const QString& name, const QString& page) { Write(name, page); };
    // Because && short-circuits, category pages are not made once the extra pages are cancelled.
    const bool done = WriteExtraPages() && WriteCategoryPages();
    m_producer.Catalogue().detailPageSink = nullptr;
    if (!done)
        return false;
    // The search page is made only after every category page has added its entry to searchList,
    // which was emptied at the start.
    if (m_producer.Merchant().Field(QStringLiteral("CreateSearch")).AsBoolean())
        WriteSearchPage();
    return true;
}

bool TSitePages::WriteExtraPages()
{
    const QString extension = m_producer.CartExtension();
    const QList<TSitePage> pages = m_producer.ListPages(true);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (m_producer.Progress().Cancelled())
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
        // These are cleared so that the head and body attributes one page collects never carry
        // over into the next page.
        m_producer.pageHead.clear();
        m_producer.pageBodyAttributes.clear();
        QString text = m_producer.DecorateSiteHead(m_producer.Produce(m_producer.ContentTemplate()));
        text = TdmSiteProducer::DeclareUtf8(TPageText::InsertPageHead(text, m_producer.pageHead));
        // The first entry in the list is written under four index names. A later entry with a
        // negative id is produced but not written.
        if (i == 0) {
            for (const char* name : {"index.asp", "index.htm", "index.html", "default.htm"})
                Write(QString::fromLatin1(name), text);
        } else if (entry.pageId >= 0) {
            // For example, pageId 7 with extension "asp" gives "webcontent7.asp".
            Write(QStringLiteral("webcontent%1.%2").arg(entry.pageId).arg(extension), text);
        }
    }
    return true;
}

QString TSitePages::CategoryBriefStyle(const QString& style) const
{
    // For a style "Grid", the layout's "Grid.tbl" is tried first, then the one under the program's
    // Styles/Brief, and the first file that exists wins. A blank style, or no file found, falls
    // back to the layout's brief style.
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

bool TSitePages::WriteCategoryPages()
{
    const bool search = m_producer.Merchant().Field(QStringLiteral("CreateSearch")).AsBoolean();
    TQuery categories(m_producer.StorePtr(),
                      QStringLiteral("SELECT CategoryID FROM Categories WHERE Status = 0 OR Status IS NULL ORDER BY CategoryOrder"));
    categories.Open();
    QStringList ids;
    // All ids are read in CategoryOrder, and only categories with Status 0 or NULL, before any
    // page is made.
    for (categories.First(); !categories.Eof(); categories.Next())
        ids.append(categories.Field(QStringLiteral("CategoryID")).AsString());
    TCatalogueTags& catalogue = m_producer.Catalogue();
    for (const QString& id : ids) {
        catalogue.SetCategory(id);
        const TCategory* category = catalogue.Category();
        // A category the catalogue cannot find is skipped without a progress step.
        if (!category)
            continue;
        m_producer.currentCategoryID = id;
        m_producer.SetBriefStyleTemplate(CategoryBriefStyle(category->BriefStyle()));
        // The first page is always made, even for a category with no products. Further pages
        // follow while products remain. For example, id "12" (if SafeFileName leaves it as "12")
        // on page 2 gives "category12_2.htm".
        for (m_producer.pageNumber = 1; m_producer.pageNumber == 1 || catalogue.ProductsRemain(); ++m_producer.pageNumber) {
            const QString page = m_producer.DecorateProductHead(m_producer.Produce(m_producer.CategoryTemplate()),
                                                                category->Name(), category->Description());
            const QString name = QStringLiteral("category%1_%2.htm").arg(TPageText::SafeFileName(id)).arg(m_producer.pageNumber);
            Write(name, TdmSiteProducer::DeclareUtf8(page));
            // One search entry is added per page, so a category spread over three pages adds its
            // name three times.
            if (search)
                m_producer.AddSearchEntry(category->Name() + QStringLiteral(" - ") + category->Description());
            // Cancellation is checked only after the page has been written, so the last page made
            // is always complete.
            if (m_producer.Progress().Cancelled())
                return false;
        }
        m_producer.Progress().Step();
    }
    return true;
}

void TSitePages::WriteSearchPage()
{
    m_producer.EnsureWorkingCopy(QStringLiteral("Search.htm"));
    const QString file = m_producer.Theme().File(QStringLiteral("singlepage/modsearch.htm"));
    // RenderTemplateFile writes search.htm into the folder itself, and its result is recorded as
    // the file's entry.
    m_files.insert(QStringLiteral("search.htm"),
                   m_producer.RenderTemplateFile(file, TPaths::WithTrailingSlash(m_producer.outputFolder) + QStringLiteral("search.htm")));
}

void TSitePages::WriteCartPage()
{
    m_producer.navHighlight = TNavHighlight::Cart;
    m_producer.EnsureWorkingCopy(QStringLiteral("Viewcart.htm"));
    // addproduct.js is written only for the Standard cart kind.
    if (m_producer.cartKind == TCartKind::Standard)
        Write(QStringLiteral("addproduct.js"), m_producer.ProductHeaderScript());
    const QString name = QStringLiteral("viewcart.") + m_producer.CartExtension();
    const QString file = m_producer.Theme().File(QStringLiteral("singlepage/Modviewcart.htm"));
    m_files.insert(name, m_producer.RenderTemplateFile(file, TPaths::WithTrailingSlash(m_producer.outputFolder) + name));
}
