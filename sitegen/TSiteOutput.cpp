#include "TSiteOutput.h"

#include "TFileWriter.h"
#include "TPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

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
    m_sources.insert(name, source);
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

namespace {

constexpr const char* ManifestHeader = "#quorvis-build 2";

// A file's size and time to the nanosecond, as one text; empty when it is not
// a file.
QByteArray FileState(const QString& file)
{
    struct stat st{};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QByteArray();
    return QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

bool IsUnder(const QString& file, const QStringList& folders)
{
    const QString clean = QDir::cleanPath(file);
    for (const QString& folder : folders)
        if (!folder.isEmpty() && clean.startsWith(TPaths::WithTrailingSlash(QDir::cleanPath(folder))))
            return true;
    return false;
}

} // namespace

int TSiteOutput::Forget(bool complete, const QByteArray& inputs, const QStringList& watched)
{
    const QString manifest = Path(QLatin1String(ManifestName));
    int removed = 0;
    QStringList kept;
    QFile previous(manifest);
    if (previous.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = previous.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QString name = QString::fromUtf8(line.left(line.indexOf('\t') < 0 ? line.size() : line.indexOf('\t')));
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
    const bool upToDate = complete && !inputs.isEmpty() && m_failures.isEmpty();
    QByteArray list = QByteArray(ManifestHeader) + '\n';
    if (upToDate) {
        list += "#inputs " + inputs + '\n';
        for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
            if (!IsUnder(it.value(), watched))
                list += "#source " + FileState(it.value()) + '\t' + it.value().toUtf8() + '\n';
    }
    for (const QString& name : std::as_const(names))
        list += name.toUtf8() + '\t' + FileState(Path(name)) + '\n';
    TFileWriter::WriteIfChanged(manifest, list);
    return removed;
}

bool TSiteOutput::UpToDate(const QByteArray& inputs)
{
    QFile file(Path(QLatin1String(ManifestName)));
    if (inputs.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines.at(0) != ManifestHeader || lines.at(1) != "#inputs " + inputs)
        return false;
    QStringList names;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return false;
        if (line.startsWith("#source ")) {
            const QByteArray state = line.mid(8, tab - 8);
            if (state.isEmpty() || FileState(QString::fromUtf8(line.mid(tab + 1))) != state)
                return false;
            continue;
        }
        const QString name = QString::fromUtf8(line.left(tab));
        const QByteArray state = line.mid(tab + 1);
        // Only files inside the folder count: a damaged list proves nothing.
        if (state.isEmpty() || name.contains(QStringLiteral("..")) || name.startsWith(u'/') || FileState(Path(name)) != state)
            return false;
        names.append(name);
    }
    for (const QString& name : std::as_const(names))
        Record(name, false);
    return true;
}
