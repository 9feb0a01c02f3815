/*
 * Reads delimited text from a device as records of cells. The constructor settles the encoding
 * once, from a byte-order mark or a full scan for valid UTF-8, and rewinds to just past any mark.
 * Fill then decodes the device in 64 KiB chunks into m_buffer, which m_pos walks through.
 * ReadHeadings sets the separator and the unique headings that Next relies on. Next then pads or
 * trims each later record to the heading count, collecting warnings until TakeWarnings hands them
 * over.
 */
#include "TCsvReader.h"

#include "EQuorvisError.h"
#include "TCodePage.h"
#include "TGlobalResourceManager.h"

#include <QIODevice>
#include <QSet>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
// Code-page numbers for the two UTF-16 byte orders, known only from their marks.
constexpr int Utf16LE = 1200;
constexpr int Utf16BE = 1201;

// Text a spreadsheet would take for a formula is written with an apostrophe
// before it (TExportTemplate); reading drops that apostrophe again, so that a
// file exported by the program imports back unchanged.
bool IsGuardedFormula(const QString& cell)
{
    // A lone apostrophe, or one before ordinary text, stays part of the data.
    if (cell.size() < 2 || cell.at(0) != u'\'')
        return false;
    const QChar c = cell.at(1);
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

} // namespace

TCsvReader::TCsvReader(QIODevice& device, int fallbackCodePage)
    : m_device(device), m_fallbackCodePage(fallbackCodePage)
{
    DetectEncoding();
}

void TCsvReader::DetectEncoding()
{
    m_device.seek(0);
    // Peeking leaves the position at 0, so a file without a mark is scanned from its first byte.
    const QByteArray head = m_device.peek(3);
    qint64 start = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_codePage = TCodePage::Utf8;
        start = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        m_codePage = Utf16LE;
        start = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        m_codePage = Utf16BE;
        start = 2;
    } else {
        // Without a mark, a file is UTF-8 only when all of it is: a Windows
        // file in the shop's code page is almost never valid UTF-8 by chance.
        QStringDecoder utf8(QStringDecoder::Utf8);
        bool valid = true;
        // The decoder keeps its state between chunks, so a character split across two chunks is
        // not an error.
        while (valid) {
            const QByteArray chunk = m_device.read(ChunkSize);
            if (chunk.isEmpty())
                break;
            const QString text = utf8.decode(chunk); // decoding is lazy until the text is taken
            valid = !utf8.hasError();
        }
        // An empty file stays valid and counts as UTF-8.
        m_codePage = valid ? TCodePage::Utf8 : m_fallbackCodePage;
    }
    m_device.seek(start);
    // For any other code page m_decoder is left unused and Fill decodes through TCodePage.
    if (m_codePage == TCodePage::Utf8)
        m_decoder = QStringDecoder(QStringDecoder::Utf8);
    else if (m_codePage == Utf16LE)
        m_decoder = QStringDecoder(QStringDecoder::Utf16LE);
    else if (m_codePage == Utf16BE)
        m_decoder = QStringDecoder(QStringDecoder::Utf16BE);
}

bool TCsvReader::Fill()
{
    // Consumed text is dropped so the buffer holds only what is still unread.
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const qsizetype before = m_buffer.size();
    // A chunk may add no text (half a UTF-8 character, or code-page bytes with no line feed yet),
    // so reading goes on until text arrives or the device ends.
    while (m_buffer.size() == before && !m_deviceDone) {
        const QByteArray chunk = m_device.read(ChunkSize);
        if (chunk.isEmpty())
            m_deviceDone = true;
        if (m_codePage == TCodePage::Utf8 || m_codePage == Utf16LE || m_codePage == Utf16BE) {
            m_buffer += QString(m_decoder.decode(chunk));
            continue;
        }
        // A code page is decoded up to the last line feed read: no Windows
        // code page uses that byte inside a character, so no character is cut.
        m_pending += chunk;
        // Example: pending "a;b\nc" decodes "a;b\n" and keeps "c" until a later line feed or the
        // end of the device.
        qsizetype end = m_deviceDone ? m_pending.size() : m_pending.lastIndexOf('\n') + 1;
        if (end <= 0)
            continue;
        m_buffer += TCodePage::Decode(m_pending.left(end), m_codePage);
        m_pending.remove(0, end);
    }
    // False once the device gives no more text.
    return m_buffer.size() > before;
}

QChar TCsvReader::DetectSeparator(const QString& line) const
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (QChar c : line) {
        // Separators inside quotes are not counted; a doubled quote toggles twice and stays
        // inside.
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u',')
            ++commas;
        else if (c == u';')
            ++semicolons;
        else if (c == u'\t')
            ++tabs;
    }
    // Ties favour comma, then semicolon: 2 tabs, 2 semicolons and 1 comma give a tab, while 2 tabs
    // and 2 commas give a comma.
    if (tabs > commas && tabs >= semicolons)
        return u'\t';
    if (semicolons > commas)
        return u';';
    return u',';
}

