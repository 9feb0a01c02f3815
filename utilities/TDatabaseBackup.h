#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class TProgress;

// What a backup archive says about itself, read back from its manifest.
struct TBackupManifest
{
    QString program;
    int schemaVersion = 0;
    QString sqliteVersion;
    QDateTime made;
    QString sha256;                 // of the "store.db" entry
    QMap<QString, qint64> rowCounts; // every table of the store
    QStringList files;              // the website folder's own files, "/" separated
};

// Backups of a whole website: a consistent copy of its store plus the
// website folder's own files (HTML/, Images/, Files/), so that a restore
// recreates the website. Orders, payment methods and accounts live only in
// the store, and extra pages and pictures only in the folder, so nothing is
// left out.
//
// The store is copied through a connection of the backup's own with SQLite's
// online backup, in one read transaction: the store stays open and in use,
// and recent commits still waiting in the write-ahead log are included.
class TDatabaseBackup
{
public:
    static constexpr const char* ManifestName = "manifest.json";
    static constexpr const char* StoreEntry = "store.db";

    struct TOptions
    {
        bool pictures = true; // false leaves Images/ out
    };

    // Writes the archive: zipped at level 9 (pictures and other files that
    // are compressed already stored as they are) into ARCHIVE.partial (owner only,
    // flushed to disk), verified by reading it back, then renamed over
    // ARCHIVE. Raises EQuorvisError with language text 779 and the cause; an
    // older archive of that name is then as it was and no .partial is left.
    // Cancel counts as a failure.
    static TBackupManifest Backup(const QString& websiteFolder, const QString& archive, TProgress& progress,
                                  const TOptions& options);
    static TBackupManifest Backup(const QString& websiteFolder, const QString& archive, TProgress& progress);

    // Reads the whole archive back: every entry through its checksum, the
    // store's SHA-256 against the manifest, an integrity check of the store
    // and its row counts against the manifest. Raises EQuorvisError saying
    // what is wrong.
    static TBackupManifest VerifyArchive(const QString& archive);

    // Restores a verified archive into a new website folder (which must not
    // exist or be empty), whole or not at all.
    static TBackupManifest RestoreInto(const QString& archive, const QString& folder, TProgress& progress);

    // Restores over an existing website that is open nowhere: its store is
    // kept as store.db.pre-restore and the new one written in one
    // transaction, so the store is either the old one or the new one, never a
    // mix; the folder's own files follow, each old folder kept beside it as
    // NAME.pre-restore until the next restore.
    static TBackupManifest RestoreReplacing(const QString& archive, const QString& folder, TProgress& progress);

    // Whether some connection (this program's or another's) has the store open.
    static bool StoreInUse(const QString& storeFile);
};
