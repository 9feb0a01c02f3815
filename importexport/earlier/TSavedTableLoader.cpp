/*
 * Parses a table saved as text in sections; the section of the last header line is the state.
 * [INFO] gives the version and an optional record count, [FIELD] the columns, [DATA] one row per
 * line, and in version 2 [BLOB] the memo texts. A cell "@key" is noted and filled from the memos
 * only after all lines are read, because [BLOB] follows [DATA]. The first malformed line ends the
 * load with an EEarlierFileError naming it, and LoadOrEmpty turns any such error into an empty
 * table.
 */
#include "TSavedTableLoader.h"

#include "EEarlierFileError.h"
#include "TCodePage.h"
#include "TGlobalResourceManager.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Each column, each cell and each line costs at least a byte, so the counts
// are bounded by the block; this bounds the columns of one table as well.
constexpr int MaxColumns = 4096;

[[noreturn]] void Fail(int line)
{
    // Line numbers count from 1; the checks made after the last line name the last line.
    throw EEarlierFileError(LangStr(6027).arg(line));
}

// Copies the cell and turns each backslash pair into its character: "a\tb" gives a, a tab and b. A
// backslash at the end, or before any other letter, returns false, with text holding only what was
// read so far.
bool Unescape(const QString& cell, QString& text)
{
    text.clear();
    text.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] != u'\\') {
            text.append(cell[i]);
            continue;
        }
        if (++i == cell.size())
            return false;
        switch (cell[i].unicode()) {
        case u't': text.append(u'\t'); break;
        case u'r': text.append(u'\r'); break;
        case u'n': text.append(u'\n'); break;
        case u'\\': text.append(u'\\'); break;
        default: return false;
        }
    }
    return true;
}

} // namespace

TEarlierTable TSavedTableLoader::Load(const QByteArray& bytes, int codePage)
{
    // CR LF is tried first, so such a pair splits once instead of giving a line and an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = TCodePage::Decode(bytes, codePage).split(lineBreak);

    enum class Section { None, Info, Field, Index, Data, Blob } section = Section::None;
    int version = 0;
    qint64 declaredRows = -1;
    TEarlierTable table;
    // Cells of generation 2 that refer to a memo, by row and column.
    QList<std::pair<QPair<int, int>, QString>> references;
    QHash<QString, QString> blobs;
    bool sawData = false;
    qint64 cells = 0;

    for (int number = 1; number <= lines.size(); ++number) {
        const QString& line = lines[number - 1];
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Example: "[data]" gives "DATA". [BLOB] is known only after a Version=2 line; before
            // one, or in version 1, it fails like any unknown name.
            const QString name = line.mid(1, line.size() - 2).toUpper();
            if (name == QLatin1String("INFO"))
                section = Section::Info;
            else if (name == QLatin1String("FIELD"))
                section = Section::Field;
            else if (name == QLatin1String("INDEX"))
                section = Section::Index;
            else if (name == QLatin1String("DATA")) {
                section = Section::Data;
                sawData = true;
            }
            else if (name == QLatin1String("BLOB") && version == 2)
                section = Section::Blob;
            else
                Fail(number);
            continue;
        }
        switch (section) {
        case Section::None:
            // Fail never returns, so no case falls into the next.
            Fail(number);
        case Section::Info:
            // Other keys of [INFO] are passed over. A version that is no number reads as 0 and
            // fails with the rest.
            if (line.startsWith(QLatin1String("Version="), Qt::CaseInsensitive)) {
                version = line.mid(8).trimmed().toInt();
                if (version != 1 && version != 2)
                    Fail(number);
            } else if (line.startsWith(QLatin1String("Records="), Qt::CaseInsensitive)) {
                bool ok = false;
                declaredRows = line.mid(8).trimmed().toLongLong(&ok);
                // A record count that is no number, or is negative, fails.
                if (!ok || declaredRows < 0)
                    Fail(number);
            }
            break;
        case Section::Field: {
            const qsizetype equals = line.indexOf(u'=');
            // A line with no name before "=" fails, and so does a column after the first data row,
            // which would leave the earlier rows a cell short.
            if (equals <= 0 || table.columns.size() >= MaxColumns || !table.rows.isEmpty())
                Fail(number);
            table.columns.append(line.left(equals).trimmed());
            break;
        }
        case Section::Index:
            break;
        case Section::Data: {
            // A row needs the version and the columns to have been read before it.
            if (version == 0 || table.columns.isEmpty())
                Fail(number);
            // Lines are split on real tabs before unescaping, so an escaped "\t" stays inside its
            // cell. With three columns, a line of two cells fails.
            const QStringList cellsOfLine = line.split(u'\t');
            if (cellsOfLine.size() != table.columns.size())
                Fail(number);
            cells += cellsOfLine.size();
            // Counted over all rows, so the cap bounds the whole table.
            if (cells > MaxCells)
                Fail(number);
            QStringList row;
            row.reserve(cellsOfLine.size());
            for (const QString& cell : cellsOfLine) {
                // "@7" in version 2 records its row and column and leaves the cell empty for now;
                // "@" alone, and any "@..." in version 1, is read as plain text.
                if (version == 2 && cell.size() > 1 && cell.startsWith(u'@')) {
                    references.append({{int(table.rows.size()), int(row.size())}, cell.mid(1)});
                    row.append(QString());
                    continue;
                }
                QString text;
                if (!Unescape(cell, text))
                    Fail(number);
                row.append(text);
            }
            table.rows.append(row);
            break;
        }
        case Section::Blob: {
            // The key is the text before the first "=", untrimmed, as the "@" references use it; a
            // later line with the same key replaces the earlier memo.
            const qsizetype equals = line.indexOf(u'=');
            QString text;
            if (equals <= 0 || !Unescape(line.mid(equals + 1), text))
                Fail(number);
            blobs.insert(line.left(equals), text);
            break;
        }
        }
    }
    // A table cut short would otherwise load with its last records missing.
    if (version == 0 || table.columns.isEmpty() || !sawData || (declaredRows >= 0 && declaredRows != table.rows.size()))
        Fail(lines.size());
    // Each reference must find its memo, or the whole load fails.
    for (const auto& [where, key] : references) {
        const auto it = blobs.constFind(key);
        if (it == blobs.cend())
            Fail(lines.size());
        table.rows[where.first][where.second] = *it;
    }
    return table;
}

TEarlierTable TSavedTableLoader::LoadOrEmpty(const QByteArray& bytes, int codePage)
{
    try {
        return Load(bytes, codePage);
    } catch (const EEarlierFileError&) {
        return {};
    }
}
