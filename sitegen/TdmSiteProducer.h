#pragma once

#include "TSiteGenSettings.h"
#include "TTagRegistry.h"

#include <QHash>
#include <QSize>
#include <QList>
#include <QString>

#include "TRef.h"

#include <memory>
#include <optional>

class TCatalogueTags;
class TDatabase;
class TMerchant;
class TProgress;
class TSiteOutput;
class TTheme;
class TThemeLayout;
class TUserSettings;

// One entry of the site's page list: an extra page, the cart or the search page.
struct TSitePage
{
    static constexpr qint64 CartEntry = -1;
    static constexpr qint64 SearchEntry = -2;

    QString title;
    qint64 pageId = 0;
    // A line break follows it in the navigation bar. Kept apart from the
    // title, so that a title the merchant wrote with "~~" in it stays as written.
    bool lineBreak = false;
};

enum class TNavHighlight { None, Search, Cart, Page };
enum class TProducerMode { Preview, Build };

// The site generator of one website: it answers the tags of the theme's
// templates from the store, the theme and the user's settings. The build,
// the generation window, page editing and the theme editor all work through
// it; it knows nothing of windows.
//
// The state below is set by whoever drives it (the build page by page, the
// generation window before a build, the theme editor before a preview) and is
// read by the tags at the moment each tag is met.
class TdmSiteProducer
{
public:
    TdmSiteProducer(std::shared_ptr<TDatabase> store, const TTheme& theme, TUserSettings& settings,
                    TProgress& progress);
    ~TdmSiteProducer();
    TdmSiteProducer(const TdmSiteProducer&) = delete;
    TdmSiteProducer& operator=(const TdmSiteProducer&) = delete;

    bool firstPage = true;
    QString pageBodyAttributes;
    QString pageHead;
    int pageNumber = 1;
    QString currentCategoryID;
    qint64 currentPageID = 0;
    // With TNavHighlight::Page, the bar highlights the entry of currentPageID.
    TNavHighlight navHighlight = TNavHighlight::None;
    QString currentPageTitle;
    QString searchList;
    bool navAsText = false;
    int productsPerPage = 10;
    QString outputFolder;            // ends with "/"
    // What a build puts into the output folder; without it (a preview, a
    // test of one tag) files go straight into the output folder.
    TSiteOutput* output = nullptr;
    TProducerMode mode = TProducerMode::Build;
    TCartKind cartKind = TCartKind::Standard;

    // The cart, navigation style and page size the user last built with
    // (settings "SiteGen"), as the generation window and quorvis-cli start.
    void UseRememberedChoices();

    const TTheme& Theme() const { return m_theme; }
    // Layout 0 of the theme unless another was set; nullptr for a theme without layouts.
    const TThemeLayout* CurrentLayout() const { return m_layout; }
    void SetCurrentLayout(const TThemeLayout* layout) { m_layout = layout; }
    TMerchant& Merchant() const { return *m_merchant; }
    TProgress& Progress() const { return m_progress; }
    TUserSettings& Settings() const { return m_settings; }
    // "htm" for the standard cart, "asp" for the ASP cart.
    QString CartExtension() const;

    // The tags of the site's pages, answered without regard to letter case;
    // the product and category tags join them here.
    TTagRegistry& SiteTags() { return m_siteTags; }
    // The tags of the cart page's script, answered in their exact letter case.
    TTagRegistry& CartTags() { return m_cartTags; }
    QString Produce(const QString& templateText) const { return m_siteTags.Fill(templateText); }
    QString ProduceCart(const QString& text) const { return m_cartTags.Fill(text); }
    // The cart of the cart page (tag CartScript) for the cart kind in use,
    // and the script file "addproduct.js" of the standard cart, their tags answered.
    QString CartPageScript() const;
    QString ProductHeaderScript() const;
    // Those texts before their tags are answered.
    static QString CartScriptTemplate(TCartKind kind);
    static QString ProductHeaderScriptTemplate();

