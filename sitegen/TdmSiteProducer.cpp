/*
 * Builds the pages of a shop's web site from a theme's templates. It answers the site tags
 * (merchant details, logo, navigation bar, layout colours) and the cart tags (values for the cart
 * scripts), completes each page's head and character set declaration, and copies or writes
 * pictures for the site. The constructor registers both tag sets and creates the catalogue tags
 * that work on this producer. RequireTemplates checks that the templates exist; PrepareTemplates
 * clears the caches and loads the templates and style tables into members. Rendering then reads
 * those members together with the build state (page number, current page and category, highlight,
 * cart kind), which TakeBuildState copies from another producer. Output goes through `output` when
 * one is set, else straight into `outputFolder`.
 */
#include "TdmSiteProducer.h"

#include "TApp.h"
#include "TCatalogueTags.h"
#include "TCategory.h"
#include "TColourText.h"
#include "EQuorvisError.h"
#include "EThemeError.h"
#include "TDataSet.h"
#include "TFileWriter.h"
#include "TGifWriter.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TPageFile.h"
#include "TPageText.h"
#include "TPaths.h"
#include "TPictureSize.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteOutput.h"
#include "TTheme.h"
#include "TThemeEditing.h"
#include "TUserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <sys/stat.h>

namespace {

// A relative path of names only: no empty, "." or ".." part.
bool IsPlainRelative(const QString& path)
{
    // Rejects an absolute path, a trailing slash and a doubled slash, each of which would give an
    // empty part. "pics/a.jpg" passes, while "a/../b" fails on its ".." part. PictureSource tries
    // its quick direct look only for names that pass.
    if (path.isEmpty() || path.startsWith(u'/') || path.endsWith(u'/') || path.contains(QStringLiteral("//")))
        return false;
    for (const QStringView part : QStringView(path).split(u'/'))
        if (part == u"." || part == u"..")
            return false;
    return true;
}

// Page heads take the first 2500 characters of a text.
QString Cut(const QString& text)
{
    return text.left(2500);
}

// The text without the entities "&nbsp;", "&lt;" and "&gt;" (any case), and
// then without everything from a "<" to the next ">". Read by hand: it runs
// for every product of a large shop.
QString WithoutMarkup(const QString& text)
{
    QString t;
    t.reserve(text.size());
    const QStringView v(text);
    // First pass: the three entities are dropped whole, so an escaped bracket never forms a tag
    // for the second pass. For example, "a&NBSP;b<i>c</i>" becomes "ab<i>c</i>". Other entities
    // such as "&amp;" stay.
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == u'&') {
            const QStringView rest = v.mid(i + 1);
            qsizetype skip = 0;
            for (const char* entity : {"nbsp;", "lt;", "gt;"})
                if (rest.startsWith(QLatin1StringView(entity), Qt::CaseInsensitive))
                    skip = qsizetype(qstrlen(entity));
            // `skip` is the entity's length without the "&". Adding it puts `i` on the ";", and
            // the loop's increment moves past it.
            if (skip) {
                i += skip;
                continue;
            }
        }
        t.append(v[i]);
    }
    QString out;
    out.reserve(t.size());
    qsizetype from = 0;
    // Second pass: each "<" up to the next ">" is removed, so "ab<i>c</i>" gives "abc". An
    // unclosed "<" ends the loop, and it stays with the rest of the text: "a<b" is returned
    // unchanged.
    while (from < t.size()) {
        const qsizetype open = t.indexOf(u'<', from);
        const qsizetype close = open < 0 ? -1 : t.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        out.append(QStringView(t).mid(from, open - from));
        from = close + 1;
    }
    out.append(QStringView(t).mid(from));
    return out;
}

// Text inside a JavaScript string of either quote, also inside a script
// element ("</script>" cannot end it).
// Where an ASCII markup word (given in lower case, starting with "<") first
// stands in the page, in any case; -1 when nowhere. Looks only at each "<",
// which keeps it quick over whole pages.
qsizetype FindNoCase(const QString& page, QStringView lowerWord, qsizetype from = 0)
{
    // `lowerWord` must begin with "<", or it is never found. The comparison ignores case, so
    // "<HEAD>" matches "</head>"-style searches only by exact word, any case.
    for (qsizetype at = page.indexOf(u'<', from); at >= 0; at = page.indexOf(u'<', at + 1))
        if (QStringView(page).mid(at).startsWith(lowerWord, Qt::CaseInsensitive))
            return at;
    return -1;
}

// Both quotes and the backslash are escaped so the text cannot end the string. "<" and ">" become
// "\x3C" and "\x3E" so that no "</script>" appears, and line breaks are dropped because a string
// literal cannot span lines. For example, "It's <b>" gives "It\'s \x3Cb\x3E".
QString ScriptText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\'': out += QStringLiteral("\\'"); break;
        case '<': out += QStringLiteral("\\x3C"); break;
        case '>': out += QStringLiteral("\\x3E"); break;
        case '\r':
        case '\n': break;
        default: out += c;
        }
    }
    return out;
}

bool ValueOfBoolean(const QVariant& stored)
{
    return FieldStorage::FromStorage(TFieldType::Boolean, stored).toBool();
}

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

TdmSiteProducer::TdmSiteProducer(std::shared_ptr<TDatabase> store, const TTheme& theme, TUserSettings& settings,
                                 TProgress& progress)
    : m_store(std::move(store)), m_theme(theme), m_settings(settings), m_progress(progress), m_layout(theme.Layout(0))
{
    // The merchant's settings are read through a table of the same store the pages are built from.
    m_merchant = TRef<TMerchant>(new TMerchant(std::make_shared<TTable>(m_store, QStringLiteral("MerchantSettings"))));
    programFolder = TProgramFolders::ProgramFolder();
    // The common tables and the search script are the program's own, read
    // where they ship so that a newer program brings its own; the themes,
    // buttons and styles the merchant may change live in the program folder.
    commonFilesFolder = TProgramFolders::ShippedData() + QStringLiteral("/CommonFiles/");
    RegisterSiteTags();
    RegisterCartTags();
    m_catalogue = std::make_unique<TCatalogueTags>(*this);
}

TdmSiteProducer::~TdmSiteProducer() = default;

QString TdmSiteProducer::CartExtension() const
{
    // Every cart kind other than Asp links its pages as ".htm".
    return cartKind == TCartKind::Asp ? QStringLiteral("asp") : QStringLiteral("htm");
}

