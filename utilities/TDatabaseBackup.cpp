/*
 * Backs up a website folder's store, an SQLite database, together with its HTML, Images and Files
 * folders into one zip archive, and checks and restores such archives. A backup copies the store
 * page by page into a temporary file, records a manifest (schema version, row counts, SHA-256 and
 * file list), writes the zip under a ".partial" name, checks it as a restore would, then renames
 * it into place. CheckArchive is shared by backup, verification and both restores: it extracts the
 * store and compares it with the manifest. Restores either build a new folder beside the target
 * and rename it in, or lock the live store exclusively and copy the archived pages into it.
 */
#include "TDatabaseBackup.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TProgress.h"
#include "TZipArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zip.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const QString ProgramName = QStringLiteral("Quorvis Professional 3.00");
// The website folder's own files that a backup carries besides the store.
const QStringList WebsiteFolders = {QStringLiteral("HTML"), QStringLiteral("Images"), QStringLiteral("Files")};

// Every failure here becomes an EQuorvisError, which callers catch to clean up or to add a
// heading.
[[noreturn]] void Fail(const QString& cause)
{
    throw EQuorvisError(cause);
}

// Owns one raw SQLite connection; the destructor closes it even when opening failed, since
// sqlite3_open_v2 can hand back a handle together with an error.
struct TSqlite
{
    sqlite3* db = nullptr;
    ~TSqlite()
    {
        if (db)
            sqlite3_close_v2(db);
    }
    // SQLite leaves the handle null only when it could not allocate one, hence the fixed text for
    // that case.
    QString Error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

void OpenRaw(TSqlite& handle, const QString& file, int flags)
{
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &handle.db, flags, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), handle.Error()));
    // Extended result codes make the messages from later calls more specific than the primary
    // codes would.
    sqlite3_extended_result_codes(handle.db, 1);
}

void ExecRaw(TSqlite& handle, const char* sql)
{
    if (sqlite3_exec(handle.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(handle.Error());
}

// Copies every page of `source` into `target` in one step, so under one read
// transaction of the source (a consistent moment) and one write transaction
// of the target (all or nothing).
void CopyPages(sqlite3* target, sqlite3* source)
{
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        Fail(QString::fromUtf8(sqlite3_errmsg(target)));
    // A count of -1 asks for all remaining pages in this one step.
    const int step = sqlite3_backup_step(backup, -1);
    // Finish is called whatever the step returned, since it frees the backup object; the step's
    // own error is preferred in the message.
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE || finish != SQLITE_OK)
        Fail(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : finish)),
                                           QString::fromUtf8(sqlite3_errmsg(target))));
}

void FlushToDisk(const QString& path)
{
    // Opens read-only, which is enough for fsync and also works on folders, so a rename can be
    // made durable by flushing its folder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(errno))));
    const int rc = ::fsync(fd);
    // errno is saved before close, which may overwrite it.
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL) // folders on some file systems cannot be flushed, and need not be
        Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(err))));
}

// A POSIX rename replaces an existing target in one step, but fails across file systems, so every
// work folder is made beside its destination.
void RenameOver(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(strerror(errno))));
}

// Counts rows of every table except SQLite's internal "sqlite_" ones; the map is keyed and sorted
// by table name, so two maps compare equal only with the same tables and counts.
QMap<QString, qint64> RowCounts(TDatabase& db)
{
    QMap<QString, qint64> counts;
    const QStringList tables = db.TableNames();
    for (const QString& table : tables) {
        if (table.startsWith(QStringLiteral("sqlite_")))
            continue;
        // Doubles any quote in the name, so a table named a"b is queried as "a""b".
        QString quoted = table;
        quoted.replace(u'"', QStringLiteral("\"\""));
        counts.insert(table, db.Scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(quoted)).toLongLong());
    }
    return counts;
}

