/*
 * Manages the list of websites kept in the common database's Websites table, and the folders on
 * disk that hold each website's store. Folders are compared in a normalised form: converted from
 * Windows form, cleaned and ending in "/", with canonical paths as a fallback. Creating a website
 * makes a numbered folder under the program's WebSites folder, extracts the template archive into
 * it and inserts a row. The folder is removed again if any later step throws. Deleting closes the
 * website when it is open and removes its folder only when that folder lies inside WebSites and
 * holds a store file. Opening records the last website id and shows merchant errors as messages
 * instead of failing.
 */
#include "TWebsites.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TCommonDatabase.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TPaths.h"
#include "TPluginColours.h"
#include "TProgramFolders.h"
#include "TScrooge.h"
#include "TShellState.h"
#include "TZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString WebsitesTable = QStringLiteral("Websites");
const QString SettingsKey = QStringLiteral("Settings");
// The name under the Settings key that holds, as text, the id of the website last opened.
const QString LastWebIDName = QStringLiteral("LastWebID");
// The settings key whose value names are folders of the startup list, read by TakeOverStartupList.
const QString StartupListKey = QStringLiteral("StartupList");

// The folder without its trailing "/", as file functions want it.
QString WithoutSlash(const QString& folder)
{
    // A lone "/" is kept, so the root stays a path, e.g. "a/b//" becomes "a/b".
    QString f = folder;
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}

// A path on disk at all, a dangling link included.
bool OnDisk(const QString& path)
{
    // exists follows links, so a link whose target is missing counts only through isSymLink.
    // NewWebsiteFolder therefore never reuses a name held by such a link.
    const QFileInfo info(WithoutSlash(path));
    return info.exists() || info.isSymLink();
}

// The column order must match the SELECT lists in List and Find: id, name, description, path.
TWebsite RowOf(TStatement& statement)
{
    TWebsite w;
    w.id = statement.Int64(0);
    w.name = statement.Value(1).toString();
    w.description = statement.Value(2).toString();
    w.path = statement.Value(3).toString();
    return w;
}

const QString& PreviewTemplate()
{
    // PreviewHtml replaces each <#Name> placeholder. The rest of the page is emitted as written,
    // CRLF line ends included.
    static const QString text = QStringLiteral(
        "<HTML>\r\n"
        "<body bgcolor = \"#E8E9FD\">\r\n"
        "<font face=\"verdana\" size=\"1\"><u>Merchant Details</u>:</font>\r\n"
        "<font face=\"verdana\" size = 2><br><br>\r\n"
        "<center>\r\n"
        "<b><#BusinessName></b>\r\n"
        "<br>\r\n"
        "</center>\r\n"
        "<P align=\"left\">\r\n"
        "<#BusinessDesc>\r\n"
        "</P>\r\n"
        "</font>\r\n"
        "<br>\r\n"
        "<font face=\"verdana\" size=\"1\"><b>Database Path :&nbsp</b><#Path></font>\r\n"
        "</body>\r\n"
        "</HTML>\r\n");
    return text;
}

// Text as the content of an element: the merchant's own words, never markup.
// Line breaks of a description stay line breaks.
QString HtmlText(const QString& text)
{
    // Escaping comes first so that the <br> tags added afterwards stay markup. CRLF and lone CR
    // become LF, and each LF then gets a <br>, e.g. "a\r\nb" becomes "a<br>\nb".
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(u'\r', u'\n');
    escaped.replace(QStringLiteral("\n"), QStringLiteral("<br>\n"));
    return escaped;
}

} // namespace

TWebsites::TWebsites() = default;

TWebsites::TWebsites(TDatabase& common)
    : m_common(&common)
{
}

// A database passed to the constructor takes precedence. Otherwise the application's database is
// used, and its absence is an error.
TDatabase& TWebsites::Common() const
{
    if (m_common)
        return *m_common;
    TDatabase* common = TApp::Instance().CommonDatabase();
    if (!common)
        throw EQuorvisError(LangStr(5120));
    return *common;
}

// ---- folders

QString TWebsites::NormaliseFolder(const QString& folder)
{
    // An empty folder stays empty, which callers treat as no folder. Otherwise the path goes
    // through TPaths::FromWindows, is cleaned of "." and ".." parts and doubled slashes, and is
    // given a trailing slash, e.g. "/a/b/../c" becomes "/a/c/".
    if (folder.isEmpty())
        return QString();
    return TPaths::WithTrailingSlash(QDir::cleanPath(TPaths::FromWindows(folder)));
}

