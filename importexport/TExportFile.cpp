/*
 * Gathers an export's lines as UTF-8, first in a memory block and then in a temporary spool file
 * once the block reaches about a megabyte. Each line's end offset is kept so that lines can be
 * found again. While lines are appended, it notes whether all of them are ASCII and records the
 * first character the code page cannot encode. WriteTo streams the spool into the target through
 * TFileWriter::WriteAtomically: bytes are copied as they are when they already match the target
 * encoding, and otherwise converted line by line. Lines reads the whole spool back and splits it
 * at the recorded ends.
 */
#include "TExportFile.h"

#include "EQuorvisError.h"
#include "TCodePage.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"

#include <QDir>
#include <QIODevice>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// Lines are kept back and written to the spool in blocks of about this size.
constexpr qsizetype SpoolBlock = 1 << 20;

bool IsAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

TExportFile::TExportFile(Layout layout, int codePage)
    : m_layout(layout), m_codePage(codePage),
      m_separator(layout == Layout::Feed ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n"))
{
    // Feed files are always UTF-8, so the code-page probe is skipped and m_asciiSame stays false.
    if (m_layout == Layout::Feed)
        return;
    // The code page is probed once with characters 1 to 127; only when they encode to exactly
    // their own bytes may ASCII lines later be copied without converting.
    QString ascii;
    for (char16_t c = 1; c < 0x80; ++c)
        ascii.append(QChar(c));
    const TCodePage::TEncoded encoded = TCodePage::Encode(ascii, m_codePage);
    m_asciiSame = encoded.Ok() && encoded.bytes == ascii.toLatin1();
}

TExportFile::~TExportFile() = default;

void TExportFile::Append(const QString& line, const QString& label)
{
    AppendUtf8(line.toUtf8(), label);
}

void TExportFile::AppendUtf8(const QByteArray& line, const QString& label)
{
    const bool ascii = IsAscii(line);
    m_allAscii = m_allAscii && ascii;
    // The code page is tested only until the first unencodable character is found, and never for
    // an ASCII line when ASCII encodes unchanged; only that first character and its label are
    // kept.
    if (m_layout != Layout::Feed && m_unencodable.isEmpty() && !(m_asciiSame && ascii)) {
        const TCodePage::TEncoded encoded = TCodePage::Encode(QString::fromUtf8(line), m_codePage);
        if (!encoded.Ok()) {
            m_unencodable = encoded.unencodable;
            m_unencodableLabel = label;
        }
    }
    m_pending.append(line);
    m_pending.append(m_separator);
    // m_size counts every appended byte, spooled or not, so each end is an absolute spool offset:
    // lines "ab" then "c" with CR LF give ends 4 and 7.
    m_size += line.size() + m_separator.size();
    m_ends.push_back(m_size);
    if (m_pending.size() >= SpoolBlock)
        Flush();
}

void TExportFile::Flush() const
{
    if (m_pending.isEmpty())
        return;
    // Flush is const so that Lines and WriteTo can call it; m_pending is mutable, and creating the
    // spool needs the cast.
    auto* self = const_cast<TExportFile*>(this);
    if (!m_spool) {
        self->m_spool = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quorvis-export-XXXXXX"));
        if (!m_spool->open())
            throw EQuorvisError(QStringLiteral("Cannot write %1: %2").arg(QDir::tempPath(), m_spool->errorString()));
    }
    // Seeks to the end before writing because ReadBack may have moved the position.
    m_spool->seek(m_spool->size());
    if (m_spool->write(m_pending) != m_pending.size() || !m_spool->flush())
        throw EQuorvisError(QStringLiteral("Cannot write %1: %2").arg(m_spool->fileName(), m_spool->errorString()));
    m_pending.clear();
}

QByteArray TExportFile::ReadBack(qint64 from, qint64 to) const
{
    // No spool or an empty range gives no bytes; callers flush first, so every appended line is in
    // the spool by then.
    if (!m_spool || to <= from)
        return QByteArray();
    m_spool->seek(from);
    const QByteArray bytes = m_spool->read(to - from);
    if (bytes.size() != to - from)
        throw EQuorvisError(QStringLiteral("Cannot read %1: %2").arg(m_spool->fileName(), m_spool->errorString()));
    return bytes;
}

QStringList TExportFile::Lines() const
{
    Flush();
    const QByteArray all = ReadBack(0, m_size);
    QStringList lines;
    lines.reserve(qsizetype(m_ends.size()));
    qint64 start = 0;
    for (const qint64 end : m_ends) {
        // A line runs from the previous end to this end minus the separator's size, so the
        // separator is left out and line breaks inside the line are kept.
        lines.append(QString::fromUtf8(all.constData() + start, end - m_separator.size() - start));
        start = end;
    }
    return lines;
}

void TExportFile::CheckWritable() const
{
    if (m_layout == Layout::Myob && !m_unencodable.isEmpty())
        throw EQuorvisError(LangStr(5878).arg(m_unencodableLabel, m_unencodable));
}

void TExportFile::WriteTo(const QString& fileName) const
{
    CheckWritable();
    Flush();
    // Feed layout, a UTF-8 code page, or a character that failed to encode each give UTF-8 output;
    // the last case reaches here only for Csv, since CheckWritable has already raised for Myob.
    const bool utf8 = m_layout == Layout::Feed || m_codePage == TCodePage::Utf8 || !m_unencodable.isEmpty();
    const auto fill = [&](QIODevice& out) {
        // A Csv file that falls back to UTF-8 starts with the UTF-8 byte-order mark, so it is not
        // read in the shop's code page.
        if (m_layout == Layout::Csv && !m_unencodable.isEmpty() && out.write("\xEF\xBB\xBF", 3) != 3)
            return false;
        if (utf8 || (m_asciiSame && m_allAscii)) {
            // The spool's bytes are the file's.
            for (qint64 at = 0; at < m_size; at += SpoolBlock) {
                const QByteArray block = ReadBack(at, std::min(m_size, at + SpoolBlock));
                if (out.write(block) != block.size())
                    return false;
            }
            return true;
        }
        // A block of whole lines at a time, each line converted.
        QByteArray block;
        qint64 start = 0;
        std::size_t next = 0;
        while (next < m_ends.size()) {
            std::size_t last = next;
            // The group grows while the next line still ends within SpoolBlock bytes of start; a
            // single line longer than that is still read whole on its own.
            while (last + 1 < m_ends.size() && m_ends[last + 1] - start <= SpoolBlock)
                ++last;
            const QByteArray chunk = ReadBack(start, m_ends[last]);
            qint64 from = start;
            for (std::size_t i = next; i <= last; ++i) {
                const QByteArray line = QByteArray::fromRawData(chunk.constData() + (from - start),
                                                                m_ends[i] - m_separator.size() - from);
                // An ASCII line is copied as it is when ASCII encodes unchanged; every other line
                // is decoded from UTF-8 and encoded in the code page.
                if (m_asciiSame && IsAscii(line))
                    block.append(line);
                else
                    block.append(TCodePage::Encode(QString::fromUtf8(line), m_codePage).bytes);
                block.append(m_separator);
                from = m_ends[i];
            }
            start = m_ends[last];
            next = last + 1;
            if (out.write(block) != block.size())
                return false;
            block.clear();
        }
        return true;
    };
    QString error;
    // Any false return from fill, or failure inside the writer, raises with the native file name
    // and the writer's error text.
    if (!TFileWriter::WriteAtomically(fileName, fill, &error))
        throw EQuorvisError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(fileName), error));
}