QString TdmSiteProducer::StoreFolder() const
{
    return m_store->Folder();
}

QString TdmSiteProducer::MerchantText(const char* column) const
{
    return m_merchant->Field(QString::fromLatin1(column)).AsString();
}

QString TdmSiteProducer::CurrencySymbol()
{
    const QString symbol = QLocale::system().currencySymbol();
    // Falls back to "$" when the system gives no symbol or only the generic currency sign U+00A4.
    return symbol.isEmpty() || symbol == u"\u00a4" ? QStringLiteral("$") : symbol;
}

QString TdmSiteProducer::CurrencyCode() const
{
    // Once a build: every product page asks.
    if (!m_currencyCode)
        m_currencyCode = LookUpCurrencyCode();
    return *m_currencyCode;
}

QString TdmSiteProducer::LookUpCurrencyCode() const
{
    // The currency table's code is taken only when it is exactly three capital letters. Otherwise,
    // "eur" for example, the system's ISO code is used when it has three characters, else an empty
    // code.
    const qint64 id = m_merchant->Field(QStringLiteral("DefaultCurrency")).AsLargeInt();
    if (id > 0 && TApp::Exists()) {
        if (TDatabase* common = TApp::Instance().CommonDatabase()) {
            const QString code = common->Scalar(QStringLiteral("SELECT Unit FROM Currencies WHERE CurrencyID = ?1"), {id}).toString().trimmed();
            static const QRegularExpression iso(QStringLiteral("^[A-Z]{3}$"));
            if (iso.match(code).hasMatch())
                return code;
        }
    }
    const QString system = QLocale::system().currencySymbol(QLocale::CurrencyIsoCode);
    return system.size() == 3 ? system : QString();
}

QString TdmSiteProducer::HtmlText(const QString& text)
{
    // One pass, and none of it for text with nothing to escape (most names
    // and prices): every page of a large shop is full of these.
    const qsizetype n = text.size();
    const QChar* in = text.constData();
    qsizetype first = 0;
    const auto special = [](char16_t c) { return c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\''; };
    // When no character needs escaping, the text is returned as it is and no new string is built.
    while (first < n && !special(in[first].unicode()))
        ++first;
    if (first == n)
        return text;
    QString out;
    // The reserve leaves about a quarter more room for the entities, which are longer than the
    // characters they replace.
    out.reserve(n + n / 4 + 8);
    out.append(in, first);
    // Both quotes are escaped, so the result can stand inside an attribute of either quote. For
    // example, "A&B's" gives "A&amp;B&#39;s".
    for (qsizetype i = first; i < n; ++i) {
        switch (in[i].unicode()) {
        case u'&':
            out += QLatin1StringView("&amp;");
            break;
        case u'<':
            out += QLatin1StringView("&lt;");
            break;
        case u'>':
            out += QLatin1StringView("&gt;");
            break;
        case u'"':
            out += QLatin1StringView("&quot;");
            break;
        case u'\'':
            out += QLatin1StringView("&#39;");
            break;
        default:
            out += in[i];
        }
    }
    return out;
}

QString TdmSiteProducer::CleanSearchText(const QString& text)
{
    // Markup is removed first, so tag names and attribute values never reach the index.
    const QString plain = WithoutMarkup(text);
    QString out;
    out.reserve(plain.size());
    // Letters of every script stay, so that a shop written in Chinese or with
    // accents can be searched too; the index's own separators ("~", "|", "^",
    // "*") and quotes are never letters.
    const qsizetype n = plain.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = plain[i];
        const char16_t u = c.unicode();
        // The range '+' to ';' holds "+ , - . /", the digits, ":" and ";". Every other ASCII
        // character is dropped, which includes "~|^*" and both quotes.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == ' ' || u == '-' || (u >= '+' && u <= ';')) {
            out.append(c);
            continue;
        }
        if (u <= 0x7f)
            continue;
        char32_t code = u;
        qsizetype length = 1;
        // A surrogate pair is judged as one code point and kept or dropped whole. An unpaired
        // surrogate is not a letter, so it is dropped. For example, "Café №5!" gives "Café 5",
        // because "№" is a symbol and not a letter or mark.
        if (c.isHighSurrogate() && i + 1 < n && plain[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, plain[i + 1]);
            length = 2;
        }
        if (QChar::isLetter(code) || QChar::isMark(code))
            out.append(QStringView(plain).mid(i, length));
        // After a pair, this skips the low surrogate the check above already covered.
        i += length - 1;
    }
    return out;
}

void TdmSiteProducer::AddSearchEntry(const QString& text)
{
    const TCategory* category = m_catalogue->Category();
    // The entry reads "category<ID>_<page>.htm~<category name>|^<text>*". For an ID that
    // SafeFileName leaves as 12, page 2, category "Tea" and text "Green tea", it reads
    // "category12_2.htm~Tea|^Green tea*". Without a category, the name part is empty.
    searchList += QStringLiteral("category%1_%2.htm~%3|^%4*")
                      .arg(TPageText::SafeFileName(currentCategoryID))
                      .arg(pageNumber)
                      .arg(CleanSearchText(category ? category->Name() : QString()), CleanSearchText(text));
}

void TdmSiteProducer::ClearCaches()
{
    // Slot 0 holds the pages shown on the bar, slot 1 all pages, as ListPages fills them.
    m_pages[0].reset();
    m_pages[1].reset();
    m_navigationBars.clear();
    m_catalogue->ClearCaches();
}

QList<TSitePage> TdmSiteProducer::ListPages(bool all) const
{
    // The cached list is kept until ClearCaches, so a change of the pages or of CreateSearch is
    // seen only after it.
    std::optional<QList<TSitePage>>& cached = m_pages[all ? 1 : 0];
    if (cached)
        return *cached;
    QList<TSitePage> pages;
    TStatement s(*m_store, QStringLiteral("SELECT PageID, PageTitle, IsHomePage, LineBreak, IncludeInNavigationBar "
                                          "FROM AdditionalPages ORDER BY PageOrder, rowid"));
    while (s.Step()) {
        const bool shown = ValueOfBoolean(s.Value(4));
        if (!all && !shown)
            continue;
        TSitePage page{s.Value(1).toString(), s.Int64(0), ValueOfBoolean(s.Value(3))};
        // The home page moves to the front, while the others keep PageOrder, then rowid. If
        // several pages are marked as home, the last one read ends up first.
        if (ValueOfBoolean(s.Value(2)))
            pages.prepend(page);
        else
            pages.append(page);
    }
    // The cart entry always follows the pages, and the search entry is added only when the
    // merchant creates a search page.
    pages.append({LangStr(1450), TSitePage::CartEntry});
    if (m_merchant->Field(QStringLiteral("CreateSearch")).AsBoolean())
        pages.append({QStringLiteral("Search"), TSitePage::SearchEntry});
    cached = pages;
    return pages;
}