    // The extra pages in their order (the home page first), then the cart and,
    // when the merchant builds one, the search page; without `all` only the
    // pages shown in the navigation bar.
    QList<TSitePage> ListPages(bool all) const;
    QString BuildNavigationBar(bool vertical) const;
    // Title, generator, keywords and description before "</HEAD>" (with the
    // cart script for the standard cart), link colours and the page's own
    // BODY attributes into "<BODY". Texts are escaped for their place.
    QString DecorateHead(const QString& html, const QString& title, const QString& keywords,
                         const QString& description) const;
    // The head of a product page (the product's name and short description)
    // and of a category page.
    QString DecorateProductHead(const QString& html, const QString& name, const QString& shortDescription) const;
    // DecorateHead with the merchant's name, keywords and description.
    QString DecorateSiteHead(const QString& html) const;

    // The layout's templates read into the producer for a build: the working
    // copies ("Mod" + name) of the product, category and content pages, made
    // from the theme's own when missing, and the style and common tables.
    // Missing pieces are left empty; the page that needs one shows that.
    void PrepareTemplates();
    // Forgets what every page of a build repeats (the page list, navigation
    // bars, category lists, breadcrumbs, taxes); PrepareTemplates does it, so
    // each build reads the store as it is then.
    void ClearCaches();
    // The file a page template is read from: its working copy in the layout
    // folder ("Mod" + name, made when missing), else the theme's own.
    // Nothing when the theme has neither.
    QString TemplateFile(const QString& name) const;
    // The cart or search page's template: the working copy in the theme's
    // "singlepage" folder, else the theme's own; nothing when neither exists.
    QString SinglePageFile(const QString& name) const;
    // Raises EThemeError naming the first page template a build needs that
    // the theme lacks: a page made from nothing would be published empty.
    void RequireTemplates() const;
    // Copies the layout's template `name` to its working copy "Mod" + name
    // when that is missing; the merchant's page editing changes the copy only.
    void EnsureWorkingCopy(const QString& name) const;
    // One template file rendered whole with the site's head and written to
    // `output` as UTF-8 when its bytes differ; true when written.
    bool RenderTemplateFile(const QString& templateFile, const QString& output) const;

    const QString& ProductTemplate() const { return m_productTemplate; }
    const QString& DetailedStyleTemplate() const { return m_detailedStyle; }
    const QString& BriefStyleTemplate() const { return m_briefStyle; }
    // The brief style of the category being built (its own, or the layout's).
    void SetBriefStyleTemplate(const QString& text) { m_briefStyle = text; }
    const QString& LayoutBriefStyleTemplate() const { return m_layoutBriefStyle; }
    const QString& BriefStyleFile() const { return m_briefStyleFile; }
    const QString& FilesTemplate() const { return m_filesTable; }
    const QString& FieldsTemplate() const { return m_fieldsTable; }
    const QString& CategoryTemplate() const { return m_categoryTemplate; }
    const QString& ContentTemplate() const { return m_contentTemplate; }
    // Where the common tables and scripts of every theme are ("CommonFiles"),
    // and the program folder that holds the button pictures ("Buttons").
    QString commonFilesFolder;
    QString programFolder;
    // A file of the output folder by its name there ("images/x.jpg"), copied
    // with its date or written when its bytes differ; nothing without an
    // output folder. A copy that fails is left out and reported to the build.
    // `known`: the picture's size as another producer read it from `source`
    // (a category made on another thread, played back), so as not to read it again.
    void CopyToOutput(const QString& source, const QString& name, const std::optional<QSize>& known = std::nullopt) const;
    void WriteToOutput(const QString& name, const QByteArray& bytes) const;
    // The width and height of a picture this build put into the site under
    // `name`, as attributes of its <img> (" width=\"120\" height=\"90\""), so
    // that the page keeps its place while pictures arrive; nothing when the
    // picture's size cannot be read.
    QString PictureSizeAttributes(const QString& name) const;
    // A new build reads the pictures' sizes again, and looks for the
    // pictures again: one may have been replaced, moved or added.
    void ForgetPictureSizes()
    {
        m_pictureSizes.clear();
        m_pictureSources.clear();
    }
    // The file a picture the store names (an absolute path, a path under the
    // store's folder, or one from another machine) is copied from. While a
    // build runs it is looked for once until ForgetPictureSources: a
    // category's pages ask for each of its pictures several times.
    QString PictureSource(const QString& stored) const;
    void ForgetPictureSources() { m_pictureSources.clear(); }
    // Where `from` stands in a build, for a second producer over its own
    // connection to make the next pages alike: the templates read, the
    // choices and page state set, the pictures' sizes known. Caches of the
    // store start empty and fill from this producer's own connection.
    void TakeBuildState(const TdmSiteProducer& from);
    // The store file's folder, ending with "/".
    QString StoreFolder() const;
    TDatabase& Store() const { return *m_store; }
    const std::shared_ptr<TDatabase>& StorePtr() const { return m_store; }
    // The product and category tags, and the product and category they stand on.
    TCatalogueTags& Catalogue() { return *m_catalogue; }

