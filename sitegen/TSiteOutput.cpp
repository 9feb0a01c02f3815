#include "TSiteOutput.h"

#include "TFileWriter.h"
#include "TPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TSiteOutput::TSiteOutput(const QString& folder)
    : m_folder(TPaths::WithTrailingSlash(QDir::cleanPath(folder)))
{
}

void TSiteOutput::Write(const QString& name, const QByteArray& bytes)
{
    Record(name, TFileWriter::WriteIfChanged(Path(name), bytes, TFileWriter::Flush::No));
}

bool TSiteOutput::Copy(const QString& source, const QString& name)
{
    // A picture shown on many pages is copied (or found missing) once per build.
    if (m_files.contains(name))
        return true;
    if (m_failed.contains(name))
        return false;
    const QString target = Path(name);
    QString error;
    if (TFileWriter::CopyKeepingDate(source, target, &error, TFileWriter::Flush::No)) {
        Record(name, true);
        return true;
    }
    if (error.isEmpty()) { // the same file is there already
        Record(name, false);
        return true;
    }
    m_failed.insert(name);
    m_failures.append(QStringLiteral("%1: %2").arg(name, error));
    return false;
}

void TSiteOutput::Record(const QString& name, bool written)
{
    bool& entry = m_files[name];
    entry = entry || written;
}

int TSiteOutput::Written() const
{
    int n = 0;
    for (bool written : m_files)
        n += written ? 1 : 0;
    return n;
}

int TSiteOutput::Unchanged() const
{
    return int(m_files.size()) - Written();
}

int TSiteOutput::Forget(bool complete)
{
    const QString manifest = Path(QLatin1String(ManifestName));
    int removed = 0;
    QStringList kept;
    QFile previous(manifest);
    if (previous.open(QIODevice::ReadOnly)) {
        const QStringList names = QString::fromUtf8(previous.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& name : names) {
            if (m_files.contains(name))
                continue;
            if (!complete) {
                kept.append(name);
                continue;
            }
            // Only what lies inside the folder: a damaged list cannot reach beyond it.
            const QString file = TPaths::Resolve(m_folder, name);
            if (file.isEmpty() || !TPaths::IsStrictlyInside(m_folder, file) || !QFileInfo(file).isFile())
                continue;
            if (QFile::remove(file))
                ++removed;
        }
    }
    QStringList names = m_files.keys() + kept;
    names.sort();
    QByteArray list;
    for (const QString& name : std::as_const(names))
        list += name.toUtf8() + '\n';
    TFileWriter::WriteIfChanged(manifest, list);
    return removed;
}