QString TdmSiteProducer::BuildNavigationBar(bool vertical) const
{
    // The key holds every input that changes the bar, so a bar built for one page, highlight or
    // cart kind is never reused for another.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5").arg(vertical).arg(navAsText).arg(int(navHighlight)).arg(int(cartKind))
                            .arg(currentPageID);
    const auto known = m_navigationBars.constFind(key);
    if (known != m_navigationBars.constEnd())
        return known.value();
    const QList<TSitePage> pages = ListPages(false);
    // The page the build writes as the home page ("index."), which is not the
    // bar's first entry when the home page is kept off the bar.
    const QList<TSitePage> all = ListPages(true);
    // ListPages always ends with the cart entry. With no additional pages, the first entry is the
    // cart itself, whose link the cart branch sets anyway.
    const qint64 home = all.isEmpty() ? TSitePage::CartEntry : all.first().pageId;
    const QString ext = CartExtension();
    QString bar;
    for (int i = 0; i < pages.size(); ++i) {
        const QString& title = pages[i].title;
        const bool lineBreak = pages[i].lineBreak;
        const qint64 id = pages[i].pageId;
        // For example, page 7 with an Asp cart links "webcontent7.asp", unless it is the home
        // page, which links "index.asp".
        QString link = id == home ? QStringLiteral("index.") + ext : QStringLiteral("webcontent%1.%2").arg(id).arg(ext);
        QString picture;
        if (id == TSitePage::CartEntry) {
            link = QStringLiteral("viewcart.") + ext;
            picture = navHighlight == TNavHighlight::Cart ? QStringLiteral("images/webnavoncart.gif")
                                                          : QStringLiteral("images/webnavoffcart.gif");
        } else if (id == TSitePage::SearchEntry) {
            link = QStringLiteral("search.htm");
            picture = navHighlight == TNavHighlight::Search ? QStringLiteral("images/webnavonsearch.gif")
                                                            : QStringLiteral("images/webnavoffsearch.gif");
        } else {
            // By the page, not its title: two pages may share a title.
            const bool on = navHighlight == TNavHighlight::Page && id == currentPageID;
            // For example, page 7 shows "images/webnavon7.gif" while it is the highlighted current
            // page, else "images/webnavoff7.gif".
            picture = QStringLiteral("images/webnav%1%2.gif").arg(on ? QStringLiteral("on") : QStringLiteral("off")).arg(id);
        }
        const QString text = HtmlText(title);
        if (!navAsText) {
            bar += QStringLiteral("<a href=\"%1\"><img border=\"0\" align=\"top\" src=\"%2\" alt=\"%3\"%4></a>")
                       .arg(link, picture, text, PictureSizeAttributes(picture));
            // In picture mode, a vertical bar breaks after every entry and a horizontal bar only
            // where the page asks for a line break.
            if (vertical)
                bar += QStringLiteral("<br>");
            else if (lineBreak)
                bar += QStringLiteral("<BR>");
        } else if (vertical) {
            bar += QStringLiteral("[ <a href=\"%1\">%2</a> ]<br>").arg(link, text);
        } else {
            bar += QStringLiteral("<a href=\"%1\">%2</a>").arg(link, text);
            // Text entries across the bar are separated by " | ", with none after the last.
            if (i + 1 < pages.size())
                bar += QStringLiteral(" | ");
            if (lineBreak)
                bar += QStringLiteral("<BR>");
        }
    }
    m_navigationBars.insert(key, bar);
    return bar;
}

QString TdmSiteProducer::DecorateHead(const QString& html, const QString& title, const QString& keywords,
                                      const QString& description) const
{
    QString page = html;
    // The title, generator and meta tags go just before "</head>". Each text is cut to 2500
    // characters before escaping, and the add-product script is added only for the standard cart.
    const qsizetype head = FindNoCase(page, u"</head>");
    if (head >= 0) {
        QString insert;
        if (cartKind == TCartKind::Standard)
            insert += QStringLiteral("<SCRIPT language=JAVASCRIPT   SRC=\"addproduct.js\"></SCRIPT>");
        insert += QStringLiteral("<TITLE>") + HtmlText(Cut(title)) + QStringLiteral("</TITLE>\r");
        insert += QStringLiteral("<META name=\"GENERATOR\" content=\"Quorvis Professional 3.00 [6th February 2001]\">\r");
        insert += QStringLiteral("<META name=\"keywords\" content=\"") + HtmlText(Cut(keywords)) + QStringLiteral("\">\r");
        insert += QStringLiteral("<META name=\"description\" content=\"") + HtmlText(Cut(description)) + QStringLiteral("\">");
        page.insert(head, insert);
    }
    // The body tag is searched after the head insert, so its position is found in the changed
    // text. Inserting five characters in puts the attributes right after "<body": "<body
    // bgcolor=x>" becomes "<body Link=... vlink=... alink=... " + pageBodyAttributes +
    // "bgcolor=x>".
    const qsizetype body = FindNoCase(page, u"<body");
    if (body >= 0 && m_layout) {
        const QString attributes = QStringLiteral(" Link=\"%1\" vlink=\"%2\" alink=\"%3\" ")
                                       .arg(ColourForPage(m_layout->linkColour), ColourForPage(m_layout->visitedLinkColour),
                                            ColourForPage(m_layout->activeLinkColour))
            + pageBodyAttributes;
        page.insert(body + 5, attributes);
    }
    return page;
}

QString TdmSiteProducer::DecorateProductHead(const QString& html, const QString& name, const QString& shortDescription) const
{
    // The same cleaned short description serves as both keywords and description.
    const QString cleaned = CleanSearchText(Cut(shortDescription));
    return DecorateHead(html, name, cleaned, cleaned);
}

