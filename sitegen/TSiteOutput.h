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
    int Forget(bool complete);
    static constexpr const char* ManifestName = ".quorvis-build";

private:
    QString m_folder;
    QMap<QString, bool> m_files;
    QStringList m_failures;
    QSet<QString> m_failed;
};
