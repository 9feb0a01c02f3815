/*
 * Imports a website saved by an earlier release into the open store. The TVyoImport constructor
 * makes the source path absolute and detects the release; Import clears earlier results, opens a
 * database transaction and lets one TVyoImportRun do the work. The run installs itself as the
 * current messenger so the readers' boxes are logged too. It dispatches on the release to read
 * that release's files, then writes the merchant, FTP site, freight, categories, products, pages,
 * taxes and the rest, each new record through SaveNew. Copied files are recorded, and replaced
 * ones moved to a backup folder, so a failed import can take them back before the log is written.
 */
#include "TVyoImport.h"

#include "EEarlierFileError.h"
#include "TAcceptedAccounts.h"
#include "TAcceptedCards.h"
#include "TAdditionalPages.h"
#include "TApp.h"
#include "TCatalogueFileReader.h"
#include "TCategories.h"
#include "TCodePage.h"
#include "TComponentFileReader.h"
#include "TCustomFields.h"
#include "TDatabase.h"
#include "TEarlierObject.h"
#include "TEarlierValueReader.h"
#include "TFTPSite.h"
#include "TFTPSites.h"
#include "TFileWriter.h"
#include "TFreightModes.h"
#include "TFreightRanges.h"
#include "TGlobalResourceManager.h"
#include "TImportValues.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TPaths.h"
#include "TPaymentMethods.h"
#include "TProductCustomFields.h"
#include "TProducts.h"
#include "TProductsFileReader.h"
#include "TSavedTableLoader.h"
#include "TScrooge.h"
#include "TTaxes.h"
#include "TVyoTolvaneTables.h"
#include "TWorkFlows.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextDocumentFragment>

#include <functional>

namespace {

// Begins both the message of the error thrown and the last line of the log of a failed import.
const QString ImportFailed = QStringLiteral("Import Failed: ");

int ProgramCodePage()
{
    // Looked up at each call from the program's current language.
    return TCodePage::ForLanguage(TGlobalResourceManager::Instance().LanguageID());
}

// A text property as one text: a block decoded in the program's code page, a
// list of lines joined with CR LF.
QString Text(const TEarlierObject& object, const QString& property)
{
    const QVariant value = object.Value(property);
    if (value.typeId() == QMetaType::QByteArray)
        return TCodePage::Decode(value.toByteArray(), ProgramCodePage());
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral("\r\n"));
    // Example: a list of "a" and "b" gives "a\r\nb"; an absent property gives an empty string.
    return value.toString();
}

// "rrggbb" of a colour stored as 0x00BBGGRR.
QString HexColour(qint64 colour)
{
    const auto part = [&](int shift) { return QStringLiteral("%1").arg((colour >> shift) & 0xFF, 2, 16, QLatin1Char('0')); };
    // Example: 0x00FF8000 gives "00" for red, "80" for green and "ff" for blue, so "0080ff".
    return part(0) + part(8) + part(16);
}

// The earlier files hold numbers the new columns keep unsigned; one outside
// that range is no identifier at all.
qint64 Unsigned(qint64 value)
{
    // Example: -1 and 0x100000000 both give 0; 42 stays 42.
    return value >= 0 && value <= qint64(0xFFFFFFFF) ? value : 0;
}

// A rich text as the site shows it; throws EScroogeError for any other text.
QString Html(const QString& text)
{
    // A new converter is made for each text.
    return TScrooge().RtfToHtml(text);
}

// What a rich-text control shows of the text: rich text without its markup,
// any other text as it is; line breaks as CR LF.
QString PlainForm(const QString& text)
{
    try {
        // The markup is dropped by converting to HTML and reading the plain text of a Qt document
        // fragment.
        QString plain = QTextDocumentFragment::fromHtml(Html(text)).toPlainText();
        plain.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
        // CR LF is brought down to LF first, so that turning every LF into CR LF gives "a\r\nb"
        // for "a\r\nb" and not a doubled CR.
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
        return plain;
    } catch (const EScroogeError&) {
        // Text that is no rich text comes back unchanged.
        return text;
    }
}

// The HTML of a text, or its plain form when it is no rich text.
QString HtmlOrPlain(const QString& text)
{
    try {
        return Html(text);
    } catch (const EScroogeError&) {
        // For text that is no rich text, PlainForm tries the conversion again and, when it fails
        // once more, gives the text as it is.
        return PlainForm(text);
    }
}

// Fills and saves a new record. An exception from either step cancels the record and passes on as
// it came; an exception from Cancel itself is swallowed so that it cannot hide the first.
template <class TRecord, class Fill>
void SaveNew(TRef<TRecord> record, Fill fill)
{
    try {
        fill(*record);
        record->Save();
    } catch (...) {
        try {
            record->Cancel();
        } catch (...) {
        }
        throw;
    }
}

} // namespace

// One import under way: the store it writes, the files it copied (to be
// taken back when it fails), the log and the progress.
class TVyoImportRun : public TMessenger
{
public:
    TVyoImportRun(TVyoImport& import, TProgress& progress)
        : m(import), m_progress(progress), m_app(TApp::Instance()), m_before(&TMessenger::Current())
    {
        m_storeFolder = m_app.StoreFolder();
        // Picture folders and page files are resolved from the folder of the source file.
        m_sourceFolder = QFileInfo(m.m_source).absolutePath();
        TMessenger::Install(this);
    }
    ~TVyoImportRun() override { TMessenger::Install(m_before); }

    // The readers' messages reach the merchant as before and are kept for the log.
    void Show(Kind kind, const QString& text) override
    {
        // Logged first, then shown as before, so the merchant still sees each box.
        Warn(text);
        m_before->Show(kind, text);
    }
    // Questions are passed on and are not logged.
    bool Confirm(const QString& text) override { return m_before->Confirm(text); }

    void Run();
    void UndoFiles();
    void DropBackups();
    void SaveLog(const QString& failure);

private:
    // ---- progress, log, counts
    void Start(int steps) { m_progress.Start(LangStr(1561), steps, false); }
    // At sets an absolute step, while Next moves the run's own counter; Run204 uses only Next, the
    // other releases only At.
    void At(int step) { m_progress.SetPosition(step); }
    void Next() { m_progress.SetPosition(++m_step); }
    void Warn(const QString& text);
    void Count(const QString& kind, qint64 by = 1);

    // ---- files
    void CopyFile(const QString& source, const QString& target);
    void MakeFolder(const QString& folder);
    void CopyFolder(const QString& source, const QString& target, int depth);
    void CopyPictures(const QString& sourceName);
    // The file a page names beside the source, when it is there and inside.
    void CopyPageFile(const QString& url, const QString& title, qint64 pageId);

    // ---- the releases
    // Reads a component file into the root, its section faults among the
    // warnings; throws when the root cannot be read.
    void ReadComponent(const QString& path, TEarlierObject& root);
    void RunCatalogue(bool release203);
    void Run204();
    void Run302();
    void RunVyoTolvane();

    // ---- shared by 2.01 to 3.02
    void TakeProducts(const TProductsFileReader::TResult& read);
    void Merchant2x(const TEarlierObject& root, const QString& description, const TEarlierObject* taxation,
                    const std::function<void()>& inside = {});
    void FtpSite(const QString& host, const QString& directory, qint64 port, const QString& homePage);
    void FreightRange2x(const TEarlierObject& root);
    void Categories2x();
    void Products2x(const std::function<void()>& afterEach = {});
    QString ProductText(int row, const QString& column);
    void Pages(const TEarlierTable& pages, const QString& urlColumn, const QString& titleColumn,
               const QString& visibleColumn, const QString& homeColumn, bool skipCart);
    TEarlierTable SavedTable(const QByteArray& saved, int warning);

