/*
 * Opens a comma-separated file as an import source whose records come from one TCsvReader. The
 * constructor opens the file and reads its headings, so Columns and Next work as soon as it
 * returns. Count counts through a second handle and reader on the same file, so it does not move
 * the position Next reads from.
 */
#include "TCsvSource.h"

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"
#include "TPaths.h"

#include <QFileInfo>

TCsvSource::TCsvSource(const QString& fileName, int codePage) : m_file(fileName), m_codePage(codePage)
{
    // An open failure and a name that is not a plain file raise the same message, naming the file
    // and the device's error text.
    if (!m_file.open(QIODevice::ReadOnly) || !QFileInfo(fileName).isFile())
        throw EQuorvisError(LangStr(5876).arg(QFileInfo(fileName).fileName(), m_file.errorString()));
    m_reader = std::make_unique<TCsvReader>(m_file, m_codePage);
    m_reader->ReadHeadings();
}

QString TCsvSource::FileOfTable(const QString& folder, const QString& table)
{
    QString name = TPaths::FromWindows(table.trimmed());
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    // The text driver of earlier releases named the table of "stock.csv" "stock#csv".
    const qsizetype hash = name.lastIndexOf(u'#');
    // Only a '#' after the first character with no '/' after it becomes the dot: "stock#csv" turns
    // into "stock.csv", while "a#b/c.csv" keeps its '#'.
    if (hash > 0 && !name.mid(hash + 1).contains(u'/'))
        name[hash] = u'.';
    if (name.isEmpty())
        return QString();
    return TPaths::Resolve(TPaths::FromWindows(folder), name);
}

qint64 TCsvSource::Count()
{
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        throw EQuorvisError(LangStr(5876).arg(QFileInfo(file).fileName(), file.errorString()));
    TCsvReader reader(file, m_codePage);
    reader.ReadHeadings();
    TCsvRecord record;
    qint64 count = 0;
    while (reader.Next(record))
        ++count;
    return count;
}

bool TCsvSource::Next(QStringList& cells, qint64& row)
{
    TCsvRecord record;
    if (!m_reader->Next(record))
        return false;
    cells = std::move(record.cells);
    row = record.line;
    return true;
}