// Empty folders never match, not even each other. Equal normalised text matches at once. Otherwise
// both paths are resolved with canonicalFilePath, which is empty for a path that does not exist,
// so two missing folders written differently never match.
bool TWebsites::SameFolder(const QString& a, const QString& b)
{
    const QString na = NormaliseFolder(a);
    const QString nb = NormaliseFolder(b);
    if (na.isEmpty() || nb.isEmpty())
        return false;
    if (na == nb)
        return true;
    const QString ca = QFileInfo(WithoutSlash(na)).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(WithoutSlash(nb)).canonicalFilePath();
}

QString TWebsites::WebsitesFolder()
{
    return TProgramFolders::ProgramFolder() + QStringLiteral("WebSites/");
}

QString TWebsites::NewWebsiteFolder(const QStringList& taken)
{
    const QString root = WebsitesFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(root))
        throw EQuorvisError(LangStr(5121).arg(QDir::toNativeSeparators(root)));
    // Any "/" is taken out of the language text so that the name cannot add a path level. Blank
    // text falls back to "Website".
    QString base = LangStr(1454);
    base.remove(u'/');
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Website");

    // Tries base1, base2 and so on, and returns the first name that is free on disk, not used by
    // any listed website, and created by this call. E.g. with Website1 on disk and Website2 in
    // taken, Website3 is made and returned with a trailing "/".
    for (int n = 1;; ++n) {
        const QString candidate = root + base + QString::number(n);
        if (OnDisk(candidate))
            continue;
        if (std::any_of(taken.begin(), taken.end(), [&](const QString& t) { return SameFolder(t, candidate); }))
            continue;
        // mkdir, not mkpath: it fails when another program took the name first.
        if (QDir().mkdir(candidate))
            return candidate + u'/';
        // When mkdir fails and nothing has taken the name, the failure is no lost race, so it is
        // reported rather than passed on to the next number.
        if (!OnDisk(candidate))
            throw EQuorvisError(LangStr(5121).arg(QDir::toNativeSeparators(candidate)));
    }
}

QString TWebsites::SampleStoreFolder()
{
    return TProgramFolders::ProgramFolder() + QStringLiteral("Samples/Flowers Tolvane/");
}

bool TWebsites::SampleStoreExists()
{
    return QFileInfo(SampleStoreFolder() + QLatin1StringView(StoreFileName)).isFile();
}

QString TWebsites::TemplateArchive() const
{
    // The shipped newsite.dat is used unless m_templateArchive names a different archive.
    return m_templateArchive.isEmpty() ? TProgramFolders::ShippedData() + QStringLiteral("/newsite.dat") : m_templateArchive;
}

// ---- the list

QList<TWebsite> TWebsites::List() const
{
    QList<TWebsite> list;
    // The cached statement is reset after stepping, so it can be reused by the next call.
    auto statement = Common().Cached(QStringLiteral("SELECT autId, vchBusinessName, vchBusinessDesc, vchPath FROM Websites ORDER BY autId"));
    while (statement.Step())
        list.append(RowOf(*statement));
    statement.Reset();
    return list;
}

std::optional<TWebsite> TWebsites::Find(qint64 id) const
{
    auto statement = Common().Cached(QStringLiteral("SELECT autId, vchBusinessName, vchBusinessDesc, vchPath FROM Websites WHERE autId = ?1"));
    statement.Bind(1, id);
    std::optional<TWebsite> found;
    if (statement.Step())
        found = RowOf(*statement);
    statement.Reset();
    return found;
}

// Returns 0 when no listed website uses the folder. Each listed path is compared with SameFolder,
// so a differently written path to the same folder still matches.
qint64 TWebsites::FindByFolder(const QString& folder) const
{
    for (const TWebsite& w : List())
        if (SameFolder(w.path, folder))
            return w.id;
    return 0;
}

QStringList TWebsites::Folders() const
{
    QStringList folders;
    for (const TWebsite& w : List())
        folders.append(w.path);
    return folders;
}