    // ---- vyoTolvane
    void MerchantTlv(const TEarlierObject& root);
    void PaymentMethodsTlv(const TEarlierObject& cart);
    void CategoriesTlv(const TVyoTolvaneTables& tables);
    void FreightRangesTlv(const TVyoTolvaneTables& tables);
    void ProductsTlv(const TVyoTolvaneTables& tables);
    void ImagesTlv(const TVyoTolvaneTables& tables);
    void AttachmentsTlv(const TVyoTolvaneTables& tables);
    void CustomFieldsTlv(const TVyoTolvaneTables& tables);
    void LinksTlv(const TVyoTolvaneTables& tables);
    void TaxesTlv(const TVyoTolvaneTables& tables);
    void WorkflowsTlv(const TVyoTolvaneTables& tables);
    // A product of the import by its old identifier; none (and the row logged)
    // for a row naming a product that was not imported.
    TRef<TProduct> MappedProduct(const QString& table, int row, const QString& oldId);

    // Cells of an earlier table read by the import's rules; a cell that is
    // no number is logged and taken as 0.
    template <typename T>
    T Cell(std::optional<T> (*read)(const QString&), const TEarlierTable& table, const QString& name, int row,
           const QString& column);
    double Float(const TEarlierTable& table, const QString& name, int row, const QString& column);
    TMoney Money(const TEarlierTable& table, const QString& name, int row, const QString& column);
    qint64 Integer(const TEarlierTable& table, const QString& name, int row, const QString& column);
    bool Boolean(const TEarlierTable& table, const QString& name, int row, const QString& column);

    TVyoImport& m;
    TProgress& m_progress;
    TApp& m_app;
    TMessenger* m_before;
    QString m_storeFolder;
    QString m_sourceFolder;
    int m_step = 0;
    QStringList m_log;
    int m_plainDescriptions = 0;
    QHash<QString, qint64> m_categoryByName;
    QHash<qint64, qint64> m_productIds;
    QHash<qint64, qint64> m_customFieldIds;

    QStringList m_copied;
    QStringList m_madeFolders;
    QList<QPair<QString, QString>> m_backups; // replaced file, where it was moved
    QString m_backupFolder;
};

void TVyoImportRun::Warn(const QString& text)
{
    // A reader's warning often says more than the message it showed: the
    // merchant reads each fault once.
    for (const QString& kept : std::as_const(m.m_warnings)) {
        // Example: with "Bad block: at byte 12" kept, a new "Bad block" is dropped; with "Bad
        // block" kept, "Bad block: at byte 12" replaces it. Only the warning list loses the
        // shorter text; the log keeps every line once it has been added.
        if (kept.startsWith(text))
            return;
    }
    m.m_warnings.removeIf([&](const QString& kept) { return text.startsWith(kept); });
    m.m_warnings.append(text);
    m_log.append(text);
}

void TVyoImportRun::Count(const QString& kind, qint64 by)
{
    // Kinds keep the order they were first counted in, so the kinds Import sets to zero come
    // first.
    for (auto& counted : m.m_counts) {
        if (counted.first == kind) {
            counted.second += by;
            return;
        }
    }
    m.m_counts.append({kind, by});
}

// ---- files

void TVyoImportRun::MakeFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
    if (QFileInfo(path).isDir())
        return;
    // Parents are made first, so each folder is listed after its parent and UndoFiles, going
    // backwards, removes children first. A folder that already exists is never listed, so an undo
    // never removes it. A name already taken by a file makes mkdir fail, and the import with it.
    MakeFolder(QFileInfo(path).absolutePath());
    if (!QDir().mkdir(path))
        throw EQuorvisError(LangStr(5121).arg(QDir::toNativeSeparators(path)));
    m_madeFolders.append(path);
}

void TVyoImportRun::CopyFile(const QString& source, const QString& target)
{
    MakeFolder(QFileInfo(target).absolutePath());
    const QFileInfo existing(target);
    // A dangling link does not exist for QFileInfo but is still a link, so it is moved aside too
    // instead of being copied over.
    if (existing.exists() || existing.isSymLink()) {
        // Kept until the import has succeeded, and put back when it fails.
        if (m_backupFolder.isEmpty()) {
            // Made once, at the first replaced file.
            m_backupFolder = m_storeFolder + QStringLiteral(".import-backup");
            MakeFolder(m_backupFolder);
        }
        // Backups are numbered by their count: the third file replaced goes to "2" in the backup
        // folder.
        const QString backup = m_backupFolder + u'/' + QString::number(m_backups.size());
        // A folder in the way is not moved; the import fails instead.
        if (existing.isDir() || !QFile::rename(target, backup))
            throw EQuorvisError(LangStr(6043).arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                                                  QFile(target).errorString()));
        m_backups.append({target, backup});
    }
    QFile file(source);
    if (!file.copy(target))
        throw EQuorvisError(LangStr(6043).arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                                              file.errorString()));
    // Listed only once the copy exists, so UndoFiles removes nothing the run did not make.
    m_copied.append(target);
}

void TVyoImportRun::CopyFolder(const QString& source, const QString& target, int depth)
{
    // A folder nested too deep is skipped with a warning, and the rest of the copy goes on.
    if (depth > TVyoImport::MaxPictureDepth) {
        Warn(LangStr(6042).arg(QDir::toNativeSeparators(source)).arg(TVyoImport::MaxPictureDepth));
        return;
    }
    MakeFolder(target);
    // Hidden and system entries are copied as well; sorting by name keeps the order of copies and
    // warnings the same from run to run.
    const QFileInfoList entries = QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                                 | QDir::System,
                                                             QDir::Name);
    for (const QFileInfo& entry : entries) {
        // A link may lead outside the website, or back into the folder
        // being copied; neither is a picture of the website.
        if (entry.isSymLink()) {
            Warn(LangStr(6041).arg(QDir::toNativeSeparators(entry.filePath())));
        } else if (entry.isDir()) {
            CopyFolder(entry.filePath(), target + u'/' + entry.fileName(), depth + 1);
        } else if (entry.isFile()) {
            CopyFile(entry.filePath(), target + u'/' + entry.fileName());
            // Every file counts as a picture, whatever its kind. Entries that are neither links,
            // folders nor files are passed over.
            Count(QStringLiteral("pictures"));
        }
    }
}

void TVyoImportRun::CopyPictures(const QString& sourceName)
{
    const QString source = TPaths::Resolve(m_sourceFolder, sourceName);
    const QFileInfo info(source);
    // A link in place of the folder is refused; a folder that is not there is no fault, and
    // nothing is copied.
    if (info.isSymLink()) {
        Warn(LangStr(6041).arg(QDir::toNativeSeparators(source)));
        return;
    }
    if (!info.isDir())
        return;
    // Pictures go to "Images" in the store, whatever the source folder was named.
    CopyFolder(source, QDir::cleanPath(TPaths::Resolve(m_storeFolder, QStringLiteral("Images"))), 0);
}

void TVyoImportRun::CopyPageFile(const QString& url, const QString& title, qint64 pageId)
{
    // The URL is in Windows form and is turned into a path under the source folder; an empty URL,
    // or one that does not resolve, only gets a warning.
    const QString resolved = TPaths::Resolve(m_sourceFolder, TPaths::FromWindows(url.trimmed()));
    if (url.trimmed().isEmpty() || resolved.isEmpty()) {
        Warn(LangStr(6039).arg(title, url));
        return;
    }
    // A page whose file is missing is kept, without its file.
    if (!QFileInfo(resolved).isFile()) {
        Warn(LangStr(6040).arg(url, title));
        return;
    }
    // A link beside the source may lead anywhere.
    if (!TPaths::IsStrictlyInside(m_sourceFolder, resolved)) {
        Warn(LangStr(6039).arg(title, url));
        return;
    }
    const QString pages = TPaths::Resolve(m_storeFolder, QStringLiteral("HTML"));
    // Named by the new page's identifier: page 12 becomes "Page12.htm" in the store's "HTML"
    // folder.
    CopyFile(resolved, pages + QStringLiteral("/Page%1.htm").arg(pageId));
}