    // A template's text: UTF-8 when it says so (or starts with the UTF-8
    // mark), else Windows-1252, the code page the shipped themes were written in.
    static QString ReadTemplate(const QString& file, bool* found = nullptr);
    // The page declares UTF-8, the encoding every page is written in: a
    // declaration of another charset is replaced, a missing one added.
    static QString DeclareUtf8(const QString& html);
    // A page as the build writes it: declaring UTF-8, without the empty
    // headings its tags left.
    static QString FinishPage(const QString& html);

    // Text as the search index and the page heads keep it: entities and
    // markup removed, then only letters (of any script), blanks, hyphens and "+" to ";".
    static QString CleanSearchText(const QString& text);
    // An entry of the search index for the category page being built: its
    // file, the category's name and the text, both cleaned.
    void AddSearchEntry(const QString& text);
    // The currency symbol of prices on the pages: the system's, or "$" when it has none.
    static QString CurrencySymbol();
    // The ISO code of the merchant's currency ("AUD"), from the common
    // database's currencies; the system's when the merchant chose none.
    QString CurrencyCode() const;
    // Text for element content and attribute values.
    static QString HtmlText(const QString& text);

private:
    QString LookUpCurrencyCode() const;
    mutable std::optional<QString> m_currencyCode;
    void RegisterSiteTags();
    void RegisterCartTags();
    QString MerchantText(const char* column) const;
    // The logo's address in the site, copied there by a build.
    QString LogoUrl() const;
    QString MerchantLogo() const;
    QString PageContent();

    std::shared_ptr<TDatabase> m_store;
    const TTheme& m_theme;
    TUserSettings& m_settings;
    TProgress& m_progress;
    const TThemeLayout* m_layout = nullptr;
    TRef<TMerchant> m_merchant;
    TTagRegistry m_siteTags;
    TTagRegistry m_cartTags;
    std::unique_ptr<TCatalogueTags> m_catalogue;
    mutable std::optional<QList<TSitePage>> m_pages[2]; // without and with the pages off the bar
    mutable QHash<QString, QString> m_navigationBars;
    // By the name in the site, for one build (TSiteBuild forgets them as it
    // starts): not with the other caches, which the build clears after it has
    // written the navigation buttons whose sizes are kept here.
    mutable QHash<QString, QSize> m_pictureSizes;
    // By the picture's name as the store gives it, for one category's pages.
    mutable QHash<QString, QString> m_pictureSources;
    QString m_productTemplate, m_detailedStyle, m_briefStyle, m_layoutBriefStyle, m_briefStyleFile, m_filesTable, m_fieldsTable,
        m_categoryTemplate, m_contentTemplate;
};