// Returns no value for an empty folder, a missing store file, a store without a MerchantSettings
// table, or any exception while reading. A table with no rows gives empty details.
std::optional<TWebsites::TMerchantDetails> TWebsites::ReadMerchant(const QString& folder)
{
    const QString normal = NormaliseFolder(folder);
    if (normal.isEmpty())
        return std::nullopt;
    const QString file = normal + QLatin1StringView(StoreFileName);
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    try {
        auto db = TDatabase::Open(file, TDatabase::OpenMode::OpenExisting);
        if (!db->TableExists(QStringLiteral("MerchantSettings")))
            return std::nullopt;
        TMerchantDetails details;
        TStatement statement(*db, QStringLiteral("SELECT * FROM MerchantSettings LIMIT 1"));
        if (statement.Step()) {
            // Columns are matched by name, ignoring case, so their position and any extra columns
            // do not matter.
            for (int c = 0; c < statement.ColumnCount(); ++c) {
                const QString column = statement.ColumnName(c);
                if (column.compare(QLatin1StringView("MerchantName"), Qt::CaseInsensitive) == 0)
                    details.name = statement.Value(c).toString();
                else if (column.compare(QLatin1StringView("BriefMerchantDesc"), Qt::CaseInsensitive) == 0)
                    details.description = statement.Value(c).toString();
            }
        }
        return details;
    } catch (const std::exception&) {
        // A store that cannot be read has no details to offer; the caller
        // lists the folder under a plain name and the merchant can still open
        // it, which reports the reason.
        return std::nullopt;
    }
}

// The new row's id is read straight after the insert, before TouchTable marks the table changed.
qint64 TWebsites::Insert(const QString& name, const QString& description, const QString& path)
{
    TDatabase& db = Common();
    db.Cached(QStringLiteral("INSERT INTO Websites (vchBusinessName, vchBusinessDesc, vchPath) VALUES (?1, ?2, ?3)"))
        .Execute({name, description, path});
    const qint64 id = db.LastInsertRowId();
    db.TouchTable(WebsitesTable);
    return id;
}

qint64 TWebsites::Add(const TWebsite& website)
{
    // The path is stored normalised, so later folder comparisons start from the same form.
    return Insert(website.name, website.description, NormaliseFolder(website.path));
}