void TVyoImportRun::UndoFiles()
{
    // Copies go first, since some sit where a backup must return. Backups come back newest first,
    // so a target replaced twice gets its original back. Made folders go last, newest first, and
    // rmdir leaves any that are not empty. Failures are passed over.
    for (auto it = m_copied.crbegin(); it != m_copied.crend(); ++it)
        QFile::remove(*it);
    for (auto it = m_backups.crbegin(); it != m_backups.crend(); ++it)
        QFile::rename(it->second, it->first);
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
        QDir().rmdir(*it);
    // Cleared so that a second call moves nothing back twice.
    m_copied.clear();
    m_backups.clear();
}

void TVyoImportRun::DropBackups()
{
    // Removes the backup folder with whatever is still in it. After UndoFiles the originals have
    // already left it; after a success it holds the replaced files.
    if (!m_backupFolder.isEmpty())
        QDir(m_backupFolder).removeRecursively();
}

void TVyoImportRun::SaveLog(const QString& failure)
{
    QStringList lines = m_log;
    // The failure, when given, is the log's last line.
    if (!failure.isEmpty())
        lines.append(failure);
    const QString file = m_storeFolder + QStringLiteral("Log.txt");
    // Written as UTF-8 with CR LF after every line; an empty log gives an empty file.
    QByteArray bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
    if (!lines.isEmpty())
        bytes.append("\r\n");
    QString error;
    // The file is recorded on the import only when it was written; otherwise the error joins the
    // warnings.
    if (TFileWriter::WriteAtomically(file, bytes, &error))
        m.m_logFile = file;
    else
        Warn(error);
}

// ---- numbers

// A cell read by the import's own rule; one that does not read is logged
// and taken as the type's empty value.
template <typename T>
T TVyoImportRun::Cell(std::optional<T> (*read)(const QString&), const TEarlierTable& table, const QString& name, int row,
                      const QString& column)
{
    const QString cell = table.Cell(row, column);
    if (const std::optional<T> value = read(cell))
        return *value;
    // Example: "abc" in Price at row index 4 logs the cell with row 5 and gives a default T: 0,
    // 0.0, false or a default TMoney.
    Warn(LangStr(6049).arg(cell, column, name).arg(row + 1));
    return T();
}

double TVyoImportRun::Float(const TEarlierTable& table, const QString& name, int row, const QString& column)
{
    return Cell<double>(TImportValues::Float, table, name, row, column);
}

TMoney TVyoImportRun::Money(const TEarlierTable& table, const QString& name, int row, const QString& column)
{
    return Cell<TMoney>(TImportValues::Money, table, name, row, column);
}

qint64 TVyoImportRun::Integer(const TEarlierTable& table, const QString& name, int row, const QString& column)
{
    return Cell<qint64>(TImportValues::Integer, table, name, row, column);
}

bool TVyoImportRun::Boolean(const TEarlierTable& table, const QString& name, int row, const QString& column)
{
    return Cell<bool>(TImportValues::Boolean, table, name, row, column);
}

// ---- the releases

void TVyoImportRun::Run()
{
    // An unknown release writes nothing.
    switch (m.m_release) {
    case TEarlierRelease::Release201:
    case TEarlierRelease::Release203:
        RunCatalogue(m.m_release == TEarlierRelease::Release203);
        break;
    case TEarlierRelease::Release204:
        Run204();
        break;
    case TEarlierRelease::Release302:
        Run302();
        break;
    case TEarlierRelease::VyoTolvane:
        RunVyoTolvane();
        break;
    case TEarlierRelease::Unknown:
        break;
    }
    // One warning gives the number of descriptions ProductText had to keep as plain text.
    if (m_plainDescriptions > 0)
        Warn(LangStr(6044).arg(m_plainDescriptions));
}

void TVyoImportRun::TakeProducts(const TProductsFileReader::TResult& read)
{
    // The products read replace the import's table, and their warnings pass through Warn like the
    // rest.
    m.m_products = read.products;
    for (const QString& warning : read.warnings)
        Warn(warning);
}

void TVyoImportRun::ReadComponent(const QString& path, TEarlierObject& root)
{
    QStringList warnings;
    // Faults of single sections arrive as warnings; a file that cannot be read at all throws out
    // of here.
    TComponentFileReader::ReadFile(path, root, &warnings);
    for (const QString& warning : warnings)
        Warn(warning);
}

void TVyoImportRun::RunCatalogue(bool release203)
{
    // Twenty steps, moved by At. A catalogue or products file that cannot be read fails the whole
    // import, since neither call is caught here.
    Start(20);
    TEarlierObject root(TEarlierRelease::RootClass(m.m_release));
    TCatalogueFileReader::Read(m.m_source, root);
    TakeProducts(TProductsFileReader::Read(m.m_source, release203 ? TProductsFileReader::Mark203
                                                                  : TProductsFileReader::Mark201));
    m.m_webSiteName = root.String(QStringLiteral("WWWTitle"));
    // Both descriptions are taken as stored, with no conversion.
    m.m_webSiteDescription = Text(root, QStringLiteral("MerchantBriefDescription"));
    Merchant2x(root, Text(root, QStringLiteral("MerchantDetailedDescription")), nullptr);
    At(3);
    FtpSite(root.String(QStringLiteral("Host")), root.String(QStringLiteral("InitialDir")),
            root.Integer(QStringLiteral("Port")), root.String(QStringLiteral("Homepage")));
    At(5);
    FreightRange2x(root);
    At(4);
    Categories2x();
    Products2x();
    CopyPictures(QStringLiteral("Res"));
}

void TVyoImportRun::Run204()
{
    // A first maximum, replaced once the number of products is known.
    Start(512);
    Next();
    TEarlierObject root(TEarlierRelease::RootClass(m.m_release));
    try {
        ReadComponent(m.m_source, root);
    } catch (const EEarlierFileError& error) {
        // The release went on with every value empty; the merchant is told why.
        root.Reset();
        Warn(LangStr(6047).arg(error.Message()));
    }
    Next();
    TakeProducts(TProductsFileReader::Read(m.m_source, TProductsFileReader::Mark203));
    // One step per product plus a fixed number for the rest: 50 products set the maximum to 62.
    // std::min keeps a huge table from overflowing int.
    m_progress.SetMaximum(int(std::min<qint64>(m.m_products.rows.size() + 12, INT_MAX)));
    Next();
    m.m_webSiteName = root.String(QStringLiteral("WWWTitle"));
    // The brief description goes to the site as HTML when it is rich text; the detailed one is
    // kept as the plain text a control would show.
    m.m_webSiteDescription = HtmlOrPlain(Text(root, QStringLiteral("MerchantBriefDescription")));
    Next();
    // Merchant2x calls the callback three times, so three steps pass inside it.
    Merchant2x(root, PlainForm(Text(root, QStringLiteral("MerchantDetailedDescription"))), nullptr, [this] { Next(); });
    FtpSite(root.String(QStringLiteral("Host")), root.String(QStringLiteral("InitialDir")),
            root.Integer(QStringLiteral("Port")), root.String(QStringLiteral("Homepage")));
    Next();
    FreightRange2x(root);
    Next();
    Categories2x();
    Next();
    Products2x([this] { Next(); });
    CopyPictures(QStringLiteral("Res"));
    Next();
}

TEarlierTable TVyoImportRun::SavedTable(const QByteArray& saved, int warning)
{
    // An empty block, as an absent stream gives, is an empty table with no warning.
    if (saved.isEmpty())
        return {};
    try {
        return TSavedTableLoader::Load(saved, ProgramCodePage());
    } catch (const EEarlierFileError& error) {
        // The given language string names which table failed, followed by the reader's reason.
        Warn(LangStr(warning).arg(error.Message()));
        return {};
    }
}

