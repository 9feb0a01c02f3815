/*
 * Edits a theme's layout files in place. It finds colour attributes in a template or style table,
 * rewrites one chosen value, fills in the page background, keeps or restores originals, and writes
 * the layout's settings. The constructor fixes the canonical theme and layout folders, and each
 * write goes through Write after checks against those folders. Load decodes text for display, but
 * changes are made in the raw bytes at offsets found in a Latin-1 reading, so the rest of a file
 * keeps its exact bytes. Working copies are files prefixed "Mod" beside their originals.
 */
#include "TThemeEditing.h"

#include "EThemeError.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TIniFile.h"
#include "TColourText.h"
#include "TPaths.h"
#include "TThemeLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <utility>

namespace {

// Only the blanks of markup: a no-break space or a letter of another script
// never ends a value, so a text and its bytes read as Latin-1 split alike.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

bool EndsValue(QChar c)
{
    // An unquoted value stops at a blank, a quote or the end of the tag.
    return IsBlank(c) || c == u'"' || c == u'\'' || c == u'>';
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiLetterOrDigit(QChar c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// For 'bgcolor="#FF0000" width', a start at the '#' ends seven characters on, at the closing
// quote.
qsizetype ValueEnd(const QString& text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && !EndsValue(text[end]))
        ++end;
    return end;
}

// The place comes from the tag's first two letters and the kind from the sixth letter from the
// attribute's end. "bordercolor" (index 5, 'r') on a TD gives "Cell Border", and "bgcolor" ('g')
// on a TABLE gives "Table BkGround". A plain "color" on FONT is too short to have that letter and
// gives "Text".
QString Label(const QString& tagName, const QString& attribute)
{
    QString place;
    const QString tag = tagName.left(2).toUpper();
    if (tag == u"TA")
        place = QStringLiteral("Table ");
    else if (tag == u"TD")
        place = QStringLiteral("Cell ");
    else if (tag == u"FO")
        place = QStringLiteral("Text");
    else if (tag == u"BO")
        place = QStringLiteral("Page ");
    if (attribute.size() > 5) {
        const QChar before = attribute[attribute.size() - 6].toUpper();
        if (before == u'R')
            place += QStringLiteral("Border");
        else if (before == u'G')
            place += QStringLiteral("BkGround");
    }
    return place;
}

// A value the editor may write: a colour code or nothing. Anything else could
// end the attribute or the tag.
bool IsWritableValue(const QString& value)
{
    // Anchored, so "#ABCDEF" and "" pass, while "red" or a code followed by a quote does not.
    static const QRegularExpression code(QStringLiteral("^(#[0-9A-Fa-f]{6})?$"));
    return code.match(value).hasMatch();
}

bool UsesUtf8(const QByteArray& bytes)
{
    // As the producer reads templates: UTF-8 when marked or declared, else Windows-1252.
    static const QRegularExpression utf8(QStringLiteral("charset\\s*=\\s*[\"']?utf-?8"), QRegularExpression::CaseInsensitiveOption);
    // Only the first 4096 bytes are searched for a declaration, and "utf8" without the hyphen also
    // counts.
    return bytes.startsWith("\xef\xbb\xbf") || utf8.match(QString::fromLatin1(bytes.left(4096))).hasMatch();
}

QByteArray ReadBytes(const QString& fileName, bool* ok = nullptr)
{
    QFile f(fileName);
    // An empty name is never opened. Either failure gives empty bytes with ok false, which lets
    // callers tell it apart from an empty file.
    const bool open = !fileName.isEmpty() && f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = open;
    return open ? f.readAll() : QByteArray();
}

} // namespace

QString TColourEntry::Text() const
{
    // Packs the entry as value|position[label, for example "#FF0000|215[Cell Border".
    return value + u'|' + QString::number(position) + u'[' + label;
}

std::optional<QColor> TColourEntry::Colour() const
{
    // Only a full six-digit code is a colour; an empty value, which ColourAttributes also lists,
    // gives none.
    static const QRegularExpression code(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!code.match(value).hasMatch())
        return std::nullopt;
    return QColor(value);
}

TThemeEditing::TThemeEditing(const QString& themeFolder, const TThemeLayout& layout, const QString& shippedThemes,
                             const QString& programFolder, const QString& commonFiles)
    : m_themeFolder(TPaths::WithTrailingSlash(QDir::cleanPath(TPaths::FromWindows(themeFolder))))
    , m_programFolder(TPaths::WithTrailingSlash(programFolder))
    , m_commonFiles(commonFiles)
{
    const QString layoutFolder = TPaths::WithTrailingSlash(QDir::cleanPath(layout.directory));
    // canonicalFilePath resolves links and is empty for a folder that does not exist, so a missing
    // theme or layout folder ends in the error below.
    const QString theme = QFileInfo(m_themeFolder).canonicalFilePath();
    const QString inside = QFileInfo(layoutFolder).canonicalFilePath();
    // A settings file may name any folder; the editor writes only into its own theme.
    if (theme.isEmpty() || inside.isEmpty() || (inside != theme && !inside.startsWith(theme + u'/')))
        throw EThemeError(QStringLiteral("The layout's folder %1 is not inside the theme's folder %2.")
                              .arg(QDir::toNativeSeparators(layoutFolder), QDir::toNativeSeparators(m_themeFolder)));
    if (!shippedThemes.isEmpty()) {
        const QString shipped = QFileInfo(shippedThemes).canonicalFilePath();
        if (!shipped.isEmpty() && (theme == shipped || theme.startsWith(shipped + u'/')))
            throw EThemeError(QStringLiteral("The themes the program ships are not changed; edit the copy in your own themes folder."));
        // The shipped theme with the same folder name, which ShippedOriginal later takes originals
        // from.
        m_shippedTheme = TPaths::Resolve(shippedThemes, QFileInfo(theme).fileName());
    }
    // The canonical forms replace the given ones, so all later inside-checks compare resolved
    // paths.
    m_themeFolder = TPaths::WithTrailingSlash(theme);
    m_layoutFolder = TPaths::WithTrailingSlash(inside);
}

QList<TColourEntry> TThemeEditing::ColourAttributes(const QString& text)
{
    QList<TColourEntry> entries;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != u'<') {
            ++i;
            continue;
        }
        // Comments are skipped whole, so a commented-out tag yields no entry; an unclosed comment
        // ends the scan.
        if (QStringView(text).mid(i, 4) == u"<!--") {
            const qsizetype end = text.indexOf(QStringLiteral("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        qsizetype j = i + 1;
        // Closing tags are walked the same way but never yield entries.
        const bool closing = j < n && text[j] == u'/';
        if (closing)
            ++j;
        // "<#tag>" and a lone "<" are text.
        if (j >= n || !IsAsciiLetter(text[j])) {
            ++i;
            continue;
        }
        const qsizetype nameStart = j;
        while (j < n && IsAsciiLetterOrDigit(text[j]))
            ++j;
        const QString tagName = text.mid(nameStart, j - nameStart);
        while (j < n) {
            // Slashes are passed over like blanks, so "<br/>" still ends cleanly at ">".
            while (j < n && (IsBlank(text[j]) || text[j] == u'/'))
                ++j;
            if (j >= n)
                break;
            if (text[j] == u'>') {
                ++j;
                break;
            }
            if (text[j] == u'<')
                break; // an unclosed tag: the next one starts here
            const qsizetype attributeStart = j;
            while (j < n && !IsBlank(text[j]) && text[j] != u'=' && text[j] != u'>' && text[j] != u'"' && text[j] != u'\'')
                ++j;
            const QString attribute = text.mid(attributeStart, j - attributeStart);
            qsizetype k = j;
            while (k < n && IsBlank(text[k]))
                ++k;
            if (k < n && (text[k] == u'"' || text[k] == u'\'') && attribute.isEmpty()) {
                // A stray quoted text: skipped whole.
                const qsizetype close = text.indexOf(text[k], k + 1);
                j = close < 0 ? n : close + 1;
                continue;
            }
            // An attribute without "=" has no value. When not even one character was consumed, one
            // is skipped so the loop always advances.
            if (k >= n || text[k] != u'=') {
                if (j == attributeStart)
                    ++j;
                continue;
            }
            ++k;
            while (k < n && IsBlank(text[k]))
                ++k;
            qsizetype valueStart = k;
            qsizetype next = k;
            // A quoted value runs to the matching quote, an unquoted one to a blank or ">". An
            // unmatched quote takes the rest of the text.
            if (k < n && (text[k] == u'"' || text[k] == u'\'')) {
                valueStart = k + 1;
                const qsizetype close = text.indexOf(text[k], k + 1);
                next = close < 0 ? n : close + 1;
            } else {
                while (next < n && !IsBlank(text[next]) && text[next] != u'>')
                    ++next;
            }
            // Any attribute ending in "color" counts, so "bgcolor" and "bordercolor" as well as
            // "color". Named values such as "red" are not listed and so cannot be edited.
            if (!closing && attribute.endsWith(QStringLiteral("color"), Qt::CaseInsensitive)) {
                const QString value = text.mid(valueStart, ValueEnd(text, valueStart) - valueStart);
                // The stored position is one past the index of the value's first character: a
                // value starting at index 214 has position 215. An empty value is kept, so a
                // colour can be set where none is.
                if (value.isEmpty() || value.startsWith(u'#'))
                    entries.append({value.toUpper(), int(valueStart + 1), Label(tagName, attribute)});
            }
            j = next;
        }
        i = j;
        // Scripts and style sheets may say "color" anywhere: not attributes.
        if (!closing && (tagName.compare(u"script", Qt::CaseInsensitive) == 0 || tagName.compare(u"style", Qt::CaseInsensitive) == 0)) {
            // Scanning resumes at the matching closing tag, so "color" inside a script is never
            // read as an attribute. Without a closing tag, the rest of the text is skipped.
            const qsizetype end = text.indexOf(QStringLiteral("</") + tagName, i, Qt::CaseInsensitive);
            i = end < 0 ? n : end;
        }
    }
    return entries;
}

QString TThemeEditing::ReplaceColourAt(const QString& text, const QString& value, int position)
{
    // Positions start at 1. A smaller one, or a value that is not writable, leaves the text
    // unchanged.
    if (position < 1 || !IsWritableValue(value))
        return text;
    const QList<TColourEntry> entries = ColourAttributes(text);
    // The position must still start a colour value in the current text, so a position from an
    // older parse does nothing.
    const bool current = std::any_of(entries.begin(), entries.end(), [position](const TColourEntry& e) { return e.position == position; });
    if (!current)
        return text;
    const qsizetype start = position - 1;
    // Only the old value is replaced, up to where ValueEnd stops: "#FF0000" at position 215
    // becomes "#00FF00", and the quotes and everything after them stay.
    return text.left(start) + value + text.mid(ValueEnd(text, start));
}

bool TThemeEditing::IsDefaultStyle(const QString& name)
{
    return name.trimmed().isEmpty() || name.trimmed().compare(QStringLiteral("Default"), Qt::CaseInsensitive) == 0;
}

bool TThemeEditing::IsStandardColour(const QColor& colour)
{
    static const QRgb standard[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                    0xc0c0c0, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
    // Alpha is masked off, so a translucent colour still matches its listed RGB value.
    const QRgb rgb = colour.rgb() & 0xffffff;
    return std::find(std::begin(standard), std::end(standard), rgb) != std::end(standard);
}

void TThemeEditing::OfferColours(const QList<TColourEntry>& entries, QList<QColor>* offered, int limit)
{
    for (const TColourEntry& entry : entries) {
        // The limit is checked before each entry, so the list never grows past it; duplicates and
        // listed colours are skipped.
        if (offered->size() >= limit)
            return;
        const std::optional<QColor> colour = entry.Colour();
        if (colour && !IsStandardColour(*colour) && !offered->contains(*colour))
            offered->append(*colour);
    }
}

QString TThemeEditing::TemplateName(int tab)
{
    // Spelt as the build asks for them, so that both find the same working copy.
    switch (tab) {
    case Content:
        return QStringLiteral("content.htm");
    case Category:
        return QStringLiteral("categorypage.htm");
    case Product:
        return QStringLiteral("productpage.htm");
    case Cart:
        return QStringLiteral("Viewcart.htm");
    case Search:
        return QStringLiteral("Search.htm");
    default:
        return QString();
    }
}

QString TThemeEditing::InLayout(const QString& name) const
{
    const QString path = TPaths::Resolve(m_layoutFolder, name);
    if (path.isEmpty())
        return QString();
    // A link inside the folder could still lead out of it.
    if (QFileInfo::exists(path) && !TPaths::IsStrictlyInside(m_layoutFolder, path))
        return QString();
    return path;
}

QString TThemeEditing::WorkingCopyIn(const QString& folder, const QString& name, bool make)
{
    // Only a bare file name is accepted, so no name reaches another folder.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
        return QString();
    const QDir dir(folder);
    if (!dir.exists())
        return QString();
    const QString wanted = QStringLiteral("Mod") + name;
    // Names are compared case-insensitively, so "modcontent.htm" counts as the working copy of
    // "content.htm".
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QString original;
    for (const QString& entry : entries) {
        // An existing working copy is returned as soon as it is met, whatever its case.
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
        if (original.isEmpty() && entry.compare(name, Qt::CaseInsensitive) == 0)
            original = entry;
    }
    // There is no copy without an original, or when the caller asks not to make one.
    if (original.isEmpty() || !make)
        return QString();
    QFile source(dir.filePath(original));
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    // Written whole or not at all: a half copy would be used by every later build.
    const QString copy = dir.filePath(QStringLiteral("Mod") + original);
    // The copy uses the original's own spelling: asking for "Viewcart.htm" with "viewcart.htm" on
    // disk gives "Modviewcart.htm".
    return TFileWriter::WriteAtomically(copy, source.readAll()) ? copy : QString(); // a folder that cannot be written keeps using the original
}

QString TThemeEditing::WorkingCopy(const QString& name) const
{
    return WorkingCopyIn(m_layoutFolder, name);
}

QString TThemeEditing::StyleFile(bool brief, const QString& style) const
{
    QString file;
    QString source;
    // The default style edits the layout's BriefStyle.tbl or DetailedStyle.tbl, seeded from the
    // common files' prodslong.tbl or prods.tbl. A named style edits name.tbl, seeded from the
    // program's Styles/Brief or Styles/Detailed folder.
    if (IsDefaultStyle(style)) {
        file = InLayout(brief ? QStringLiteral("BriefStyle.tbl") : QStringLiteral("DetailedStyle.tbl"));
        source = TPaths::Resolve(m_commonFiles, brief ? QStringLiteral("prodslong.tbl") : QStringLiteral("prods.tbl"));
    } else {
        const QString name = style.trimmed() + QStringLiteral(".tbl");
        if (name.contains(u'/') || name.contains(u'\\'))
            return QString();
        file = InLayout(name);
        source = TPaths::Resolve(m_programFolder + (brief ? QStringLiteral("Styles/Brief") : QStringLiteral("Styles/Detailed")), name);
    }
    if (file.isEmpty())
        return QString();
    // A table is seeded only once. After that the layout's own copy is returned, even when its
    // source is gone.
    if (!QFileInfo::exists(file)) {
        bool read = false;
        const QByteArray bytes = ReadBytes(source, &read);
        if (!read)
            return QString();
        Write(file, bytes);
    }
    return file;
}

QString TThemeEditing::PrepareFile(int tab, const QString& background, const QString& style) const
{
    if (tab == BriefStyle || tab == DetailedStyle)
        return StyleFile(tab == BriefStyle, style);
    const QString name = TemplateName(tab);
    if (name.isEmpty())
        return QString();
    const QString copy = WorkingCopy(name);
    if (copy.isEmpty() || !TPaths::IsStrictlyInside(m_layoutFolder, copy))
        return QString();
    bool read = false;
    QByteArray bytes = ReadBytes(copy, &read);
    if (!read)
        return QString();
    // The tag is replaced in the bytes: the rest of the file stays as it was.
    static const QRegularExpression safe(QStringLiteral("^#?[0-9A-Za-z]+$"));
    // A background of letters and digits, with an optional leading "#", goes in as given; anything
    // else goes through ColourForPage first.
    const QByteArray colour = (safe.match(background).hasMatch() ? background : ColourForPage(background)).toLatin1();
    static const QRegularExpression tag(QStringLiteral("<#BACKGROUND>"), QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so match offsets in this string are byte offsets in
    // the file, whatever its encoding.
    const QString latin = QString::fromLatin1(bytes);
    QByteArray out;
    qsizetype from = 0;
    for (auto it = tag.globalMatch(latin); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += bytes.mid(from, m.capturedStart() - from);
        out += colour;
        from = m.capturedEnd();
    }
    // from stays 0 only when no tag was found, and then nothing is written and the file keeps its
    // date. With one tag and "#FFFFFF", "<body bgcolor=<#BACKGROUND>>" becomes "<body
    // bgcolor=#FFFFFF>".
    if (from > 0) {
        out += bytes.mid(from);
        Write(copy, out);
    }
    return copy;
}

TThemeEditing::TEditedFile TThemeEditing::Load(const QString& fileName) const
{
    TEditedFile file;
    file.fileName = fileName;
    file.bytes = ReadBytes(fileName);
    // The byte order mark is noted so the decoded text leaves it out while the bytes keep it.
    file.bom = file.bytes.startsWith("\xef\xbb\xbf");
    file.utf8 = UsesUtf8(file.bytes);
    if (file.utf8) {
        file.text = QString::fromUtf8(file.bom ? file.bytes.mid(3) : file.bytes);
    } else {
        QStringDecoder decoder("windows-1252");
        // Falls back to Latin-1 when no Windows-1252 decoder is available.
        file.text = decoder.isValid() ? QString(decoder.decode(file.bytes)) : QString::fromLatin1(file.bytes);
    }
    return file;
}

bool TThemeEditing::ReplaceColour(TEditedFile& file, int position, const QString& value) const
{
    if (!IsWritableValue(value))
        return false;
    const QList<TColourEntry> entries = ColourAttributes(file.text);
    qsizetype index = -1;
    // Entries are matched by their position in the decoded text, as the editor shows them; the
    // index then links them to the byte reading.
    for (qsizetype k = 0; k < entries.size(); ++k)
        if (entries[k].position == position)
            index = k;
    if (index < 0)
        return false;
    // Markup is ASCII in both encodings, so the bytes read as Latin-1 hold the
    // same attributes in the same order, at their byte offsets.
    const QString latin = QString::fromLatin1(file.bytes);
    const QList<TColourEntry> atBytes = ColourAttributes(latin);
    // Differing counts mean the two readings disagree, so the index cannot be mapped and nothing
    // is written.
    if (atBytes.size() != entries.size())
        return false;
    // A value that follows a two-byte UTF-8 letter sits one byte later in the file than in the
    // text, so the byte reading's own position is used.
    const qsizetype start = atBytes[index].position - 1;
    const qsizetype end = ValueEnd(latin, start);
    const QByteArray bytes = file.bytes.left(start) + value.toLatin1() + file.bytes.mid(end);
    const QString target = file.fileName;
    if (target.isEmpty() || !TPaths::IsStrictlyInside(m_layoutFolder, target))
        throw EQuorvisError(QStringLiteral("%1 is not a file of the theme's layout folder.").arg(QDir::toNativeSeparators(target)));
    // A table of the theme's own is kept before its first change when the
    // program has no copy to reset it from.
    const QString name = QFileInfo(target).fileName();
    // A working copy or a table the program ships is not kept. Any other table has its current
    // bytes saved once, before its first change, and never overwritten afterwards.
    if (!name.startsWith(QStringLiteral("Mod"), Qt::CaseInsensitive) && ShippedOriginal(name).isEmpty()) {
        const QString kept = KeptOriginal(name);
        if (!kept.isEmpty() && !QFileInfo::exists(kept))
            Write(kept, file.bytes);
    }
    Write(target, bytes);
    file.bytes = bytes;
    // The text is read back from disk, so it matches what was written, decoded in the file's own
    // encoding.
    file.text = Load(target).text;
    return true;
}

QString TThemeEditing::ShippedOriginal(const QString& name) const
{
    if (m_shippedTheme.isEmpty())
        return QString();
    // The layout's place inside the theme is mirrored in the shipped theme: a layout in "layout1"
    // looks for its original in the shipped theme's "layout1" folder.
    const QString relative = QDir(m_themeFolder).relativeFilePath(m_layoutFolder);
    const QString file = TPaths::Resolve(m_shippedTheme, (relative == u"." ? QString() : relative + u'/') + name);
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

QString TThemeEditing::KeptOriginal(const QString& name) const
{
    return TPaths::Resolve(m_layoutFolder, QStringLiteral(".originals/") + name);
}

void TThemeEditing::Reset(int tab, const QString& style) const
{
    QString name;
    if (tab == BriefStyle || tab == DetailedStyle) {
        // Only the table the tab edits: resetting a named style leaves the
        // layout's own table alone, and the other way round.
        if (IsDefaultStyle(style))
            name = tab == BriefStyle ? QStringLiteral("BriefStyle.tbl") : QStringLiteral("DetailedStyle.tbl");
        else
            name = style.trimmed() + QStringLiteral(".tbl");
    } else if (!TemplateName(tab).isEmpty()) {
        // The very copy the build and the previews take.
        const QString copy = WorkingCopyIn(m_layoutFolder, TemplateName(tab), false);
        if (copy.isEmpty())
            return;
        name = QFileInfo(copy).fileName();
    }
    // The name must be a bare file name; a style name containing a slash resets nothing.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
        return;
    const QString file = InLayout(name);
    if (file.isEmpty())
        return;
    QString original = ShippedOriginal(name);
    if (original.isEmpty()) {
        const QString kept = KeptOriginal(name);
        if (!kept.isEmpty() && QFileInfo(kept).isFile())
            original = kept;
    }
    // A shipped original wins over a kept one, and its bytes overwrite the file.
    if (!original.isEmpty()) {
        bool read = false;
        const QByteArray bytes = ReadBytes(original, &read);
        if (read) {
            Write(file, bytes);
            return;
        }
    }
    // With no original, the file is removed: a later StyleFile seeds it again from its source, and
    // a working copy can be made afresh from its original.
    if (QFileInfo::exists(file) && !QFile::remove(file))
        throw EQuorvisError(QStringLiteral("%1 could not be removed.").arg(QDir::toNativeSeparators(file)));
}

bool TThemeEditing::HasSettingsFile() const
{
    return QFileInfo(m_themeFolder + QStringLiteral("settings.ini")).isFile();
}

void TThemeEditing::WriteLayoutSettings(const TLayoutChoices& choices) const
{
    // Settings are changed only in an existing settings.ini, never created.
    if (!HasSettingsFile())
        throw EThemeError(LangStr(1388));
    TIniFile ini(m_themeFolder + QStringLiteral("settings.ini"));
    const QString s = QStringLiteral("layout1");
    ini.WriteBool(s, QStringLiteral("CurrBorderAroundSmallImages"), choices.borderSmallImages);
    ini.WriteBool(s, QStringLiteral("CurrBorderAmountLargeProductImages"), choices.borderLargeImages);
    // Colours are stored as "#" followed by FormatColour's text.
    ini.WriteString(s, QStringLiteral("CurrLinkColor"), u'#' + FormatColour(choices.link));
    ini.WriteString(s, QStringLiteral("CurrActiveLinkColor"), u'#' + FormatColour(choices.activeLink));
    ini.WriteString(s, QStringLiteral("CurrVisitedLinkColor"), u'#' + FormatColour(choices.visitedLink));
    const std::pair<const char*, QString> named[] = {{"BuyButton", choices.buyButton},
                                                     {"InfoButton", choices.infoButton},
                                                     {"BriefStyle", choices.briefStyle},
                                                     {"DetailedStyle", choices.detailedStyle}};
    // Each plain key is always written; its "Curr" form only when it already exists.
    for (const auto& [key, value] : named) {
        const QString k = QString::fromLatin1(key);
        ini.WriteString(s, k, value);
        // The layout reads a "Curr" key first: one left from before would hide the choice.
        if (ini.ValueExists(s, QStringLiteral("Curr") + k))
            ini.WriteString(s, QStringLiteral("Curr") + k, value);
    }
    ini.UpdateFile();
}

void TThemeEditing::Write(const QString& fileName, const QByteArray& bytes) const
{
    // Missing folders, such as ".originals" for a first kept table, are made first.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QString error;
    // The file ends up either unchanged or wholly replaced; a failure becomes an exception
    // carrying the writer's message.
    if (!TFileWriter::WriteAtomically(fileName, bytes, &error))
        throw EQuorvisError(QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(fileName), error));
}