QString IntegrityProblems(TDatabase& db)
{
    QStringList problems;
    TStatement check(db, QStringLiteral("PRAGMA integrity_check"));
    while (check.Step())
        problems.append(check.Value(0).toString());
    // A sound database answers with exactly one row, "ok"; anything else is joined one problem per
    // line.
    return problems == QStringList{QStringLiteral("ok")} ? QString() : problems.join(u'\n');
}

// Returns the hex digest as lowercase ASCII, the same form that the manifest stores and that
// CheckArchive compares.
QByteArray FileSha256(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), f.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// The website folder's own files, by their path there ("/" separated).
QStringList WebsiteFiles(const QString& websiteFolder, bool pictures)
{
    QStringList files;
    const QDir root(websiteFolder);
    // Only top-level folders are looked at; symbolic links are skipped both here and below.
    for (const QFileInfo& top : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        bool wanted = false;
        for (const QString& name : WebsiteFolders)
            wanted = wanted || top.fileName().compare(name, Qt::CaseInsensitive) == 0;
        // HTML, Images and Files match in any letter case; Images is dropped when pictures are not
        // wanted.
        if (!wanted || (!pictures && top.fileName().compare(QStringLiteral("Images"), Qt::CaseInsensitive) == 0))
            continue;
        // Hidden files are included, so a restore brings back the folder's contents in full.
        QDirIterator it(top.filePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(root.relativeFilePath(it.next()));
    }
    // Sorting makes the manifest and archive order the same on every run for the same folder.
    files.sort();
    return files;
}

QByteArray ManifestJson(const TBackupManifest& m)
{
    QJsonObject counts;
    for (auto it = m.rowCounts.begin(); it != m.rowCounts.end(); ++it)
        counts.insert(it.key(), it.value());
    QJsonObject o;
    o.insert(QStringLiteral("program"), m.program);
    o.insert(QStringLiteral("schemaVersion"), m.schemaVersion);
    o.insert(QStringLiteral("sqliteVersion"), m.sqliteVersion);
    // Stored in UTC with ISO format, which ParseManifest reads back with QDateTime::fromString.
    o.insert(QStringLiteral("made"), m.made.toUTC().toString(Qt::ISODate));
    o.insert(QStringLiteral("storeSha256"), m.sha256);
    o.insert(QStringLiteral("rowCounts"), counts);
    o.insert(QStringLiteral("files"), QJsonArray::fromStringList(m.files));
    return QJsonDocument(o).toJson();
}

// Missing or mistyped fields come back as empty strings, zero or an empty list; only a document
// that is not a JSON object fails here.
TBackupManifest ParseManifest(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject())
        Fail(QStringLiteral("The archive's manifest cannot be read: %1").arg(error.errorString()));
    const QJsonObject o = doc.object();
    TBackupManifest m;
    m.program = o.value(QStringLiteral("program")).toString();
    m.schemaVersion = o.value(QStringLiteral("schemaVersion")).toInt();
    m.sqliteVersion = o.value(QStringLiteral("sqliteVersion")).toString();
    m.made = QDateTime::fromString(o.value(QStringLiteral("made")).toString(), Qt::ISODate);
    m.sha256 = o.value(QStringLiteral("storeSha256")).toString();
    const QJsonObject counts = o.value(QStringLiteral("rowCounts")).toObject();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        m.rowCounts.insert(it.key(), it.value().toInteger());
    for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray())
        m.files.append(v.toString());
    return m;
}