void TVyoImportRun::Run302()
{
    Start(16);
    TEarlierObject root(TEarlierRelease::RootClass(m.m_release));
    try {
        // The settings of this release are in the ".vyo" file beside the source.
        ReadComponent(TEarlierValueReader::CompanionFile(m.m_source, QStringLiteral(".vyo")), root);
    } catch (const EEarlierFileError& error) {
        root.Reset();
        // When the settings cannot be read, a box tells the merchant, and the run goes on with
        // empty values.
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(6009));
        Warn(LangStr(6047).arg(error.Message()));
    }
    At(1);
    TakeProducts(TProductsFileReader::Read(m.m_source, TProductsFileReader::Mark302));
    At(2);
    // Both tables are loaded before anything is written, so their warnings come early in the log.
    const TEarlierTable taxes = SavedTable(root.Stream(QStringLiteral("TaxationRates")), 6035);
    At(3);
    const TEarlierTable pages = SavedTable(root.Stream(QStringLiteral("Links")), 6034);
    At(4);
    m.m_webSiteName = root.String(QStringLiteral("WWWTitle"));
    m.m_webSiteDescription = Text(root, QStringLiteral("MerchantBriefDescription"));
    At(5);
    // The callback moves the progress to steps 6, 7 and 8 in turn, before At(9).
    int step = 5;
    Merchant2x(root, PlainForm(Text(root, QStringLiteral("MerchantDetailedDescription"))),
               root.Object(QStringLiteral("Taxation")), [&] { At(++step); });
    At(9);
    FreightRange2x(root);
    At(10);
    const TEarlierObject* isp = root.Object(QStringLiteral("ISP"));
    FtpSite(isp->String(QStringLiteral("HostName")), isp->String(QStringLiteral("InitialRemoteDir")),
            isp->Integer(QStringLiteral("Port")), isp->String(QStringLiteral("Homepage")));
    At(11);
    Categories2x();
    At(12);
    Products2x();
    At(13);

    TRef<TTaxes> allTaxes = m_app.Taxes();
    // Every existing tax is deleted, even when the file's table is empty.
    allTaxes->DeleteAll();
    const QString taxTable = QStringLiteral("TaxationRates");
    for (int row = 0; row < taxes.rows.size(); ++row) {
        // Each row becomes one tax; a rate that does not read is logged and stored as 0.
        SaveNew(allTaxes->Add(), [&](TTax& tax) {
            tax.SetName(taxes.Cell(row, QStringLiteral("Category")));
            tax.SetDomesticRate(Float(taxes, taxTable, row, QStringLiteral("Domestic")));
            tax.SetInternationalRate(Float(taxes, taxTable, row, QStringLiteral("International")));
        });
        Count(QStringLiteral("taxes"));
    }
    At(14);
    // An empty page table keeps the new website's own pages.
    if (!pages.IsEmpty())
        Pages(pages, QStringLiteral("URL"), QStringLiteral("Name"), QStringLiteral("Visible"), QString(), false);
    At(15);
    CopyPictures(QStringLiteral("Res"));
    At(16);
}

// Fills the merchant in one edit: fixed cart colours, the meta tags, the freight mode and zeroed
// starting freights, the background, the description and, when a taxation object is given, the
// freight taxes. The callback runs after the meta tags, after the taxes and after the save, once
// each. An exception cancels the edit and passes on, with no later callback.
void TVyoImportRun::Merchant2x(const TEarlierObject& root, const QString& description, const TEarlierObject* taxation,
                               const std::function<void()>& inside)
{
    TRef<TMerchant> merchant = m_app.Merchant();
    merchant->BeginEdit();
    try {
        merchant->SetActive(true);
        merchant->SetBriefDescInSearch(false);
        merchant->SetTitleColor(QStringLiteral("#000080"));
        merchant->SetTitleFontColor(QStringLiteral("#ffffff"));
        merchant->SetCellColor(QStringLiteral("#808080"));
        merchant->SetCellFontCOlor(QStringLiteral("#000000"));
        merchant->SetBriefDescription(root.String(QStringLiteral("MetaDescription")));
        merchant->SetKeywordsMetaTags(root.String(QStringLiteral("MetaKeyWords")));
        if (inside)
            inside();
        const QString mode = root.String(QStringLiteral("FreightMode"));
        // Only these two names set a mode; any other leaves the mode the merchant had.
        if (mode == QLatin1String("FreightPerOrder"))
            merchant->SetFreightMode(1);
        else if (mode == QLatin1String("FreightPerProduct"))
            merchant->SetFreightMode(4);
        // The starting freights are zero; per-order freight comes over as a range instead.
        merchant->SetInitialLocalFreight(TMoney());
        merchant->SetInitialDomesticFreight(TMoney());
        merchant->SetInitialInternationalFreight(TMoney());
        merchant->SetBGColor(root.String(QStringLiteral("BackGround")));
        merchant->SetDescription(description);
        if (taxation) {
            merchant->SetTaxOnFreightDomestic(taxation->Float(QStringLiteral("DomesticFreightTax")));
            merchant->SetTaxOnFreightInternational(taxation->Float(QStringLiteral("InternationalFreightTax")));
        }
        if (inside)
            inside();
        merchant->SetServerUpdated(false);
        merchant->Save();
    } catch (...) {
        merchant->Cancel();
        throw;
    }
    if (inside)
        inside();
}

void TVyoImportRun::FtpSite(const QString& host, const QString& directory, qint64 port, const QString& homePage)
{
    // A host of blanks means no site, and none is made.
    if (host.trimmed().isEmpty())
        return;
    SaveNew(m_app.FTPSites()->Add(), [&](TFTPSite& site) {
        // Saved under the name "Imported", with the host trimmed and the directory and home page
        // as stored.
        site.SetName(QStringLiteral("Imported"));
        site.SetHost(host.trimmed());
        site.SetInitialDirectory(directory);
        // Example: a missing port read as 0 is outside the range, so 21 is stored and the port
        // gets a warning.
        if (port >= TFTPSite::MinPort && port <= TFTPSite::MaxPort) {
            site.SetPort(int(port));
        } else {
            // An FTP site with no port could never be reached.
            site.SetPort(21);
            Warn(LangStr(6046).arg(port));
        }
        site.SetHomePage(homePage);
    });
    Count(QStringLiteral("FTP sites"));
}

void TVyoImportRun::FreightRange2x(const TEarlierObject& root)
{
    // Only per-order freight becomes a range.
    if (root.String(QStringLiteral("FreightMode")) != QLatin1String("FreightPerOrder"))
        return;
    SaveNew(m_app.FreightRanges()->Add(), [&](TFreightRange& range) {
        range.SetModeType(1);
        // Currency values are in ten-thousandths, and FromUnits takes them as such.
        range.SetAmountLocal(TMoney::FromUnits(root.Currency(QStringLiteral("FPC1"))));
        range.SetAmountDomestic(TMoney::FromUnits(root.Currency(QStringLiteral("FPC2"))));
        range.SetAmountInternational(TMoney::FromUnits(root.Currency(QStringLiteral("FPC3"))));
        range.SetMinimum(0.0);
        // The upper bound is a plain number, so the ten-thousandths are divided by TMoney::Scale;
        // the lower bound is always 0.
        range.SetMaximum(double(root.Currency(QStringLiteral("Max"))) / double(TMoney::Scale));
    });
    Count(QStringLiteral("freight ranges"));
}

void TVyoImportRun::Categories2x()
{
    TRef<TCategories> categories = m_app.Categories();
    for (int row = 0; row < m.m_products.rows.size(); ++row) {
        QString name = m.m_products.Cell(row, QStringLiteral("Category")).trimmed();
        // A category needs a name to be found on the site.
        if (name.isEmpty())
            name = LangStr(6048);
        // Names are told apart after trimming and case-folding: "Toys" and "toys " give one
        // category, named as first met.
        const QString key = name.toCaseFolded();
        if (m_categoryByName.contains(key))
            continue;
        // A category of that name already in the store is used again instead of doubled.
        if (TRef<TCategory> found = categories->FindByName(name)) {
            m_categoryByName.insert(key, found->ID());
            continue;
        }
        TRef<TCategory> category = categories->NewCategory();
        SaveNew(category, [&](TCategory& c) {
            // New categories are made at the top level.
            c.SetParentID(0);
            c.SetName(name);
        });
        // The identifier is read after SaveNew, once the new category has one.
        m_categoryByName.insert(key, category->ID());
        Count(QStringLiteral("categories"));
    }
}

