/*
 * Keeps an INI file as a list of its text lines and answers every read and write by scanning those
 * lines again, so there is no separate index that could drift from the text. The constructor notes
 * the byte-order mark, the line-end style and whether the bytes decode as UTF-8, then splits the
 * text into m_lines; Text and UpdateFile rebuild the bytes with the same three choices.
 * FindSection, SectionEnd and FindKey turn names into line indexes, the writers edit m_lines in
 * place and set m_modified, and UpdateFile clears it only after a successful save.
 */
#include "TIniFile.h"

#include "EQuorvisError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Returns the trimmed text between the leading "[" and the first "]", so "  [ Colors ] ; note"
// gives "Colors" and "[a]b]" gives "a"; a line that is not a header gives an empty string.
QString SectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return QString();
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return QString();
    return t.mid(1, close - 1).trimmed();
}

// A trimmed line that starts with "[" and holds a "]" anywhere is a header, so "[x" alone is an
// ordinary line; ParseKeyLine rejects headers, so a header never reads as a key.
bool IsSectionLine(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.contains(u']');
}

// Windows-1252 where it differs from Latin-1 (0x80 to 0x9F): the euro sign,
// curly quotes, dashes. The five bytes it leaves undefined keep their Latin-1
// meaning, as Windows itself reads them, so every file reads and is written
// back byte for byte.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One byte becomes one character, so the text is exactly as long as the file; only bytes 0x80 to
// 0x9F go through the table.
QString FromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? Windows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

// A character the code page has no place for is written as "?", as Windows does.
QByteArray ToWindows1252(const QString& text)
{
    // One byte per UTF-16 unit: "€" (0x20AC) is found at index 0 and becomes 0x80. A character
    // outside the BMP is two surrogate units, and each of them becomes "?".
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            for (int k = 0; k < 32; ++k) {
                if (Windows1252High[k] == c) {
                    b = char(0x80 + k);
                    break;
                }
            }
        }
        bytes[i] = b;
    }
    return bytes;
}

} // namespace

// The name is kept even when the file cannot be opened, so UpdateFile later creates it.
TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    // The mark is written back: the rest of the file stays as its editor left it.
    m_bom = bytes.startsWith("\xEF\xBB\xBF");
    if (m_bom)
        bytes.remove(0, 3);
    // CRLF is chosen when any CRLF appears or when there is no LF at all, so an empty or one-line
    // file is written with CRLF.
    m_crlf = bytes.contains("\r\n") || !bytes.contains('\n');
    // Theme files written on Windows are often in the ANSI code page, not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // A single invalid UTF-8 sequence makes the whole file read as Windows-1252, and m_windows1252
    // makes UpdateFile encode it the same way.
    if (utf8.hasError()) {
        m_windows1252 = true;
        text = FromWindows1252(bytes);
    }
    // CRLF is replaced before lone CR, otherwise each "\r\n" would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    m_lines = text.split(u'\n');
    // "a\nb\n" splits into "a", "b" and "", and dropping the empty last item lets Text add exactly
    // one line end back; an empty file leaves no lines at all.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

// Lines starting with ";" are comments. A line with no "=" or starting with "=" is no key; the
// value loses one pair of enclosing quotes, so "\"x\"" gives x, while a lone "\"" stays.
bool TIniFile::ParseKeyLine(const QString& line, QString* key, QString* value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || IsSectionLine(t))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    QString v = t.mid(eq + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    *value = v;
    return !key->isEmpty();
}

// The argument is trimmed and compared without case; when two sections share a name, the first one
// wins for every read and write.
int TIniFile::FindSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (IsSectionLine(m_lines[i]) && SectionName(m_lines[i]).compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Returns the index of the next header, or the line count, so blank and comment lines before that
// header belong to this section.
int TIniFile::SectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < m_lines.size() && !IsSectionLine(m_lines[i]))
        ++i;
    return i;
}

int TIniFile::FindKey(int sectionLine, const QString& key) const
{
    const int end = SectionEnd(sectionLine);
    QString k;
    QString v;
    // The first matching key wins; later duplicates are never read, replaced or deleted.
    for (int i = sectionLine + 1; i < end; ++i)
        if (ParseKeyLine(m_lines[i], &k, &v) && k.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int s = FindSection(section);
    if (s < 0)
        return defaultValue;
    const int line = FindKey(s, key);
    if (line < 0)
        return defaultValue;
    QString k;
    QString v;
    // "key=" returns an empty string rather than the default, because the key exists.
    ParseKeyLine(m_lines[line], &k, &v);
    return v;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = ReadString(section, key).trimmed();
    bool ok = false;
    // "0x1F" or "0X1f" fails as decimal and reads as hex 31; a missing key, an empty value, text
    // out of int range or "-0x1" all give the default.
    int value = text.toInt(&ok);
    if (!ok && text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any non-zero integer is true; text such as "true" is no integer and yields the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const int s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QStringList sections;
    for (const QString& line : m_lines)
        if (IsSectionLine(line))
            sections.append(SectionName(line));
    return sections;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    const int s = FindSection(section);
    if (s < 0)
        return keys;
    const int end = SectionEnd(s);
    QString k;
    QString v;
    for (int i = s + 1; i < end; ++i)
        if (ParseKeyLine(m_lines[i], &k, &v))
            keys.append(k);
    return keys;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    int s = FindSection(section);
    const QString newLine = key.trimmed() + u'=' + value;
    if (s < 0) {
        // A new section goes at the end, after one blank line unless the file is empty or already
        // ends in a blank line.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section.trimmed() + u']');
        m_lines.append(newLine);
        m_modified = true;
        return;
    }
    const int line = FindKey(s, key);
    if (line >= 0) {
        QString k;
        QString v;
        ParseKeyLine(m_lines[line], &k, &v);
        // Keep the key's own spelling; only the value changes.
        const QString replaced = k + u'=' + value;
        if (m_lines[line] != replaced) {
            m_lines[line] = replaced;
            m_modified = true;
        }
        return;
    }
    // New keys go after the section's last non-blank line.
    int insertAt = SectionEnd(s);
    // With a header at 3, a key at 4, a blank at 5 and the next header at 6, insertAt goes from 6
    // to 5; the key lands at 5 and the blank moves down to stay before the header. The s + 1 bound
    // puts the key right after the header of an empty section.
    while (insertAt > s + 1 && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, newLine);
    m_modified = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    const int s = FindSection(section);
    if (s < 0)
        return;
    const int line = FindKey(s, key);
    if (line >= 0) {
        m_lines.removeAt(line);
        m_modified = true;
    }
}

void TIniFile::EraseSection(const QString& section)
{
    const int s = FindSection(section);
    if (s < 0)
        return;
    const int end = SectionEnd(s);
    // Removes the header and every line up to the next header, including its comments and blank
    // lines.
    m_lines.erase(m_lines.begin() + s, m_lines.begin() + end);
    m_modified = true;
}

QString TIniFile::Text() const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = m_lines.join(eol);
    if (!m_lines.isEmpty())
        text += eol;
    return text;
}

void TIniFile::UpdateFile()
{
    // A file that does not exist yet is written even when nothing changed; with no lines that
    // gives an empty file, or a bare mark.
    if (!m_modified && QFile::exists(m_fileName))
        return;
    QSaveFile file(m_fileName);
    const QString text = Text();
    const QByteArray bytes = (m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + (m_windows1252 ? ToWindows1252(text) : text.toUtf8());
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves the old
    // file; m_modified stays set when this throws.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EQuorvisError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, file.errorString()));
    m_modified = false;
}