// Discarding on destruction frees an archive without writing it, which is what any exit through an
// exception needs.
struct TZipCloser
{
    void operator()(zip_t* z) const { zip_discard(z); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

// Turns a libzip error code from zip_open into its text.
QString ZipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct TZipProgress
{
    TProgress* progress;
};

void ZipProgressed(zip_t*, double fraction, void* state)
{
    // libzip reports a fraction of the work done, so 0.37 shows as position 37 of the 100 that
    // Backup started the progress with.
    static_cast<TZipProgress*>(state)->progress->SetPosition(int(fraction * 100));
}

int ZipCancelled(zip_t*, void* state)
{
    // A nonzero answer makes libzip stop zip_close, which then fails.
    return static_cast<TZipProgress*>(state)->progress->Cancelled() ? 1 : 0;
}

void WriteZip(const QString& partial, const QString& storeCopy, const QByteArray& manifest,
              const QString& websiteFolder, const QStringList& files, TProgress& progress)
{
    int code = 0;
    // ZIP_TRUNCATE discards the empty placeholder that Backup made under this name.
    zip_t* raw = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!raw)
        Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(partial), ZipError(code)));
    TZipPtr z(raw);
    // Pictures and downloads that are compressed already are stored as they
    // are: deflating them again costs time and saves nothing.
    auto compressed = [](const QString& name) {
        static const QStringList kinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                          QStringLiteral("png"), QStringLiteral("zip"), QStringLiteral("pdf"),
                                          QStringLiteral("mp3"), QStringLiteral("mp4"), QStringLiteral("webp")};
        return kinds.contains(QFileInfo(name).suffix().toLower());
    };
    // On success the archive owns the source; when adding fails the source is freed here, since
    // libzip took no ownership of it.
    auto add = [&](const QString& name, zip_source_t* source) {
        if (!source)
            Fail(QString::fromUtf8(zip_strerror(z.get())));
        // Names are written flagged as UTF-8 so non-ASCII file names read back the same.
        const zip_int64_t index = zip_file_add(z.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            Fail(QString::fromUtf8(zip_strerror(z.get())));
        }
        if (compressed(name))
            zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        // The high 16 bits hold a Unix mode: 0100600 is a regular file readable and writable by
        // its owner only.
        zip_file_set_external_attributes(z.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100600) << 16);
    };
    // The buffer is not copied, so manifest must stay alive until zip_close below, which it does
    // as the caller's argument.
    add(QString::fromLatin1(TDatabaseBackup::ManifestName),
        zip_source_buffer(z.get(), manifest.constData(), zip_uint64_t(manifest.size()), 0));
    add(QString::fromLatin1(TDatabaseBackup::StoreEntry),
        zip_source_file(z.get(), QFile::encodeName(storeCopy).constData(), 0, -1));
    // Each file is only referenced here; its bytes are read during zip_close, which is why
    // progress and cancelling are hooked up just before it.
    for (const QString& file : files)
        add(file, zip_source_file(z.get(), QFile::encodeName(QDir(websiteFolder).filePath(file)).constData(), 0, -1));

    TZipProgress state{&progress};
    zip_register_progress_callback_with_state(z.get(), 0.01, ZipProgressed, nullptr, &state);
    zip_register_cancel_callback_with_state(z.get(), ZipCancelled, nullptr, &state);
    // On success zip_close frees the archive, so ownership is released after it; on failure z
    // still discards it.
    if (zip_close(z.get()) != 0) {
        // A failure while cancelling is reported plainly as a cancel rather than with libzip's
        // text.
        const bool cancelled = progress.Cancelled();
        const QString why = QString::fromUtf8(zip_strerror(z.get()));
        Fail(cancelled ? QStringLiteral("Cancelled.") : why);
    }
    (void)z.release();
}

// Removes a file on every way out unless kept.
class TRemoveUnlessKept
{
public:
    // Guards a temporary file through every exception path of the scope that made it.
    explicit TRemoveUnlessKept(QString file) : m_file(std::move(file)) {}
    ~TRemoveUnlessKept()
    {
        if (!m_kept)
            QFile::remove(m_file);
    }
    void Keep() { m_kept = true; }

private:
    QString m_file;
    bool m_kept = false;
};

// The archive's store, extracted and checked, in a temporary folder.
struct TCheckedArchive
{
    TBackupManifest manifest;
    std::unique_ptr<QTemporaryDir> work;
    QString storeFile;
};