QString TVyoImportRun::ProductText(int row, const QString& column)
{
    const QString text = m.m_products.Cell(row, column);
    try {
        return Html(text);
    } catch (const EScroogeError& error) {
        const TEarlierTable& p = m.m_products;
        // A description that is no rich text puts a block in the log naming the product and the
        // converter's error, followed by the text itself; the block goes to the log only, not
        // among the warnings.
        m_log << QString(50, u'*') << QStringLiteral("Product: ") + p.Cell(row, QStringLiteral("Product ID"))
              << QStringLiteral("Name: ") + p.Cell(row, QStringLiteral("Product Name"))
              << QStringLiteral("Category: ") + p.Cell(row, QStringLiteral("Category"))
              << QStringLiteral("Error: ") + error.Message() << text;
        ++m_plainDescriptions;
        return PlainForm(text);
    }
}

void TVyoImportRun::Products2x(const std::function<void()>& afterEach)
{
    TRef<TProducts> products = m_app.Products();
    const TEarlierTable& p = m.m_products;
    for (int row = 0; row < p.rows.size(); ++row) {
        QString category = p.Cell(row, QStringLiteral("Category")).trimmed();
        // The same default name as Categories2x, so the lookup below finds that category.
        if (category.isEmpty())
            category = LangStr(6048);
        const QString code = p.Cell(row, QStringLiteral("Product ID"));
        SaveNew(products->NewProduct(), [&](TProduct& product) {
            // A name with no mapped category gives 0.
            product.SetCategoryID(m_categoryByName.value(category.toCaseFolded()));
            product.SetName(p.Cell(row, QStringLiteral("Product Name")));
            product.SetCode(code);
            const QString price = p.Cell(row, QStringLiteral("Price"));
            const auto cost = TImportValues::Money(price);
            // A price that does not read becomes zero, with a warning naming the product code.
            product.SetCost(cost.value_or(TMoney()));
            if (!cost)
                Warn(LangStr(6045).arg(price, code));
            // Every product comes over enabled.
            product.SetEnabled(true);
            // A blank description leaves the new product's own.
            if (!p.Cell(row, QStringLiteral("BriefDescription")).trimmed().isEmpty())
                product.SetShortDescription(ProductText(row, QStringLiteral("BriefDescription")));
            if (!p.Cell(row, QStringLiteral("DetailedDescription")).trimmed().isEmpty())
                product.SetLongDescription(ProductText(row, QStringLiteral("DetailedDescription")));
            // A product without a picture has neither picture, not one named "lrg".
            const QString image = p.Cell(row, QStringLiteral("Product Image"));
            if (!image.trimmed().isEmpty()) {
                product.SetThumbnail(image);
                // Example: "cup.jpg" gives a thumbnail "cup.jpg" and a large picture "lrgcup.jpg".
                product.SetLargeImage(QStringLiteral("lrg") + image);
            }
        });
        Count(QStringLiteral("products"));
        // Called after each saved product, so the progress moves once per product.
        if (afterEach)
            afterEach();
    }
}

void TVyoImportRun::Pages(const TEarlierTable& pages, const QString& urlColumn, const QString& titleColumn,
                          const QString& visibleColumn, const QString& homeColumn, bool skipCart)
{
    TRef<TAdditionalPages> all = m_app.AdditionalPages();
    // Existing pages are deleted before the table's rows are added.
    all->DeleteAll();
    // The table name only labels the cells that get warnings.
    const QString tableName = skipCart ? QStringLiteral("additionalpages") : QStringLiteral("Links");
    for (int row = 0; row < pages.rows.size(); ++row) {
        const QString url = pages.Cell(row, urlColumn);
        // The cart's page is the program's own.
        if (skipCart && url == QLatin1String("viewcart.htm"))
            continue;
        // The page is saved before its file is copied, because the file is named by the identifier
        // the page gets on saving.
        TRef<TAdditionalPage> page = all->NewPage();
        const QString title = pages.Cell(row, titleColumn);
        SaveNew(page, [&](TAdditionalPage& p) {
            p.SetPageTitle(title);
            p.SetIncludeInNavigationBar(Boolean(pages, tableName, row, visibleColumn));
            // Run302 passes no home column, so no page is made the home page there.
            if (!homeColumn.isEmpty())
                p.SetIsHomePage(Boolean(pages, tableName, row, homeColumn));
        });
        // A file that is missing or outside the source folder only gets a warning; the page stays.
        CopyPageFile(url, title, page->ID());
        Count(QStringLiteral("pages"));
    }
}

// ---- vyoTolvane

void TVyoImportRun::RunVyoTolvane()
{
    Start(17);
    TEarlierObject root(TEarlierRelease::RootClass(m.m_release));
    try {
        ReadComponent(m.m_source, root);
    } catch (const EEarlierFileError& error) {
        root.Reset();
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(6010));
        Warn(LangStr(6047).arg(error.Message()));
    }
    At(1);
    // The edition's tables are opened once and read by name below.
    const TVyoTolvaneTables tables(m.m_source);
    tables.Open();
    At(2);
    m.m_webSiteName = root.String(QStringLiteral("WWWTitle"));
    m.m_webSiteDescription = root.Object(QStringLiteral("CompanyInfo"))->String(QStringLiteral("WebsiteName"));
    MerchantTlv(root);
    At(3);
    PaymentMethodsTlv(*root.Object(QStringLiteral("ShoppingCart")));
    At(4);
    const TEarlierObject* isp = root.Object(QStringLiteral("ISP"));
    FtpSite(isp->String(QStringLiteral("HostName")), isp->String(QStringLiteral("InitialRemoteDir")),
            isp->Integer(QStringLiteral("Port")), isp->String(QStringLiteral("Homepage")));
    At(5);
    const TEarlierObject* cart = root.Object(QStringLiteral("ShoppingCart"));
    // Each line that is not blank becomes one accepted card, with its text as stored.
    for (const QString& line : cart->Lines(QStringLiteral("ListAcceptedCC"))) {
        if (line.trimmed().isEmpty())
            continue;
        SaveNew(m_app.AcceptedCards()->Add(), [&](TAcceptedCard& card) { card.SetCardName(line); });
        Count(QStringLiteral("accepted cards"));
    }
    At(6);
    for (const QString& line : cart->Lines(QStringLiteral("ListAcceptedPA"))) {
        if (line.trimmed().isEmpty())
            continue;
        SaveNew(m_app.AcceptedAccounts()->Add(), [&](TAcceptedAccount& account) { account.SetAccountName(line); });
        Count(QStringLiteral("accepted accounts"));
    }
    At(7);
    // Here pages keep their home-page flag, and the cart's own page is left out.
    Pages(tables.Read(QStringLiteral("additionalpages")), QStringLiteral("URL"), QStringLiteral("PageName"),
          QStringLiteral("PageEnable"), QStringLiteral("DefaultPage"), true);
    At(8);
    // Categories come before products, because products keep the edition's category identifiers.
    CategoriesTlv(tables);
    At(9);
    FreightRangesTlv(tables);
    At(10);
    ProductsTlv(tables);
    At(11);
    // The picture folder is copied before the image rows name its files on the products.
    CopyPictures(QStringLiteral("Images"));
    ImagesTlv(tables);
    At(12);
    AttachmentsTlv(tables);
    At(13);
    CustomFieldsTlv(tables);
    At(14);
    LinksTlv(tables);
    At(15);
    TaxesTlv(tables);
    At(16);
    WorkflowsTlv(tables);
    At(17);
}