QString TdmSiteProducer::DecorateSiteHead(const QString& html) const
{
    QString keywords = Cut(m_merchant->KeywordsMetaTags());
    // CR LF is replaced first so it gives one comma and not two. For example, "tea\r\ncups\nmugs"
    // gives "tea,cups,mugs".
    keywords.replace(QStringLiteral("\r\n"), QStringLiteral(",")).replace(u'\r', u',').replace(u'\n', u',');
    return DecorateHead(html, m_merchant->Name(), keywords, WithoutMarkup(Cut(m_merchant->BriefDescription())).simplified());
}

void TdmSiteProducer::UseRememberedChoices()
{
    const TSiteGenSettings remembered(m_settings);
    // The cart kind is remembered for each merchant ID. The setting stores whether the bar uses
    // pictures, so text mode is its opposite, and the page count defaults to 10.
    cartKind = remembered.LastCart(m_merchant->ID());
    navAsText = !remembered.NavAsImage();
    productsPerPage = remembered.PageCount(10);
}

namespace {

bool IsPicture(const QString& name)
{
    // Decided by extension alone, in any letter case.
    for (const char* extension : {".jpg", ".jpeg", ".gif", ".png", ".bmp", ".webp", ".jpe"})
        if (name.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString TdmSiteProducer::PictureSizeAttributes(const QString& name) const
{
    // Sizes are cached by output name. A picture found nowhere is cached as an invalid size and
    // gives no attributes on later calls either, until WriteToOutput records a size for it.
    auto it = m_pictureSizes.constFind(name);
    if (it == m_pictureSizes.cend()) {
        // A picture the build copied on its own (the theme's pictures), else
        // one the site had before this build.
        QString file = output ? output->SourceOf(name) : QString();
        if (file.isEmpty() && (output || !outputFolder.isEmpty()))
            file = (output ? output->Folder() : TPaths::WithTrailingSlash(outputFolder)) + name;
        it = m_pictureSizes.insert(name, file.isEmpty() ? QSize() : TPictureSize::Of(file));
    }
    // A valid size of 88 by 31 gives ' width="88" height="31"'.
    const QString attributes =
        it->isValid() ? QStringLiteral(" width=\"%1\" height=\"%2\"").arg(it->width()).arg(it->height()) : QString();
    // Pages made ahead on another thread are played into the build only when
    // every size they show is the one the build itself gives at that point.
    if (output && output->Capturing())
        output->NoteSize(name, attributes);
    return attributes;
}

void TdmSiteProducer::TakeBuildState(const TdmSiteProducer& from)
{
    // Copies the build state, the loaded templates and style tables, and the picture sizes. It
    // does not copy the store, merchant, tags, catalogue, output, picture sources, page lists or
    // navigation bars.
    firstPage = from.firstPage;
    pageBodyAttributes = from.pageBodyAttributes;
    pageHead = from.pageHead;
    pageNumber = from.pageNumber;
    currentCategoryID = from.currentCategoryID;
    currentPageID = from.currentPageID;
    navHighlight = from.navHighlight;
    currentPageTitle = from.currentPageTitle;
    navAsText = from.navAsText;
    productsPerPage = from.productsPerPage;
    outputFolder = from.outputFolder;
    mode = from.mode;
    cartKind = from.cartKind;
    commonFilesFolder = from.commonFilesFolder;
    programFolder = from.programFolder;
    m_layout = from.m_layout;
    m_pictureSizes = from.m_pictureSizes;
    m_productTemplate = from.m_productTemplate;
    m_detailedStyle = from.m_detailedStyle;
    m_briefStyle = from.m_briefStyle;
    m_layoutBriefStyle = from.m_layoutBriefStyle;
    m_briefStyleFile = from.m_briefStyleFile;
    m_filesTable = from.m_filesTable;
    m_fieldsTable = from.m_fieldsTable;
    m_categoryTemplate = from.m_categoryTemplate;
    m_contentTemplate = from.m_contentTemplate;
}

QString TdmSiteProducer::PictureSource(const QString& stored) const
{
    // Kept only while a build runs (it forgets them as it starts): a preview
    // looks every time, so that a picture put in place shows at once.
    const auto known = m_pictureSources.constFind(stored);
    // The cache is both read and filled only while `output` is set.
    if (output && known != m_pictureSources.cend())
        return *known;
    const QString path = TPaths::FromWindows(stored);
    QString source;
    // Almost every stored picture is a plain name under the store's folder,
    // spelt as on disk: one look settles it.
    if (IsPlainRelative(path)) {
        const QString exact = StoreFolder() + path;
        struct stat status{};
        // One stat call settles the common case without building QFileInfo objects, and it takes
        // only a regular file.
        if (::stat(QFile::encodeName(exact).constData(), &status) == 0 && S_ISREG(status.st_mode))
            source = exact;
    }
    if (source.isEmpty()) {
        // Otherwise an absolute path is taken as it stands and a relative one is resolved under
        // the store's folder. FindStoreImage is the last resort, and its result is cached even
        // when it is empty.
        source = QFileInfo(path).isAbsolute() ? path : TPaths::Resolve(StoreFolder(), path);
        if (source.isEmpty() || !QFileInfo(source).isFile())
            source = TPageText::FindStoreImage(stored, StoreFolder());
    }
    if (output)
        m_pictureSources.insert(stored, source);
    return source;
}

void TdmSiteProducer::CopyToOutput(const QString& source, const QString& name, const std::optional<QSize>& known) const
{
    std::optional<QSize> size;
    if (IsPicture(name)) {
        auto it = m_pictureSizes.constFind(name);
        if (it == m_pictureSizes.cend())
            it = m_pictureSizes.insert(name, known ? *known : TPictureSize::Of(source));
        size = *it;
    }
    if (output) {
        output->Copy(source, name, size);
        return;
    }
    // With neither an output nor an output folder, nothing is copied. The file's date is kept, and
    // the copy is not flushed to disk.
    if (!outputFolder.isEmpty())
        TFileWriter::CopyKeepingDate(source, TPaths::WithTrailingSlash(outputFolder) + name, nullptr, TFileWriter::Flush::No);
}

void TdmSiteProducer::WriteToOutput(const QString& name, const QByteArray& bytes) const
{
    // The size is measured from the written bytes and replaces any size recorded earlier under
    // that name.
    if (IsPicture(name))
        m_pictureSizes.insert(name, TPictureSize::OfBytes(bytes));
    if (output)
        output->Write(name, bytes);
    else if (!outputFolder.isEmpty())
        TFileWriter::WriteIfChanged(TPaths::WithTrailingSlash(outputFolder) + name, bytes, TFileWriter::Flush::No);
}

QString TdmSiteProducer::LogoUrl() const
{
    const QString location = MerchantText("MerchantLogoLocation");
    QString url = TPageText::GetURLforFile(location);
    // Outside a build, or without an output folder, the address is returned without copying
    // anything.
    if (url.isEmpty() || mode != TProducerMode::Build || outputFolder.isEmpty())
        return url;
    // A stored logo is an absolute path, or a name under the store's HTML/images.
    const QString path = TPaths::FromWindows(location);
    const QString source = QFileInfo(path).isAbsolute() ? path : TPaths::Resolve(StoreFolder() + QStringLiteral("HTML/images"), path);
    if (output)
        url = output->NameFor(source, url);
    if (output && output->Has(url))
        return url;
    // A bitmap is linked as GIF, so it is written as one; a logo that
    // cannot be copied leaves the page naming it, and the build reports it.
    if (location.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)) {
        const QImage image(source);
        if (!image.isNull())
            WriteToOutput(url, TGifWriter::Encode(image));
        else if (output)
            output->RecordFailure(QStringLiteral("%1: the logo %2 cannot be read").arg(url, QDir::toNativeSeparators(source)));
    } else {
        CopyToOutput(source, url);
    }
    return url;
}

QString TdmSiteProducer::MerchantLogo() const
{
    const QString url = LogoUrl();
    if (url.isEmpty())
        return QString();
    // The border follows the layout's merchant border setting. The size attributes come from what
    // the copy in LogoUrl recorded.
    const QString border = m_layout && m_layout->borderMerchant ? QStringLiteral("border=1") : QStringLiteral("border=0");
    return QStringLiteral("<img src=\"%1\" ALT=\"%2\"%3 %4>").arg(HtmlText(url), HtmlText(m_merchant->Name()), PictureSizeAttributes(url), border);
}

QString TdmSiteProducer::PageContent()
{
    const QVariant found = m_store->Scalar(QStringLiteral("SELECT PageID FROM AdditionalPages WHERE PageID = ?1"), {currentPageID});
    // A page ID that is no longer in the store gives the localised message text in place of
    // content.
    if (!found.isValid() || found.isNull())
        return HtmlText(LangStr(1444));
    const QString file = StoreFolder() + QStringLiteral("HTML/Page%1.htm").arg(currentPageID);
    const TPageFile page = TPageFile::Read(file, m_merchant->LanguageID());
    // Pictures become "images/<name>", and each one is copied into the site's images through
    // CopyToOutput. The localised text is written back to the page's own file in the store.
    const QString localised = TPageText::LocaliseImageReferences(
        page.text, QStringLiteral("images/"), StoreFolder() + QStringLiteral("HTML/"),
        outputFolder.isEmpty() ? QString() : TPaths::WithTrailingSlash(outputFolder) + QStringLiteral("images/"),
        [this](const QString& source, const QString& name) { CopyToOutput(source, QStringLiteral("images/") + name); });
    page.WriteBack(file, localised);
    // The page is published in UTF-8, whatever its file was written in.
    pageHead = TPageFile::WithoutCharsetDeclarations(TPageText::ExtractHeadContent(localised));
    // These are set as side effects. DecorateHead reads pageBodyAttributes, so it must run after
    // the tags, this one included, have been expanded.
    pageBodyAttributes = TPageText::extractBODYTag(localised);
    return TPageText::extractHTMLContentOnly(localised);
}

void TdmSiteProducer::RegisterSiteTags()
{
    // Each name is registered in any letter case, and several names may share one answer. Answers
    // are computed when a tag is expanded, from the producer's state at that moment.
    auto add = [this](std::initializer_list<const char*> names, std::function<QString()> answer) {
        for (const char* name : names)
            m_siteTags.Add(QString::fromLatin1(name), TTagCase::Insensitive, [answer](const TTag&) { return answer(); });
    };
    add({"SearchCode"}, [] { return QStringLiteral("<script LANGUAGE=\"javascript\" SRC=\"search.js\"></script>"); });
    add({"SearchForm"}, [this] {
        return QStringLiteral("<FORM NAME=\"database\"><INPUT TYPE=\"hidden\" NAME=\"list\" VALUE='") + HtmlText(searchList)
            + QStringLiteral("'></FORM>");
    });
    add({"CartScript"}, [this] { return CartPageScript(); });
    add({"HeaderScript"}, [this] {
        return cartKind == TCartKind::Standard ? QStringLiteral("<SCRIPT language=JAVASCRIPT   SRC=\"addproduct.js\"></SCRIPT>")
                                               : QString();
    });
    add({"Form"}, [this] {
        return cartKind == TCartKind::Standard
            ? QStringLiteral("<form method=\"GET\" action=\"viewcart.htm\" name=\"form_1\" onSubmit=\"return addProductToCart(this)\">")
            : QStringLiteral("<form method=\"POST\" action=\"viewcart.asp\">");
    });
    add({"MerchantName", "BusinessName", "WebSiteName", "WWWTitle"}, [this] { return HtmlText(m_merchant->Name()); });
    add({"MerchantID"}, [this] { return QString::number(m_merchant->ID()); });
    // The store keeps no business type; the tag gives nothing.
    add({"BusinessType"}, [] { return QString(); });
    // The banner program's snippet is HTML the merchant pasted, as the counter's is.
    add({"BannerText"}, [this] { return MerchantText("BannerText"); });
    add({"BusinessAddress"}, [this] { return HtmlText(m_merchant->Address()); });
    add({"BusinessPhoneNumber"}, [this] { return HtmlText(m_merchant->Phone()); });
    add({"BusinessEmailAddress", "MerchantEmail"}, [this] { return HtmlText(m_merchant->EmailAddress()); });
    // The merchant's descriptions are HTML the merchant wrote.
    add({"BusinessBriefDescription"}, [this] { return TPageText::extractHTMLContentOnly(m_merchant->BriefDescription()); });
    add({"BusinessCompanyDescription"}, [this] { return TPageText::extractHTMLContentOnly(m_merchant->Description()); });
    add({"BusinessDisclaimer"}, [this] { return TPageText::extractHTMLContentOnly(m_merchant->Disclaimer()); });
    // The logo's address, and the logo with it: a page never names a logo the site lacks.
    add({"WebSiteLogo"}, [this] { return HtmlText(LogoUrl()); });
    add({"LogoLocation"}, [this] {
        const QString location = MerchantText("MerchantLogoLocation");
        // In a build, WebSiteLogo and MerchantLogo give the copied logo, so this tag gives nothing
        // there. Elsewhere it names the stored location as it stands.
        if (mode == TProducerMode::Build || location.isEmpty())
            return QString();
        return QStringLiteral("<IMG SRC = \"") + HtmlText(location) + QStringLiteral("\">");
    });
    add({"MerchantLogo"}, [this] { return MerchantLogo(); });
    // The merchant's counter snippet is shown only on the page marked as first.
    add({"Counter"}, [this] { return firstPage ? MerchantText("CounterText") : QString(); });
    add({"ThemeName"}, [this] { return HtmlText(m_theme.name); });
    add({"ThemeAuthor"}, [this] { return HtmlText(m_theme.author); });
    add({"PageContent"}, [this] { return PageContent(); });
    // Turns a colour member of the layout into a tag answer, which is empty without a layout.
    auto colour = [this](QString TThemeLayout::*member) {
        return [this, member] { return m_layout ? ColourForPage(m_layout->*member) : QString(); };
    };
    add({"LinksColor"}, colour(&TThemeLayout::linkColour));
    add({"VisitedLinksColor"}, colour(&TThemeLayout::visitedLinkColour));
    add({"ActiveLinksColor"}, colour(&TThemeLayout::activeLinkColour));
    add({"BackGround"}, colour(&TThemeLayout::pageBackgroundColour));
    add({"OptionalColor1"}, colour(&TThemeLayout::optionalColour1));
    // There is no third colour: the third tag gives the second.
    add({"OptionalColor2", "OptionalColor3"}, colour(&TThemeLayout::optionalColour2));
    add({"SelectedFont"}, [this] {
        if (!m_layout)
            return QString();
        return QStringLiteral("<font face=\"%1\" size=%2>").arg(HtmlText(m_layout->fontName)).arg(m_layout->fontSize);
    });
    // Both follow the small pictures' setting.
    add({"SmallImagesBorder", "LargeImagesBorder"}, [this] {
        return m_layout && m_layout->borderSmallImages ? QStringLiteral("border=1") : QStringLiteral("border=0");
    });
    add({"VerticalNavBar"}, [this] { return BuildNavigationBar(true); });
    add({"HorizontalNavBar"}, [this] { return BuildNavigationBar(false); });
    // The line takes the colour of the text around it: a grey of its own
    // would be unreadable on a dark footer or a pale one.
    add({"GenByLink"}, [] {
        // Both the link address and the line's text are language strings, escaped for HTML.
        return QStringLiteral("<p><a href=\"") + HtmlText(LangStr(902))
            + QStringLiteral("\" target=\"_blank\"><img src=\"images/genby.jpg\" alt=\"Quorvis\" width=\"71\" height=\"24\" border=\"0\"></a><br>"
                             "<font size=\"1\"><em>")
            + HtmlText(LangStr(904)) + QStringLiteral("</em></font></p>");
    });
    add({"BackBtn"}, [] { return QStringLiteral("images/back.gif"); });
    add({"RecalculateBtn"}, [] { return QStringLiteral("images/recalculate.gif"); });
    add({"HomeBtn"}, [] { return QStringLiteral("images/home.gif"); });
    add({"CheckoutBtn"}, [] { return QStringLiteral("images/checkout.gif"); });
}

namespace {

// The cart texts are part of the program, not of a theme.
QString BuiltInText(const QString& name)
{
    // Read from the program's resources, not from disk, so a theme cannot replace them.
    QFile f(QStringLiteral(":/sitegen/cart/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw EQuorvisError(QStringLiteral("The program lacks its cart text %1.").arg(name));
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString TdmSiteProducer::CartScriptTemplate(TCartKind kind)
{
    // Each template is read once, on the first call, and kept for the life of the process. Both
    // are read even when only one kind is asked for.
    static const QString standard = BuiltInText(QStringLiteral("viewcart.htm"));
    static const QString asp = BuiltInText(QStringLiteral("viewcart.asp"));
    return kind == TCartKind::Asp ? asp : standard;
}

QString TdmSiteProducer::ProductHeaderScriptTemplate()
{
    static const QString script = BuiltInText(QStringLiteral("addproduct.js"));
    return script;
}

QString TdmSiteProducer::CartPageScript() const
{
    return ProduceCart(CartScriptTemplate(cartKind));
}

QString TdmSiteProducer::ProductHeaderScript() const
{
    return ProduceCart(ProductHeaderScriptTemplate());
}

void TdmSiteProducer::RegisterCartTags()
{
    // Unlike site tags, cart tags match only in their exact letter case.
    auto add = [this](const char* name, std::function<QString()> answer) {
        m_cartTags.Add(QString::fromLatin1(name), TTagCase::Sensitive, [answer](const TTag&) { return answer(); });
    };
    // Each cart colour comes with its own default, passed to ColourForPage with the merchant's
    // colour.
    add("TitleColor", [this] { return ColourForPage(m_merchant->TitleColor(), QStringLiteral("#000080")); });
    add("TitleFontColor", [this] { return ColourForPage(m_merchant->TitleFontColor(), QStringLiteral("#ffffff")); });
    add("CellColor", [this] { return ColourForPage(m_merchant->CellColor(), QStringLiteral("#c0c0c0")); });
    add("CellFontColor", [this] { return ColourForPage(m_merchant->CellFontCOlor(), QStringLiteral("#000000")); });
    // Written into a script string by the cart page.
    add("ShoppingCartText", [this] { return ScriptText(m_merchant->CartTitleText()); });
    add("MerchantID", [this] { return QString::number(m_merchant->ID()); });
    add("ProVersion", [] { return QStringLiteral("aotAdz278"); });
    // The sizes of the cart's own pictures, as attributes of a page's <img>.
    add("BackBtnSize", [this] { return PictureSizeAttributes(QStringLiteral("images/back.gif")); });
    add("HomeBtnSize", [this] { return PictureSizeAttributes(QStringLiteral("images/home.gif")); });
    add("RecalculateBtnSize", [this] { return PictureSizeAttributes(QStringLiteral("images/recalculate.gif")); });
    // The same for the script that lays them out.
    add("CartPictureSizes", [this] {
        QStringList sizes;
        for (const char* picture : {"images/back.gif", "images/home.gif", "images/recalculate.gif", "images/checkout.gif"}) {
            // Takes the two numbers out of the size attributes. A picture without a known size is
            // left out, so with only a 60 by 20 back.gif the result is {"images/back.gif":
            // [60,20]}.
            static const QRegularExpression number(QStringLiteral("\\d+"));
            QStringList wh;
            for (const QRegularExpressionMatch& m : number.globalMatch(PictureSizeAttributes(QLatin1String(picture))))
                wh.append(m.captured());
            if (wh.size() == 2)
                sizes.append(QStringLiteral("\"%1\": [%2]").arg(QLatin1String(picture), wh.join(u',')));
        }
        return u'{' + sizes.join(QStringLiteral(", ")) + u'}';
    });
    add("ActionURL", [this] {
        // A host name with an optional port: nothing else may reach the
        // page's form address or the cart script.
        static const QRegularExpression notHost(QStringLiteral("[^A-Za-z0-9.:\\[\\]-]"));
        QString host = m_settings.Read(QStringLiteral("Settings"), QStringLiteral("servername")).trimmed();
        // Every character other than letters, digits, ".", ":", "[", "]" and "-" is removed. For
        // example, " shop:8443/x " gives "shop:8443x".
        host.remove(notHost);
        return QStringLiteral("https://") + host + QStringLiteral("/Vadurizavozud/GetOrderInfoFwd.asp");
    });
    add("Country", [this] { return ScriptText(m_merchant->CountryName()); });
    add("AcceptInternational", [this] { return TrueFalse(m_merchant->AcceptInternationalOrders()); });
    add("ShowExTax", [this] { return TrueFalse(m_merchant->ShowPriceExTax()); });
    add("ShowIncTax", [this] { return TrueFalse(m_merchant->ShowPriceIncTax()); });
    add("ShowTaxAmount", [this] { return TrueFalse(m_merchant->ShowTaxAmount()); });
    add("ShowTaxPercent", [this] { return TrueFalse(m_merchant->ShowTaxPercent()); });
    add("CurrencySymbol", [] { return ScriptText(CurrencySymbol()); });
}

QString TdmSiteProducer::ReadTemplate(const QString& file, bool* found)
{
    QFile f(file);
    const bool open = f.open(QIODevice::ReadOnly);
    // `found` tells a missing file from an empty one, since both give an empty text.
    if (found)
        *found = open;
    if (!open)
        return QString();
    const QByteArray bytes = f.readAll();
    static const QRegularExpression utf8(QStringLiteral("charset\\s*=\\s*[\"']?utf-?8"), QRegularExpression::CaseInsensitiveOption);
    // A byte order mark means UTF-8, and it is removed.
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes.mid(3));
    // Otherwise a declaration such as charset="utf-8" or charset=utf8 in the first 4096 bytes
    // means UTF-8. Any other file is read as windows-1252, or as Latin-1 when that decoder is
    // unavailable.
    if (utf8.match(QString::fromLatin1(bytes.left(4096))).hasMatch())
        return QString::fromUtf8(bytes);
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QString TdmSiteProducer::FinishPage(const QString& html)
{
    // Empty headings are removed before the character set is declared.
    return DeclareUtf8(TPageText::WithoutEmptyHeadings(html));
}

QString TdmSiteProducer::DeclareUtf8(const QString& html)
{
    // Read by hand rather than with a pattern: this runs over every page of a
    // large shop. The first <meta> that names a character set is made to name
    // UTF-8; a page that names none gets a declaration at the top of its head.
    const QStringView page(html);
    for (qsizetype at = FindNoCase(html, u"<meta"); at >= 0; at = FindNoCase(html, u"<meta", at + 1)) {
        const qsizetype end = html.indexOf(u'>', at);
        if (end < 0)
            break;
        const QStringView tag = page.mid(at, end - at + 1);
        for (qsizetype c = tag.indexOf(u"charset", 0, Qt::CaseInsensitive); c >= 0;
             c = tag.indexOf(u"charset", c + 1, Qt::CaseInsensitive)) {
            // For each "charset" in the tag, blanks around "=" and an opening quote are skipped. A
            // "charset" with no "=" after it is passed over for the next one in the same tag.
            qsizetype i = c + 7;
            while (i < tag.size() && tag[i].isSpace())
                ++i;
            if (i >= tag.size() || tag[i] != u'=')
                continue;
            ++i;
            while (i < tag.size() && tag[i].isSpace())
                ++i;
            if (i < tag.size() && (tag[i] == u'"' || tag[i] == u'\''))
                ++i;
            const qsizetype start = i;
            while (i < tag.size() && ((tag[i].isLetterOrNumber() && tag[i].unicode() < 0x80) || tag[i] == u'_' || tag[i] == u'-'))
                ++i;
            if (i == start)
                continue;
            // Only the first meta tag with a character set value decides. If it already names
            // UTF-8, in any case, the page is returned unchanged.
            if (tag.mid(start, i - start).compare(u"utf-8", Qt::CaseInsensitive) == 0)
                return html;
            QString out = html;
            // The whole tag is replaced. For example, '<meta http-equiv="Content-Type"
            // content="text/html; charset=windows-1252">' becomes '<meta charset="utf-8">'.
            out.replace(at, end - at + 1, QStringLiteral("<meta charset=\"utf-8\">"));
            return out;
        }
    }
    // "<head" itself, not "<header".
    for (qsizetype at = FindNoCase(html, u"<head"); at >= 0; at = FindNoCase(html, u"<head", at + 1)) {
        const QChar next = at + 5 < html.size() ? html[at + 5] : QChar();
        // The character after "<head" must be ">" or a blank, which rules out "<header" and
        // "<headline".
        if (next != u'>' && !next.isSpace())
            continue;
        const qsizetype end = html.indexOf(u'>', at);
        if (end < 0)
            return html;
        QString out = html;
        out.insert(end + 1, QStringLiteral("<meta charset=\"utf-8\">"));
        return out;
    }
    // A page with neither a declaration nor a head is left as it is.
    return html;
}

void TdmSiteProducer::EnsureWorkingCopy(const QString& name) const
{
    // The working copy is made in the layout's folder if it is missing. The path it returns is not
    // needed here.
    if (m_layout)
        TThemeEditing::WorkingCopyIn(m_layout->directory, name);
}

QString TdmSiteProducer::TemplateFile(const QString& name) const
{
    if (!m_layout)
        return QString();
    // The working copy comes first, and it is made now if missing. The template itself is used
    // only when no copy exists or can be made, and the result is empty when neither is a file.
    const QString copy = TThemeEditing::WorkingCopyIn(m_layout->directory, name);
    if (!copy.isEmpty())
        return copy;
    const QString file = TPaths::Resolve(m_layout->directory, name);
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

QString TdmSiteProducer::SinglePageFile(const QString& name) const
{
    // The working copy is made in the layout's folder, but the page is then looked for in the
    // theme's singlepage folder. A working copy there, made if missing, comes before the template
    // itself.
    EnsureWorkingCopy(name);
    const QString folder = m_theme.File(QStringLiteral("singlepage"));
    const QString copy = folder.isEmpty() ? QString() : TThemeEditing::WorkingCopyIn(folder, name);
    if (!copy.isEmpty())
        return copy;
    const QString file = m_theme.File(QStringLiteral("singlepage/") + name);
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

void TdmSiteProducer::RequireTemplates() const
{
    auto missing = [this](const QString& name) {
        return EThemeError(QStringLiteral("The theme \"%1\" has no page template %2, so the site was not built. "
                                          "Choose another theme, or put the template back into the theme's folder %3.")
                               .arg(m_theme.name, name, QDir::toNativeSeparators(m_layout ? m_layout->directory : m_theme.Folder())));
    };
    // Checking has the side effect of making the working copies. Only the first missing template
    // is reported.
    for (const char* name : {"content.htm", "categorypage.htm", "productpage.htm"})
        if (TemplateFile(QLatin1String(name)).isEmpty())
            throw missing(QLatin1String(name));
    // The cart page is always needed, and the search page only when the merchant creates one.
    QStringList single{QStringLiteral("Viewcart.htm")};
    if (m_merchant->Field(QStringLiteral("CreateSearch")).AsBoolean())
        single.append(QStringLiteral("Search.htm"));
    for (const QString& name : single)
        if (SinglePageFile(name).isEmpty())
            throw missing(name);
}

void TdmSiteProducer::PrepareTemplates()
{
    // Caches are cleared first, so page lists, bars and catalogue data from an earlier run are not
    // reused with the new templates.
    ClearCaches();
    if (!m_layout)
        return;
    const QString d = m_layout->directory;
    // A template: its working copy, unescaped, or the theme's own when the
    // copy could not be made.
    auto page = [&](const QString& name) {
        const QString file = TemplateFile(name);
        if (file.isEmpty())
            return QString();
        TPageText::UnescapeTemplate(file);
        return TPageText::UnescapeTemplateText(ReadTemplate(file));
    };
    auto style = [&](const QString& chosen, const QString& defaultName, const QString& fallback, const QString& styles,
                     QString* path) {
        QString file;
        // A blank choice or "Default" in any case means the layout's own table. Any other name is
        // the layout's "<name>.tbl", copied from the program's style folder when missing. For
        // example, a detailed style "Classic" is copied from Styles/Detailed/Classic.tbl.
        if (!chosen.trimmed().isEmpty() && chosen.compare(QStringLiteral("Default"), Qt::CaseInsensitive) != 0) {
            // A named style the layout folder lacks is taken from the program's
            // styles, as the theme editor does when the merchant picks one.
            file = TPaths::Resolve(d, chosen + QStringLiteral(".tbl"));
            const QString named = TPaths::Resolve(programFolder + styles, chosen + QStringLiteral(".tbl"));
            if (!file.isEmpty() && !QFileInfo::exists(file) && !named.isEmpty() && QFileInfo(named).isFile())
                QFile::copy(named, file);
        } else {
            file = TPaths::Resolve(d, defaultName);
            const QString common = TPaths::Resolve(commonFilesFolder, fallback);
            // The default table is copied from the common files when missing. The result of the
            // copy is not checked: a table that still cannot be read gives an empty text below.
            if (!file.isEmpty() && !QFileInfo::exists(file) && !common.isEmpty())
                QFile::copy(common, file);
        }
        if (path)
            *path = file;
        TPageText::UnescapeTemplate(file);
        TPageText::EnsureHiddenFieldsTag(file);
        bool found = false;
        const QString text = ReadTemplate(file, &found);
        return found ? TPageText::EnsureHiddenFieldsTagText(TPageText::UnescapeTemplateText(text)) : QString();
    };
    m_productTemplate = page(QStringLiteral("productpage.htm"));
    m_detailedStyle = style(m_layout->detailedStyle, QStringLiteral("DetailedStyle.tbl"), QStringLiteral("prods.tbl"),
                           QStringLiteral("Styles/Detailed"), nullptr);
    // Only the brief table's path is kept, in m_briefStyleFile.
    m_briefStyle = style(m_layout->briefStyle, QStringLiteral("BriefStyle.tbl"), QStringLiteral("prodslong.tbl"),
                         QStringLiteral("Styles/Brief"), &m_briefStyleFile);
    m_layoutBriefStyle = m_briefStyle;
    // The files and fields tables always come from the program's common files, never from the
    // theme.
    m_filesTable = TPageText::UnescapeTemplateText(ReadTemplate(TPaths::Resolve(commonFilesFolder, QStringLiteral("files.tbl"))));
    m_fieldsTable = TPageText::UnescapeTemplateText(ReadTemplate(TPaths::Resolve(commonFilesFolder, QStringLiteral("fields.tbl"))));
    m_categoryTemplate = page(QStringLiteral("categorypage.htm"));
    m_contentTemplate = page(QStringLiteral("content.htm"));
}

bool TdmSiteProducer::RenderTemplateFile(const QString& templateFile, const QString& output) const
{
    // The order is: decode, unescape, fill the slots, expand the tags, decorate the head, then
    // declare UTF-8. The head decoration depends on the tags having set pageBodyAttributes. The
    // page is written as UTF-8, and only when its bytes changed.
    const QString text = TCatalogueTags::ExpandAllSlots(TPageText::UnescapeTemplateText(ReadTemplate(templateFile)));
    const QString page = FinishPage(DecorateSiteHead(Produce(text)));
    return TFileWriter::WriteIfChanged(output, page.toUtf8());
}
