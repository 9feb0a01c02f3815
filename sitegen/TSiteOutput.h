#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The output folder of a site build and what the build put into it: each
// file by its name in the folder (always "/" and the letters the build gives
// it), whether it was written or already right, and the files that could not
// be copied. Generated files are written only when their bytes differ, and
// copies keep their source's date, so that an unchanged site keeps its dates
// and publishing sends nothing again.
//
// The folder keeps a list of the files its builds wrote (".quorvis-build"),
// so that a later build removes the pages of products, categories and pages
// that are gone, and never a file the merchant put there.
class TSiteOutput
{
public:
    explicit TSiteOutput(const QString& folder);

    // Ends with "/".
    const QString& Folder() const { return m_folder; }
    QString Path(const QString& name) const { return m_folder + name; }

    // Raises EQuorvisError when the file cannot be written.
    void Write(const QString& name, const QByteArray& bytes);
    // A copy that cannot be made is recorded in Failures(); false then.
    bool Copy(const QString& source, const QString& name);
    // A file another routine wrote or found right (true: written).
    void Record(const QString& name, bool written);
    void RecordFailure(const QString& message) { m_failures.append(message); }

    // Whether this build has already written, copied or found right this file.
    bool Has(const QString& name) const { return m_files.contains(name); }
    const QMap<QString, bool>& Files() const { return m_files; }
    const QStringList& Failures() const { return m_failures; }
    int Written() const;
    int Unchanged() const;

    // Remembers what this build wrote. A complete build first removes the
    // files an earlier build wrote that this one did not; an incomplete one
    // removes nothing and remembers both. The number removed.
    //
    // `inputs` is the digest of what the build was made from (TBuildInputs),
    // given only for a complete build without failures; it is kept with the
    // size and time of every file, and with those of every file copied in
    // from outside `watched` (folders the digest covers already), so that
    // UpToDate can tell later that nothing changed.
    int Forget(bool complete, const QByteArray& inputs = QByteArray(), const QStringList& watched = QStringList());
    // True when the last complete build had these inputs and every file it
    // made, and every file it copied from elsewhere, is still as it left it.
    // The files then count as found right.
    bool UpToDate(const QByteArray& inputs);
    static constexpr const char* ManifestName = ".quorvis-build";

private:
    QString m_folder;
    QMap<QString, bool> m_files;
    // Where each copied file came from.
    QMap<QString, QString> m_sources;
    QStringList m_failures;
    QSet<QString> m_failed;
};