void TVyoImportRun::MerchantTlv(const TEarlierObject& root)
{
    const TEarlierObject& company = *root.Object(QStringLiteral("CompanyInfo"));
    const TEarlierObject& taxation = *root.Object(QStringLiteral("Taxation"));
    const TEarlierObject& checkout = *root.Object(QStringLiteral("CheckoutProcess"));
    const TEarlierObject& cart = *root.Object(QStringLiteral("ShoppingCart"));
    const TEarlierObject& meta = *root.Object(QStringLiteral("MetaTags"));
    const TEarlierObject& freight = *root.Object(QStringLiteral("Freight"));
    TRef<TMerchant> merchant = m_app.Merchant();
    merchant->BeginEdit();
    try {
        // Identifiers pass through Unsigned, so a negative or too large one is stored as 0.
        merchant->SetLanguageID(Unsigned(root.Integer(QStringLiteral("ServerLanguage"))));
        merchant->SetName(company.String(QStringLiteral("BusinessName")));
        merchant->SetContactName(company.String(QStringLiteral("ContactName")));
        merchant->SetAddress(company.String(QStringLiteral("Address")));
        merchant->SetCity(company.String(QStringLiteral("City")));
        merchant->SetPostcode(company.String(QStringLiteral("ZipCode")));
        // The fax is cleared instead of being left as it was.
        merchant->SetFax(QString());
        merchant->SetEmailAddress(company.String(QStringLiteral("Email")));
        merchant->SetWebPage(company.String(QStringLiteral("MainURL")));
        merchant->SetCountryID(Unsigned(company.Integer(QStringLiteral("Country"))));
        merchant->SetCurrencyID(Unsigned(company.Integer(QStringLiteral("CurrencyUnit"))));
        merchant->SetStateID(Unsigned(company.Integer(QStringLiteral("State"))));
        bool numeric = false;
        // Example: " 123 " gives 123; "A12" is no number and gives 0.
        const qint64 registration = company.String(QStringLiteral("RegistrationID")).trimmed().toLongLong(&numeric);
        merchant->SetID(numeric ? Unsigned(registration) : 0);
        merchant->SetActive(true);
        merchant->SetTaxOnFreightDomestic(taxation.Float(QStringLiteral("DomesticFreightTax")));
        merchant->SetTaxOnFreightInternational(taxation.Float(QStringLiteral("InternationalFreightTax")));
        merchant->SetShowPriceExTax(checkout.Boolean(QStringLiteral("PriceExcTax")));
        merchant->SetShowPriceIncTax(checkout.Boolean(QStringLiteral("PriceIncTax")));
        merchant->SetShowTaxAmount(checkout.Boolean(QStringLiteral("TaxAmount")));
        merchant->SetShowTaxPercent(checkout.Boolean(QStringLiteral("TaxPercent")));
        merchant->SetBriefDescInSearch(false);
        // Each colour is stored as "#" and the "rrggbb" of HexColour.
        merchant->SetTitleColor(u'#' + HexColour(cart.Integer(QStringLiteral("TitleColor"))));
        merchant->SetTitleFontColor(u'#' + HexColour(cart.Integer(QStringLiteral("TitleFontColor"))));
        merchant->SetCellColor(u'#' + HexColour(cart.Integer(QStringLiteral("CellColor"))));
        merchant->SetCellFontCOlor(u'#' + HexColour(cart.Integer(QStringLiteral("CellFontColor"))));
        merchant->SetCartTitleText(company.String(QStringLiteral("WebsiteName")));
        merchant->SetBriefDescription(meta.String(QStringLiteral("MetaDescription")));
        merchant->SetKeywordsMetaTags(meta.String(QStringLiteral("MetaKeyWords")));
        merchant->SetFreightMode(int(freight.Integer(QStringLiteral("FreightMode"))));
        merchant->SetInitialLocalFreight(TMoney::FromUnits(freight.Currency(QStringLiteral("Local"))));
        merchant->SetInitialDomesticFreight(TMoney::FromUnits(freight.Currency(QStringLiteral("Domestic"))));
        merchant->SetInitialInternationalFreight(TMoney::FromUnits(freight.Currency(QStringLiteral("International"))));
        merchant->SetAcceptLocalOrders(checkout.Boolean(QStringLiteral("LocalOrders")));
        merchant->SetAcceptDomesticOrders(checkout.Boolean(QStringLiteral("DomesticOrders")));
        merchant->SetAcceptInternationalOrders(checkout.Boolean(QStringLiteral("InternationalOrders")));
        merchant->SetAdditionalInstruction(Text(checkout, QStringLiteral("AdditionalInstructions")));
        merchant->SetBGColor(HexColour(checkout.Integer(QStringLiteral("BGColor"))));
        merchant->SetDescription(Text(checkout, QStringLiteral("MerchantDescription")));
        // A new website has never been sent to the secure server, whatever
        // the earlier edition knew of its own.
        merchant->SetServerUpdated(false);
        merchant->Save();
    } catch (...) {
        merchant->Cancel();
        throw;
    }
}

void TVyoImportRun::PaymentMethodsTlv(const TEarlierObject& cart)
{
    TRef<TPaymentMethods> methods = m_app.PaymentMethods();
    // Each method is saved active with its instruction; more, when given, sets the fields of one
    // method.
    const auto add = [&](quint32 code, const QString& instruction, const std::function<void(TPaymentMethod&)>& more) {
        SaveNew(methods->Add(), [&](TPaymentMethod& method) {
            method.SetMethod(code);
            method.SetInstruction(instruction);
            method.SetActive(true);
            if (more)
                more(method);
        });
        Count(QStringLiteral("payment methods"));
    };
    const auto text = [&](const char* property) { return cart.String(QLatin1String(property)); };
    // Real-time card payment takes the place of manual card payment when both are accepted; the
    // other methods are added independently.
    if (cart.Boolean(QStringLiteral("AcceptCreditCardSilkera"))) {
        add(7, text("CreditCardInstruction"), [&](TPaymentMethod& method) {
            method.SetRealTimeID(text("Silkera_MerchantID"));
            method.SetRealTimePassword(text("Silkera_Password"));
            method.SetRealTimeAuthID(text("Silkera_AuthID"));
        });
    } else if (cart.Boolean(QStringLiteral("AcceptCreditCardManual"))) {
        add(1, text("CreditCardInstruction"), {});
    }
    if (cart.Boolean(QStringLiteral("AcceptAccount")))
        add(3, text("AccountInstruction"), {});
    if (cart.Boolean(QStringLiteral("AcceptCheque")))
        add(4, text("ChequeInstruction"), {});
    if (cart.Boolean(QStringLiteral("AcceptCOD")))
        add(10, text("CODInstruction"), {});
    if (cart.Boolean(QStringLiteral("AcceptMoneyOrder")))
        add(9, text("MoneyOrderInstruction"), {});
}

void TVyoImportRun::CategoriesTlv(const TVyoTolvaneTables& tables)
{
    const QString name = QStringLiteral("Category");
    const TEarlierTable rows = tables.Read(name);
    // The store's categories are deleted outright and the collection refreshed, so the edition's
    // identifiers can be used again.
    m_app.ExecSQL(QStringLiteral("DELETE FROM Categories"));
    TRef<TCategories> categories = m_app.Categories();
    categories->Refresh();
    // With identifiers kept, each category takes the edition's CategoryID, which products and
    // parent links refer to; the setting is turned off again on both paths out.
    categories->SetKeepIdentifiers(true);
    try {
        for (int row = 0; row < rows.rows.size(); ++row) {
            SaveNew(categories->NewCategory(), [&](TCategory& category) {
                category.SetID(Unsigned(Integer(rows, name, row, QStringLiteral("CategoryID"))));
                category.SetParentID(Unsigned(Integer(rows, name, row, QStringLiteral("ParentID"))));
                category.SetName(rows.Cell(row, QStringLiteral("CatName")));
                category.SetDescription(rows.Cell(row, QStringLiteral("Desc")));
                category.SetOrder(int(Integer(rows, name, row, QStringLiteral("Seq"))));
            });
            Count(QStringLiteral("categories"));
        }
    } catch (...) {
        categories->SetKeepIdentifiers(false);
        throw;
    }
    categories->SetKeepIdentifiers(false);
}