// With an empty workParent the working folder goes to the system's temporary folder; otherwise it
// is a hidden ".restoring-XXXXXX" folder inside workParent, so later renames stay on one file
// system. The folder is removed when the returned value is destroyed.
TCheckedArchive CheckArchive(const QString& archive, const QString& workParent)
{
    int code = 0;
    zip_t* raw = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!raw)
        Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(archive), ZipError(code)));
    TZipPtr z(raw);

    TCheckedArchive checked;
    // QTemporaryDir replaces the XXXXXX with a unique part.
    checked.work = std::make_unique<QTemporaryDir>(workParent.isEmpty() ? QDir::tempPath() + QStringLiteral("/quorvis-verify-XXXXXX")
                                                                        : workParent + QStringLiteral("/.restoring-XXXXXX"));
    if (!checked.work->isValid())
        Fail(QStringLiteral("A working folder cannot be made: %1").arg(checked.work->errorString()));
    checked.storeFile = checked.work->filePath(QString::fromLatin1(TDatabaseBackup::StoreEntry));

    QByteArray manifestBytes;
    bool sawStore = false;
    QStringList names;
    QSet<QString> nameSet;
    // ZIP_CHECKCONS above has libzip check the archive's directory for consistency before any
    // entry is read.
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        names.append(name);
        nameSet.insert(name);
        zip_file_t* entry = zip_fopen_index(z.get(), zip_uint64_t(i), 0);
        if (!entry)
            Fail(QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_strerror(z.get()))));
        const bool isStore = name == QLatin1String(TDatabaseBackup::StoreEntry);
        const bool isManifest = name == QLatin1String(TDatabaseBackup::ManifestName);
        // Only the store entry opens the output file; other entries are read and discarded.
        QFile out(checked.storeFile);
        if (isStore && !out.open(QIODevice::WriteOnly))
            Fail(QStringLiteral("%1: %2").arg(checked.storeFile, out.errorString()));
        char buffer[65536];
        zip_int64_t read = 0;
        // Reading every entry to its end is what makes libzip compare its checksum.
        while ((read = zip_fread(entry, buffer, sizeof buffer)) > 0) {
            if (isStore && out.write(buffer, read) != read)
                Fail(QStringLiteral("%1: %2").arg(checked.storeFile, out.errorString()));
            if (isManifest)
                manifestBytes.append(buffer, qsizetype(read));
        }
        const QString error = read < 0 ? QString::fromUtf8(zip_file_strerror(entry)) : QString();
        zip_fclose(entry);
        if (read < 0)
            Fail(QStringLiteral("The entry %1 of the archive is damaged: %2").arg(name, error));
        sawStore = sawStore || isStore;
    }

    // Without both a store entry and a non-empty manifest the file is refused; an entry ending in
    // ".DB" gives a more helpful message.
    if (!sawStore || manifestBytes.isEmpty()) {
        for (const QString& name : names) {
            if (name.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive))
                Fail(QStringLiteral("This archive is a backup of an earlier release, whose tables this version does not restore. "
                                    "Import that website instead."));
        }
        Fail(QStringLiteral("This file is not a website backup: it holds no store."));
    }
    checked.manifest = ParseManifest(manifestBytes);
    // The store's bytes must match the digest, so any change after backup is caught before the
    // rows are examined.
    if (FileSha256(checked.storeFile) != checked.manifest.sha256.toLatin1())
        Fail(QStringLiteral("The archive's store does not match its manifest."));
    for (const QString& file : checked.manifest.files) {
        if (!nameSet.contains(file))
            Fail(QStringLiteral("The archive lacks %1, which its manifest lists.").arg(file));
    }
    {
        // Scoped so the database is closed before the caller copies, extracts or renames from the
        // working folder.
        std::shared_ptr<TDatabase> db;
        try {
            db = TDatabase::Open(checked.storeFile, TDatabase::OpenMode::OpenExisting);
        } catch (const EQuorvisError& e) {
            Fail(QStringLiteral("The archive's store cannot be opened: %1").arg(e.Message()));
        }
        const QString problems = IntegrityProblems(*db);
        if (!problems.isEmpty())
            Fail(QStringLiteral("The archive's store is damaged: %1").arg(problems));
        const QMap<QString, qint64> counts = RowCounts(*db);
        // Compares table names and counts together, so an extra or missing table also fails.
        if (counts != checked.manifest.rowCounts)
            Fail(QStringLiteral("The archive's store does not hold the rows its manifest counts."));
    }
    return checked;
}