// Fills an empty Websites table from the folders named under the StartupList settings key. This
// happens only when the table was created at this open, has no rows, and has no sqlite_sequence
// entry. Returns the number of websites added, 0 when the startup list is not used.
int TWebsites::TakeOverStartupList()
{
    if (!TCommonDatabase::TablesCreatedAtOpen().contains(WebsitesTable))
        return 0;
    TDatabase& db = Common();
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Websites")).toLongLong() > 0)
        return 0;
    // A table that held rows once (they were all deleted since) has had its turn.
    if (db.TableExists(QStringLiteral("sqlite_sequence"))
        && !db.Scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"), {WebsitesTable}).isNull())
        return 0;

    const QStringList folders = TApp::Instance().Settings().ValueNames(StartupListKey);
    int added = 0;
    // All the inserts share one transaction, committed after the loop.
    TTransaction transaction(db);
    for (const QString& name : folders) {
        const QString folder = NormaliseFolder(name.trimmed());
        // FindByFolder also sees rows inserted earlier in this loop, so a folder listed twice
        // under different spellings is added only once.
        if (folder.isEmpty() || FindByFolder(folder) != 0)
            continue;
        const std::optional<TMerchantDetails> merchant = ReadMerchant(folder);
        if (!merchant)
            continue;
        // A merchant with a blank name is listed under UntitledName. Folders without a readable
        // store were skipped above.
        const QString title = merchant->name.trimmed().isEmpty() ? QString::fromLatin1(UntitledName) : merchant->name;
        Insert(title, merchant->description, folder);
        ++added;
    }
    transaction.Commit();
    return added;
}

QString TWebsites::CreateFolder(TProgress& progress)
{
    // The new folder's name avoids both every listed website's folder and anything already on
    // disk.
    const QString folder = NewWebsiteFolder(Folders());
    try {
        const QString archive = TemplateArchive();
        if (!QFileInfo(archive).isFile())
            throw EQuorvisError(LangStr(5122).arg(QDir::toNativeSeparators(archive)));
        TZipArchive::Extract(archive, folder, progress);
        // A website whose store cannot be read could never be opened.
        if (!ReadMerchant(folder))
            throw EQuorvisError(LangStr(5123).arg(QDir::toNativeSeparators(archive)));
        return folder;
    } catch (...) {
        // The folder was made here a moment ago and holds nothing else.
        QDir(WithoutSlash(folder)).removeRecursively();
        throw;
    }
}

// The folder is filled first and the row inserted last. CreateFolder removes the folder when it
// fails, and a failing insert removes it here, so a failure at either stage leaves no folder made
// by this call.
qint64 TWebsites::Create(const QString& name, const QString& description, TProgress& progress)
{
    const QString folder = CreateFolder(progress);
    try {
        return Insert(name, description, folder);
    } catch (...) {
        QDir(WithoutSlash(folder)).removeRecursively();
        throw;
    }
}

// An already listed folder returns its id with the flag set to true and inserts nothing. A folder
// whose store cannot be read is an error. Otherwise a new row is inserted and returned with the
// flag set to false.
TWebsites::TAddResult TWebsites::AddExisting(const QString& folder)
{
    const QString normal = NormaliseFolder(folder);
    if (const qint64 id = FindByFolder(normal))
        return {id, true};
    const std::optional<TMerchantDetails> merchant = ReadMerchant(normal);
    if (!merchant)
        throw EQuorvisError(LangStr(1392));
    const QString title = merchant->name.trimmed().isEmpty() ? QString::fromLatin1(UntitledName) : merchant->name;
    return {Insert(title, merchant->description, normal), false};
}

QString TWebsites::DescriptionFromRtf(const QString& text)
{
    try {
        // Any std::exception from the conversion makes this return the input unchanged.
        return TScrooge().RtfToHtml(text);
    } catch (const std::exception&) {
        // Text that is no rich text is shown as it is (escaped by the preview).
        return text;
    }
}

void TWebsites::Edit(qint64 id, const QString& name, const QString& description)
{
    TDatabase& db = Common();
    db.Cached(QStringLiteral("UPDATE Websites SET vchBusinessName = ?1, vchBusinessDesc = ?2 WHERE autId = ?3")).Execute({name, description, id});
    // Edit marks the data changed with TouchData, where Insert and Delete use TouchTable.
    db.TouchData();
}

// Missing when the path is empty or absent. KeptOutside when it is not strictly inside WebSites,
// which also covers the WebSites folder itself. KeptNotAWebsite when the resolved folder has no
// store file. Otherwise Removed, even if removeRecursively left some files behind.
TWebsites::TFolderFate TWebsites::RemoveWebsiteFolder(const QString& folder)
{
    const QString path = WithoutSlash(NormaliseFolder(folder));
    if (path.isEmpty() || !OnDisk(path))
        return TFolderFate::Missing;
    // Links and ".." resolved: a link inside WebSites that points elsewhere,
    // or a path that climbs out of it, names a folder that is not ours.
    if (!TPaths::IsStrictlyInside(WebsitesFolder(), path))
        return TFolderFate::KeptOutside;
    // Removal works on the resolved folder rather than on a link to it.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (!QFileInfo(resolved + u'/' + QLatin1StringView(StoreFileName)).isFile())
        return TFolderFate::KeptNotAWebsite;
    // What cannot be removed stays; the website leaves the list regardless.
    QDir(resolved).removeRecursively();
    return TFolderFate::Removed;
}

// An unknown id returns the default result with nothing done. An open website is closed before its
// folder is touched, and the row is then deleted whatever became of the folder.
TWebsites::TDeleteResult TWebsites::Delete(qint64 id)
{
    TDeleteResult result;
    const std::optional<TWebsite> website = Find(id);
    if (!website)
        return result;
    if (IsOpenWebsite(*website)) {
        TApp::Instance().CloseDatabase();
        result.closedOpenWebsite = true;
    }
    result.folder = RemoveWebsiteFolder(website->path);
    TDatabase& db = Common();
    db.Cached(QStringLiteral("DELETE FROM Websites WHERE autId = ?1")).Execute({id});
    db.TouchTable(WebsitesTable);
    return result;
}

// ---- opening

bool TWebsites::IsOpenWebsite(const TWebsite& website)
{
    // The website is compared with the open one by folder, not by id.
    const TApp& app = TApp::Instance();
    return app.IsOpen() && SameFolder(website.path, app.CurrentWebsiteFolder());
}

// Returns false only for an unknown id or a store that OpenStoreDatabase could not open. The last
// id is saved before opening, so it is saved even when opening fails.
bool TWebsites::Open(qint64 id)
{
    const std::optional<TWebsite> website = Find(id);
    if (!website)
        return false;
    TShellState::SetSampleStore(false);
    SetLastWebID(id);
    return OpenFolder(website->path);
}

// Once the store is open the result is true. A failure while migrating plugin colours cancels the
// merchant's edit and is shown as an error message.
bool TWebsites::OpenFolder(const QString& folder)
{
    if (!OpenStoreDatabase(folder))
        return false;
    TApp& app = TApp::Instance();
    try {
        TRef<TMerchant> merchant = app.Merchant();
        try {
            MigratePluginColours(*merchant, app.Settings());
        } catch (const EQuorvisError&) {
            merchant->Cancel();
            throw;
        }
    } catch (const EQuorvisError& e) {
        TMessenger::Current().Show(TMessenger::Kind::Error, e.Message());
    }
    return true;
}

bool TWebsites::OpenSampleStore()
{
    const QString folder = SampleStoreFolder();
    if (!OpenFolder(folder))
        return false;
    // The flag is set after OpenFolder succeeds, and Open clears it, so it follows whichever of
    // the two was opened last.
    TShellState::SetSampleStore(true);
    // The logo is wherever this installation keeps the sample. The sample is
    // open even when that cannot be saved.
    try {
        // Sets the merchant's logo location to the sample folder plus "Images/logo.gif". A failure
        // cancels the edit and is shown as an error, and true is still returned.
        TRef<TMerchant> merchant = TApp::Instance().Merchant();
        try {
            merchant->BeginEdit();
            merchant->Field(QStringLiteral("MerchantLogoLocation")).SetAsString(folder + QStringLiteral("Images/logo.gif"));
            merchant->Save();
        } catch (const EQuorvisError&) {
            merchant->Cancel();
            throw;
        }
    } catch (const EQuorvisError& e) {
        TMessenger::Current().Show(TMessenger::Kind::Error, e.Message());
    }
    return true;
}

qint64 TWebsites::LastWebID()
{
    bool ok = false;
    // A missing or non-numeric setting gives 0, e.g. "12 " gives 12 after trimming and "x" gives
    // 0.
    const qint64 id = TApp::Instance().ReadSetting(SettingsKey, LastWebIDName).trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

void TWebsites::SetLastWebID(qint64 id)
{
    TApp::Instance().WriteSetting(SettingsKey, LastWebIDName, QString::number(id));
}

// ---- preview

QString TWebsites::PreviewHtml(const QString& name, const QString& description, const QString& path)
{
    // Matches <#Name ...>, where Name is letters, digits and underscores. Anything after the name,
    // up to ">", is ignored.
    static const QRegularExpression tag(QStringLiteral("<#([A-Za-z0-9_]+)[^>]*>"));
    QString html;
    const QString& page = PreviewTemplate();
    qsizetype from = 0;
    // Text between tags is copied as it is. Known names are replaced, ignoring case, by escaped
    // text, and unknown tags are dropped. E.g. "<b><#BusinessName></b>" with the name "A&B" gives
    // "<b>A&amp;B</b>".
    for (auto it = tag.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += page.mid(from, m.capturedStart() - from);
        const QString tagName = m.captured(1);
        if (tagName.compare(QLatin1StringView("BusinessName"), Qt::CaseInsensitive) == 0)
            html += HtmlText(name);
        else if (tagName.compare(QLatin1StringView("BusinessDesc"), Qt::CaseInsensitive) == 0)
            html += HtmlText(description);
        else if (tagName.compare(QLatin1StringView("Path"), Qt::CaseInsensitive) == 0)
            html += HtmlText(QDir::toNativeSeparators(path));
        // from moves past each tag, so the next copy starts after it. The text after the last tag
        // is appended below.
        from = m.capturedEnd();
    }
    html += page.mid(from);
    return html;
}

QString TWebsites::PreviewHtml(const TWebsite& website)
{
    return PreviewHtml(website.name, website.description, website.path);
}

// The sample preview has no name and no path, only a language-text description.
QString TWebsites::SamplePreviewHtml()
{
    return PreviewHtml(QString(), LangStr(1389), QString());
}