void TVyoImportRun::FreightRangesTlv(const TVyoTolvaneTables& tables)
{
    const QString name = QStringLiteral("FreightRanges");
    const TEarlierTable rows = tables.Read(name);
    struct TBounds
    {
        int row;
        qint64 mode;
        double low;
        double high;
    };
    // The bounds of each range saved so far, to compare each new range with.
    QList<TBounds> stored;
    TRef<TFreightRanges> ranges = m_app.FreightRanges();
    for (int row = 0; row < rows.rows.size(); ++row) {
        // The mode is read once and used both for the range and for the overlap check.
        const qint64 mode = Unsigned(Integer(rows, name, row, QStringLiteral("ModeType")));
        SaveNew(ranges->Add(), [&](TFreightRange& range) {
            range.SetModeType(mode);
            range.SetMinimum(Float(rows, name, row, QStringLiteral("Minimum")));
            range.SetMaximum(Float(rows, name, row, QStringLiteral("Maximum")));
            range.SetAmountLocal(Money(rows, name, row, QStringLiteral("AmountLocal")));
            range.SetAmountDomestic(Money(rows, name, row, QStringLiteral("AmountDomestic")));
            range.SetAmountInternational(Money(rows, name, row, QStringLiteral("AmountInternational")));
            // Weights and percentages keep their fractions.
            range.SetMinWeight(Float(rows, name, row, QStringLiteral("MinWeight")));
            range.SetMaxWeight(Float(rows, name, row, QStringLiteral("MaxWeight")));
            range.SetWeightLocal(Money(rows, name, row, QStringLiteral("WeightLocal")));
            range.SetWeightDomestic(Money(rows, name, row, QStringLiteral("WeightDomestic")));
            range.SetWeightInternational(Money(rows, name, row, QStringLiteral("WeightInternational")));
            range.SetPercentageLocal(Float(rows, name, row, QStringLiteral("PercentageLocal")));
            range.SetPercentageDomestic(Float(rows, name, row, QStringLiteral("PercentageDomestic")));
            range.SetPercentageInternational(Float(rows, name, row, QStringLiteral("PercentageInternational")));
        });
        Count(QStringLiteral("freight ranges"));
        // Stored as the edition kept them; ranges it let overlap are named,
        // for the merchant to mend in the freight editor.
        const bool byWeight = TFreightModes::RangeKind(int(mode)) == TFreightRangeKind::Weight;
        // Overlap is tested on weights for weight modes and on amounts otherwise, with the bounds
        // put in order first. Reading the cells again repeats any warning word for word, and Warn
        // drops the repeat.
        const double a = Float(rows, name, row, byWeight ? QStringLiteral("MinWeight") : QStringLiteral("Minimum"));
        const double b = Float(rows, name, row, byWeight ? QStringLiteral("MaxWeight") : QStringLiteral("Maximum"));
        const TBounds bounds{row, mode, std::min(a, b), std::max(a, b)};
        for (const TBounds& other : std::as_const(stored)) {
            // Bounds are closed: [0, 10] and [10, 20] of one mode overlap. Each earlier
            // overlapping range gets its own warning.
            if (other.mode == mode && bounds.low <= other.high && other.low <= bounds.high)
                Warn(LangStr(6038).arg(other.row + 1).arg(row + 1).arg(mode));
        }
        stored.append(bounds);
    }
}

void TVyoImportRun::ProductsTlv(const TVyoTolvaneTables& tables)
{
    const QString name = QStringLiteral("Products");
    const TEarlierTable rows = tables.Read(name);
    TRef<TProducts> products = m_app.Products();
    m_productIds.reserve(rows.rows.size());
    for (int row = 0; row < rows.rows.size(); ++row) {
        TRef<TProduct> product = products->NewProduct();
        SaveNew(product, [&](TProduct& p) {
            // The edition's category identifier is kept as it is, matching the identifiers
            // CategoriesTlv stored.
            p.SetCategoryID(Unsigned(Integer(rows, name, row, QStringLiteral("CategoryID"))));
            p.SetName(rows.Cell(row, QStringLiteral("ProductName")));
            p.SetCode(rows.Cell(row, QStringLiteral("ProductCode")));
            p.SetCost(Money(rows, name, row, QStringLiteral("CostExTax")));
            p.SetShortDescription(rows.Cell(row, QStringLiteral("ShortDescription")));
            p.SetLongDescription(rows.Cell(row, QStringLiteral("LongDescription")));
            p.SetFreightMode(int(Integer(rows, name, row, QStringLiteral("FreightMode"))));
            p.SetPerUnitWeight(Float(rows, name, row, QStringLiteral("PerUnitWeight")));
            p.SetPerUnitShippingCharge1(Money(rows, name, row, QStringLiteral("PerUnitShippingCharge1")));
            p.SetPerUnitShippingCharge2(Money(rows, name, row, QStringLiteral("PerUnitShippingCharge2")));
            p.SetPerUnitShippingCharge3(Money(rows, name, row, QStringLiteral("PerUnitShippingCharge3")));
            // Shown only as the edition showed it; a cell that does not read gives false.
            p.SetEnabled(Boolean(rows, name, row, QStringLiteral("ShowProduct")));
        });
        // Maps the edition's product identifier to the new one, read after the save. A later row
        // with the same identifier replaces the mapping, and one that does not read is mapped as
        // 0.
        m_productIds.insert(Integer(rows, name, row, QStringLiteral("ProductID")), product->ID());
        Count(QStringLiteral("products"));
    }
}

TRef<TProduct> TVyoImportRun::MappedProduct(const QString& table, int row, const QString& oldId)
{
    bool ok = false;
    const qint64 old = oldId.trimmed().toLongLong(&ok);
    // -1 marks both an identifier that is no number and one that no product was mapped from.
    const qint64 id = ok ? m_productIds.value(old, -1) : -1;
    if (id < 0) {
        // One such row must not cost the merchant the whole website.
        Warn(LangStr(6036).arg(row + 1).arg(table, oldId));
        return {};
    }
    return m_app.Products()->ItemByID(id);
}

void TVyoImportRun::ImagesTlv(const TVyoTolvaneTables& tables)
{
    const QString name = QStringLiteral("Images");
    const TEarlierTable rows = tables.Read(name);
    for (int row = 0; row < rows.rows.size(); ++row) {
        TRef<TProduct> product = MappedProduct(name, row, rows.Cell(row, QStringLiteral("ProductID")));
        if (!product)
            continue;
        const qint64 type = Integer(rows, name, row, QStringLiteral("ImageType"));
        // Type 0 is the large picture and 1 the thumbnail; rows of any other type are passed over
        // without a warning.
        if (type != 0 && type != 1)
            continue;
        // The product already exists, so it is edited directly and cancelled on any exception, as
        // SaveNew does.
        product->BeginEdit();
        try {
            if (type == 0)
                product->SetLargeImage(rows.Cell(row, QStringLiteral("FileName")));
            else
                product->SetThumbnail(rows.Cell(row, QStringLiteral("FileName")));
            product->Save();
        } catch (...) {
            product->Cancel();
            throw;
        }
        Count(QStringLiteral("product pictures"));
    }
}

void TVyoImportRun::AttachmentsTlv(const TVyoTolvaneTables& tables)
{
    const QString name = QStringLiteral("Attachments");
    const TEarlierTable rows = tables.Read(name);
    for (int row = 0; row < rows.rows.size(); ++row) {
        TRef<TProduct> product = MappedProduct(name, row, rows.Cell(row, QStringLiteral("ProductID")));
        if (!product)
            continue;
        // Each attachment row adds one file to the product's own list.
        SaveNew(product->ProductFiles()->NewProductFile(), [&](TProductFile& file) {
            file.SetFileName(rows.Cell(row, QStringLiteral("FileName")));
            file.SetTitle(rows.Cell(row, QStringLiteral("FileTitle")));
            // The edition kept the icon's file name here; the column now
            // holds a number, and a name is no number.
            file.SetFileNameImage(int(TImportValues::Integer(rows.Cell(row, QStringLiteral("FilenameImage"))).value_or(0)));
            file.SetFileType(rows.Cell(row, QStringLiteral("FileType")));
        });
        Count(QStringLiteral("product files"));
    }
}