// Another connection holding the store, or one left by a crash in the middle
// of a write, keeps the file from being locked exclusively.
void LockExclusively(TSqlite& handle, const QString& storeFile)
{
    OpenRaw(handle, storeFile, SQLITE_OPEN_READWRITE);
    ExecRaw(handle, "PRAGMA locking_mode=EXCLUSIVE");
    // In exclusive locking mode SQLite keeps the lock after COMMIT, so the handle holds the store
    // until it is closed.
    if (sqlite3_exec(handle.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("The website is open (in Quorvis or another program). Close it first."));
    ExecRaw(handle, "COMMIT");
}

// The folder's child of that name in whatever letter case it exists, else as given.
QString ExistingChild(const QString& folder, const QString& name)
{
    // Reusing an existing "html" folder, for example, keeps a restore from adding a second "HTML"
    // beside it.
    const QDir dir(folder);
    for (const QString& child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (child.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(child);
    }
    return dir.filePath(name);
}

// A backup killed while the zip library wrote its archive leaves that
// library's temporary file ("<archive>.partial.XXXXXX") beside it, holding
// part of a store with the gateway's passwords; the next backup to the same
// name takes such files away.
void RemoveLeftWork(const QString& partial)
{
    const QFileInfo info(partial);
    // The part after the partial name must be a dot and six letters or digits:
    // "shop.zip.partial.a1B2c3" is removed, "shop.zip.partial.old" is not.
    static const QRegularExpression left(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (left.match(QStringView(name).mid(info.fileName().size())).hasMatch())
            QFile::remove(folder.filePath(name));
}

} // namespace

TBackupManifest TDatabaseBackup::Backup(const QString& websiteFolder, const QString& archive, TProgress& progress)
{
    return Backup(websiteFolder, archive, progress, TOptions());
}

TBackupManifest TDatabaseBackup::Backup(const QString& websiteFolder, const QString& archive, TProgress& progress,
                                        const TOptions& options)
{
    // Everything is written under this name and renamed to the archive only once the result has
    // been checked.
    const QString partial = archive + QStringLiteral(".partial");
    // The progress is cancellable; cancelling is noticed before zipping and during zip_close.
    progress.Start(LangStr(977), 100, true);
    try {
        const QString storeFile = QDir(websiteFolder).filePath(QString::fromLatin1(StoreFileName));
        if (!QFileInfo(storeFile).isFile())
            Fail(QStringLiteral("%1 holds no store.").arg(QDir::toNativeSeparators(websiteFolder)));

        // Made first, owner only: the store holds the payment gateway's passwords.
        const int fd = ::open(QFile::encodeName(partial).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The fchmod below sets 0600 even when an existing file with another mode was truncated,
        // since open applies its mode only when creating.
        if (fd < 0)
            Fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(partial), QString::fromLocal8Bit(strerror(errno))));
        ::fchmod(fd, 0600);
        ::close(fd);
        TRemoveUnlessKept removePartial(partial);
        // Runs after the placeholder exists, and leaves it alone, because its name has no suffix
        // after ".partial".
        RemoveLeftWork(partial);

        // The store copy waits here outside the website folder until it is zipped; the folder goes
        // when the scope ends.
        QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quorvis-backup-XXXXXX"));
        if (!work.isValid())
            Fail(work.errorString());
        const QString copy = work.filePath(QString::fromLatin1(StoreEntry));

        TBackupManifest manifest;
        manifest.program = ProgramName;
        manifest.sqliteVersion = QString::fromLatin1(sqlite3_libversion());
        manifest.made = QDateTime::currentDateTimeUtc();
        {
            // The live store is read through the program's own connection, so pages are copied as
            // that connection sees them.
            std::shared_ptr<TDatabase> source = TDatabase::Open(storeFile, TDatabase::OpenMode::OpenExisting);
            TSqlite target;
            OpenRaw(target, copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            // Both handles go out of scope here, so the copy is closed before it is reopened
            // below.
            CopyPages(target.db, source->Handle());
        }
        {
            std::shared_ptr<TDatabase> db = TDatabase::Open(copy, TDatabase::OpenMode::OpenExisting);
            // Switches the copy to a rollback journal so the archived store is one self-contained
            // file.
            db->Exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            manifest.schemaVersion = db->Scalar(QStringLiteral("PRAGMA user_version")).toInt();
            manifest.rowCounts = RowCounts(*db);
        }
        // Hashed only after the copy has been closed, so the digest covers its final bytes.
        manifest.sha256 = QString::fromLatin1(FileSha256(copy));
        // An archive written inside the website folder is no part of it.
        const QDir root(websiteFolder);
        // Paths are compared after resolving, so an archive inside one of the website folders is
        // skipped even when reached by another path.
        for (const QString& file : WebsiteFiles(websiteFolder, options.pictures)) {
            const QString path = QFileInfo(root.filePath(file)).canonicalFilePath();
            if (path != QFileInfo(partial).canonicalFilePath() && path != QFileInfo(archive).canonicalFilePath())
                manifest.files.append(file);
        }
        if (progress.Cancelled())
            Fail(QStringLiteral("Cancelled."));

        // The manifest lists exactly the files that are zipped, which CheckArchive later relies
        // on.
        WriteZip(partial, copy, ManifestJson(manifest), websiteFolder, manifest.files, progress);
        ::chmod(QFile::encodeName(partial).constData(), 0600);
        // The archive is flushed before it is checked and renamed, so the name never points at
        // data still in memory.
        FlushToDisk(partial);
        // The result is discarded: this only checks the new archive as a restore would, failing
        // the backup if anything is off.
        CheckArchive(partial, QString());
        // Replaces any older archive of the same name only after the check passed.
        RenameOver(partial, archive);
        // After the rename the partial name no longer exists, so there is nothing left to remove.
        removePartial.Keep();
        // Flushing the folder makes the rename itself durable.
        FlushToDisk(QFileInfo(archive).absolutePath());
        progress.Finish();
        return manifest;
    } catch (const EQuorvisError& e) {
        // Removed here as well as by the guard, so it is gone before the error reaches the caller.
        QFile::remove(partial);
        progress.Finish();
        // Adds the program's own heading to the message before passing it on.
        throw EQuorvisError(LangStr(779) + u'\n' + e.Message());
    }
}

TBackupManifest TDatabaseBackup::VerifyArchive(const QString& archive)
{
    // Reads and checks the whole archive without changing anything; the working folder is removed
    // on return.
    return CheckArchive(archive, QString()).manifest;
}

TBackupManifest TDatabaseBackup::RestoreInto(const QString& archive, const QString& folder, TProgress& progress)
{
    const QFileInfo target(folder);
    // A missing target or an empty folder may be restored into; a file or a non-empty folder is
    // refused.
    if (target.exists() && (!target.isDir() || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)))
        Fail(QStringLiteral("%1 already exists and is not empty: restore into a new folder, or replace that website.")
                 .arg(QDir::toNativeSeparators(folder)));
    const QString parent = target.absolutePath();
    if (!QDir().mkpath(parent))
        Fail(QStringLiteral("%1 cannot be made.").arg(QDir::toNativeSeparators(parent)));
    progress.Start(QString(), 0, false);
    // Everything is put together beside the target and renamed into place
    // last, so the website folder appears whole or not at all.
    TCheckedArchive checked = CheckArchive(archive, parent);
    // The working folder sits inside the target's parent, so this staging folder can be renamed
    // into place.
    const QString staged = checked.work->path() + QStringLiteral("/website");
    // Extracts every entry, including the store and manifest, after the checks have passed.
    TZipArchive::Extract(archive, staged, progress);
    // The manifest belongs to the archive, not to the website.
    QFile::remove(staged + u'/' + QString::fromLatin1(ManifestName));
    // Only the store is flushed before the rename.
    FlushToDisk(staged + u'/' + QString::fromLatin1(StoreEntry));
    // An empty target folder is removed so the staged folder can take its name.
    if (target.exists() && !QDir().rmdir(folder))
        Fail(QStringLiteral("%1 cannot be replaced.").arg(QDir::toNativeSeparators(folder)));
    // The website folder appears under its final name in this one step.
    RenameOver(staged, target.absoluteFilePath());
    FlushToDisk(parent);
    progress.Finish();
    return checked.manifest;
}

TBackupManifest TDatabaseBackup::RestoreReplacing(const QString& archive, const QString& folder, TProgress& progress)
{
    const QString storeFile = QDir(folder).filePath(QString::fromLatin1(StoreFileName));
    if (!QFileInfo(storeFile).isFile())
        Fail(QStringLiteral("%1 holds no website to replace.").arg(QDir::toNativeSeparators(folder)));
    progress.Start(QString(), 0, false);
    // Held until the function returns, so no other connection can open the store during the
    // restore.
    TSqlite live;
    LockExclusively(live, storeFile);

    // The working folder goes inside the website folder, so staged folders can be renamed into it.
    TCheckedArchive checked = CheckArchive(archive, QFileInfo(folder).absoluteFilePath());

    // The old store, kept whole before anything changes.
    const QString kept = storeFile + QStringLiteral(".pre-restore");
    {
        const QString keeping = kept + QStringLiteral(".partial");
        // Clears a half-made copy left by an earlier attempt before SQLite opens the name.
        QFile::remove(keeping);
        TRemoveUnlessKept removeKeeping(keeping);
        {
            TSqlite copy;
            OpenRaw(copy, keeping, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            // Copies through the locking connection itself, which the exclusive lock does not
            // block.
            CopyPages(copy.db, live.db);
        }
        ::chmod(QFile::encodeName(keeping).constData(), 0600);
        FlushToDisk(keeping);
        // The previous ".pre-restore" store is replaced only once the new one is complete and
        // flushed.
        RenameOver(keeping, kept);
        removeKeeping.Keep();
    }
    {
        TSqlite restored;
        OpenRaw(restored, checked.storeFile, SQLITE_OPEN_READONLY);
        // The archived store's pages overwrite the live one in a single write transaction, so a
        // failure leaves the old store in place.
        CopyPages(live.db, restored.db);
    }

    const QString staged = checked.work->path() + QStringLiteral("/website");
    // The store extracted here is not used; only the three folders are moved in, and the rest goes
    // with the working folder.
    TZipArchive::Extract(archive, staged, progress);
    for (const QString& name : WebsiteFolders) {
        const QString from = staged + u'/' + name;
        if (!QFileInfo(from).isDir())
            continue; // left out of the backup (pictures), so kept as they are
        // Each folder present in the archive is swapped: the current one is moved to
        // ".pre-restore", and the restored one takes its place.
        const QString current = ExistingChild(folder, name);
        const QString aside = current + QStringLiteral(".pre-restore");
        // Only one earlier copy is kept; the previous restore's leftovers are removed first.
        if (QFileInfo::exists(aside))
            QDir(aside).removeRecursively();
        if (QFileInfo::exists(current))
            RenameOver(current, aside);
        RenameOver(from, current);
    }
    // Flushing the website folder makes the renames durable.
    FlushToDisk(folder);
    progress.Finish();
    return checked.manifest;
}

bool TDatabaseBackup::StoreInUse(const QString& storeFile)
{
    try {
        // The probe closes at the end of the try block, which releases any lock it took.
        TSqlite probe;
        LockExclusively(probe, storeFile);
        return false;
    } catch (const EQuorvisError&) {
        // Any failure, including a store that cannot be opened, counts as in use.
        return true;
    }
}