void TCsvReader::ReadHeadings()
{
    // Blank lines above the headings (a spreadsheet's empty first rows) are passed over.
    while (m_pos < m_buffer.size() || Fill()) {
        const QChar c = m_buffer.at(m_pos);
        if (c != u'\n' && c != u'\r')
            break;
        ++m_pos;
        // A CR LF pair counts as one line, even when the LF arrives in the next chunk.
        if (c == u'\r') {
            if (m_pos >= m_buffer.size())
                Fill();
            if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == u'\n')
                ++m_pos;
        }
        ++m_line;
    }
    // The first line decides the separator; it is looked at before it is parsed.
    while (true) {
        // More text is read until the first line ends, the unread text passes MaxCellLength, or
        // the device ends.
        const qsizetype end = m_buffer.indexOf(u'\n', m_pos);
        if (end >= 0 || m_buffer.size() - m_pos > MaxCellLength || !Fill())
            break;
    }
    const qsizetype end = m_buffer.indexOf(u'\n', m_pos);
    // Without a line feed, the rest of the buffer stands for the first line.
    m_separator = DetectSeparator(m_buffer.mid(m_pos, end < 0 ? -1 : end - m_pos));

    TCsvRecord record;
    m_headings.clear();
    // An empty file leaves no headings.
    if (!ReadRecord(record))
        return;
    QSet<QString> seen;
    for (qsizetype i = 0; i < record.cells.size(); ++i) {
        QString heading = record.cells.at(i).trimmed();
        // An empty heading is named by its position: the third column becomes F3.
        if (heading.isEmpty())
            heading = QStringLiteral("F%1").arg(i + 1);
        const QString key = heading.toLower();
        // Case is ignored, so a heading "f2" before an empty second heading also clashes.
        if (seen.contains(key))
            throw EQuorvisError(LangStr(5868).arg(heading));
        seen.insert(key);
        m_headings.append(heading);
    }
}

bool TCsvReader::ReadRecord(TCsvRecord& record)
{
    record.cells.clear();
    if (m_pos >= m_buffer.size() && !Fill())
        return false;
    // The record is numbered by the line it starts on, even when quoted cells span several lines.
    record.line = m_line;
    QString cell;
    bool quoted = false;   // the cell began with a quote
    bool inQuotes = false; // inside that quote now
    qint64 quoteLine = 0;
    // The guard apostrophe is removed only once the whole cell is known, and quoting state is
    // reset for the next cell.
    auto finishCell = [&] {
        if (IsGuardedFormula(cell))
            cell.remove(0, 1);
        record.cells.append(cell);
        cell.clear();
        quoted = false;
    };
    while (true) {
        // An open quote at the end of input is an error naming the line it opened on; otherwise a
        // last line without a line feed still ends a record.
        if (m_pos >= m_buffer.size() && !Fill()) {
            if (inQuotes)
                throw EQuorvisError(LangStr(5866).arg(quoteLine));
            finishCell();
            return true;
        }
        const QChar c = m_buffer.at(m_pos++);
        if (inQuotes) {
            // A doubled quote is one literal quote; a lone quote closes quoting, yet later
            // characters still join the cell, so "ab"c gives abc.
            if (c == u'"') {
                if (m_pos >= m_buffer.size())
                    Fill();
                if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == u'"') {
                    cell += u'"';
                    ++m_pos;
                } else {
                    inQuotes = false;
                }
            } else {
                // Line feeds inside quotes are counted so that later line numbers stay right.
                if (c == u'\n')
                    ++m_line;
                cell += c;
            }
        } else if (c == m_separator) {
            finishCell();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r') {
                if (m_pos >= m_buffer.size())
                    Fill();
                if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == u'\n')
                    ++m_pos;
            }
            ++m_line;
            finishCell();
            return true;
        } else if (c == u'"' && cell.isEmpty() && !quoted) {
            quoted = true;
            inQuotes = true;
            quoteLine = m_line;
        } else {
            cell += c;
        }
        // The error names the line where the quote opened when the cell is quoted.
        if (cell.size() > MaxCellLength)
            throw EQuorvisError(LangStr(5867).arg(quoted ? quoteLine : m_line));
    }
}

bool TCsvReader::Next(TCsvRecord& record)
{
    // Records whose cells are all empty, such as blank lines or a row of separators only, are
    // passed over.
    while (ReadRecord(record)) {
        bool blank = true;
        for (const QString& cell : std::as_const(record.cells))
            if (!cell.isEmpty()) {
                blank = false;
                break;
            }
        if (blank)
            continue;
        // Extra cells are dropped, with a warning only when one holds text, so trailing separators
        // pass silently.
        if (record.cells.size() > m_headings.size()) {
            bool extra = false;
            for (qsizetype i = m_headings.size(); i < record.cells.size(); ++i)
                extra = extra || !record.cells.at(i).isEmpty();
            if (extra)
                m_warnings.append(LangStr(5869).arg(record.line));
            record.cells.resize(m_headings.size());
        }
        // Short records are padded with empty cells to the heading count.
        while (record.cells.size() < m_headings.size())
            record.cells.append(QString());
        return true;
    }
    return false;
}

QStringList TCsvReader::TakeWarnings()
{
    QStringList warnings;
    // Swapping hands the warnings over and empties the list, so each one is reported once.
    warnings.swap(m_warnings);
    return warnings;
}