void TVyoImportRun::CustomFieldsTlv(const TVyoTolvaneTables& tables)
{
    // Indexed by the edition's type number: 2 gives "Check box".
    static const QStringList Types{QStringLiteral("Single Line Edit box"), QStringLiteral("Multiple Line Edit box"),
                                   QStringLiteral("Check box"), QStringLiteral("A Selection from a list"),
                                   QStringLiteral("A drop down list")};
    const QString name = QStringLiteral("CustomFields");
    const TEarlierTable rows = tables.Read(name);
    TRef<TCustomFields> fields = m_app.CustomFields();
    for (int row = 0; row < rows.rows.size(); ++row) {
        TRef<TCustomField> field = fields->NewCustomField();
        SaveNew(field, [&](TCustomField& f) {
            f.SetName(rows.Cell(row, QStringLiteral("CustomFieldName")));
            f.SetDescription(rows.Cell(row, QStringLiteral("CustomFieldDescription")));
            f.SetValueList(rows.Cell(row, QStringLiteral("ValueList")));
            f.SetDefaultValue(rows.Cell(row, QStringLiteral("DefaultValue")));
            f.SetMinValue(int(Integer(rows, name, row, QStringLiteral("MinValue"))));
            f.SetMaxValue(int(Integer(rows, name, row, QStringLiteral("MaxValue"))));
            const qint64 type = Integer(rows, name, row, QStringLiteral("CustomFieldType"));
            // A type outside the list leaves the new field's own type.
            if (type >= 0 && type < Types.size())
                f.SetFieldType(Types[int(type)]);
        });
        // Maps the edition's field identifier to the new one, for LinksTlv.
        m_customFieldIds.insert(Integer(rows, name, row, QStringLiteral("CustomFieldID")), field->ID());
        Count(QStringLiteral("custom fields"));
    }
}

void TVyoImportRun::LinksTlv(const TVyoTolvaneTables& tables)
{
    const QString name = QStringLiteral("CustomFieldsLinker");
    const TEarlierTable rows = tables.Read(name);
    // One collection of every link for the whole table: a product's own
    // collections, made again for each row, cost a query each.
    TRef<TProductCustomFields> links(new TProductCustomFields(m_app.OpenSharedTable(QStringLiteral("ProductsCustomFieldsMM"))));
    for (int row = 0; row < rows.rows.size(); ++row) {
        const QString oldField = rows.Cell(row, QStringLiteral("CustomFieldID"));
        bool ok = false;
        // The field is checked first, so a row with both identifiers bad gets a warning for the
        // field only.
        const qint64 fieldId = m_customFieldIds.value(oldField.trimmed().toLongLong(&ok), -1);
        if (!ok || fieldId < 0) {
            Warn(LangStr(6037).arg(row + 1).arg(name, oldField));
            continue;
        }
        const QString oldProduct = rows.Cell(row, QStringLiteral("ProductID"));
        // The ok flag is set again here for the product identifier.
        const qint64 productId = m_productIds.value(oldProduct.trimmed().toLongLong(&ok), -1);
        if (!ok || productId < 0) {
            Warn(LangStr(6036).arg(row + 1).arg(name, oldProduct));
            continue;
        }
        // A link the table holds twice is made once.
        if (links->Link(fieldId, productId))
            Count(QStringLiteral("custom field links"));
    }
}

// Existing taxes are kept, and these rows are added to them.
void TVyoImportRun::TaxesTlv(const TVyoTolvaneTables& tables)
{
    const QString name = QStringLiteral("Taxes");
    const TEarlierTable rows = tables.Read(name);
    TRef<TTaxes> taxes = m_app.Taxes();
    for (int row = 0; row < rows.rows.size(); ++row) {
        SaveNew(taxes->Add(), [&](TTax& tax) {
            tax.SetName(rows.Cell(row, QStringLiteral("TaxName")));
            tax.SetDomesticRate(Float(rows, name, row, QStringLiteral("Dom")));
            tax.SetInternationalRate(Float(rows, name, row, QStringLiteral("Int")));
        });
        Count(QStringLiteral("taxes"));
    }
}

void TVyoImportRun::WorkflowsTlv(const TVyoTolvaneTables& tables)
{
    const QString name = QStringLiteral("WorkFlow");
    const TEarlierTable rows = tables.Read(name);
    TRef<TWorkFlows> workflows = m_app.WorkFlows();
    for (int row = 0; row < rows.rows.size(); ++row) {
        SaveNew(workflows->NewWorkflow(), [&](TWorkFlow& workflow) {
            workflow.SetName(rows.Cell(row, QStringLiteral("WorkflowName")));
            workflow.SetDescription(rows.Cell(row, QStringLiteral("Desc")));
            workflow.SetAction(int(Integer(rows, name, row, QStringLiteral("Action"))));
            workflow.SetSubject(rows.Cell(row, QStringLiteral("EmailSubject")));
            workflow.SetMessageBody(rows.Cell(row, QStringLiteral("EmailMessage")));
            workflow.SetWho(int(Integer(rows, name, row, QStringLiteral("Who"))));
            workflow.SetWhoEmail(rows.Cell(row, QStringLiteral("WhoEmail")));
            workflow.SetWebPage(rows.Cell(row, QStringLiteral("WebPage")));
            workflow.SetMode(int(Integer(rows, name, row, QStringLiteral("Mode"))));
        });
        Count(QStringLiteral("workflows"));
    }
}

// ---- the engine

TVyoImport::TVyoImport(const QString& sourcePath)
    : m_source(QFileInfo(sourcePath).absoluteFilePath())
{
    // A path typed wrong is told apart from a file of no known release.
    if (!QFileInfo(m_source).isFile())
        throw EInvalidWebsiteError(LangStr(6061).arg(QDir::toNativeSeparators(m_source)));
    // Detected from the absolute path; an unknown release is refused here with its own message.
    m_release = TEarlierRelease::Detect(m_source);
    if (m_release == TEarlierRelease::Unknown)
        throw EInvalidWebsiteError(LangStr(1543));
}

bool TVyoImport::Import(TProgress& progress)
{
    if (m_release == TEarlierRelease::Unknown)
        return false;
    // Results of an earlier call are cleared, so each import reports only itself.
    m_counts.clear();
    m_warnings.clear();
    m_logFile.clear();
    TApp& app = TApp::Instance();
    // The store must be open before anything is written.
    if (!app.IsOpen())
        throw EImportFailureError(ImportFailed + LangStr(5000));
    // The kinds the merchant looks for first, counted even when none came over.
    const auto countNothing = [this] {
        // The five kinds come first at zero, so a kind nothing came over for is still shown.
        m_counts.clear();
        for (const char* kind : {"categories", "products", "pages", "taxes", "pictures"})
            m_counts.append({QString::fromLatin1(kind), 0});
    };
    countNothing();

    // Made outside the try, so it outlives the transaction; it is destroyed, restoring the
    // messenger, only when Import returns or throws.
    TVyoImportRun run(*this, progress);
    bool failed = false;
    QString failure;
    try {
        // Committed only once the whole run has succeeded; any exception leaves this scope first.
        TTransaction transaction(*app.Database());
        run.Run();
        transaction.Commit();
    } catch (const EQuorvisError& error) {
        failed = true;
        failure = error.Message();
    } catch (const std::exception& error) {
        failed = true;
        // The message of a standard exception is read in the local 8-bit encoding.
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        // Not an error of the import (a progress that stops it its own
        // way): the files go as they would, and it is passed on.
        run.UndoFiles();
        run.DropBackups();
        run.SaveLog(ImportFailed);
        progress.Finish();
        throw;
    }
    // Handled after the catch, once the transaction is gone.
    if (failed) {
        // The transaction is rolled back; the files go with it, and nothing
        // was taken over.
        countNothing();
        run.UndoFiles();
        run.DropBackups();
        run.SaveLog(ImportFailed + failure);
        progress.Finish();
        throw EImportFailureError(ImportFailed + failure);
    }
    // On success the replaced files are no longer needed, and the log is written without a failure
    // line.
    run.DropBackups();
    run.SaveLog(QString());
    progress.Finish();
    return true;
}
