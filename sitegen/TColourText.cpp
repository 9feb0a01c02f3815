/*
 * Turns colour texts into QColor values and back. ParseColour accepts the sixteen HTML names,
 * written exactly in lower case, or up to six hexadecimal digits after an optional "#", and throws
 * on anything else. FormatColour writes six lower-case digits. ColourForPage gives a page-ready
 * "#rrggbb" or the fallback, and remembers its answers per thread. ParseToolkitColour reads "cl"
 * constant names in any letter case, or "$" followed by hexadecimal digits with red in the lowest
 * byte.
 */
#include "TColourText.h"

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"

#include <QHash>

#include <optional>

namespace {

// The lookup is case-sensitive: "Red" finds nothing here and then fails as hex.
const QHash<QString, QRgb>& HtmlNames()
{
    static const QHash<QString, QRgb> names{
        {QStringLiteral("white"), 0xffffff}, {QStringLiteral("black"), 0x000000}, {QStringLiteral("lime"), 0x00ff00},
        {QStringLiteral("yellow"), 0xffff00}, {QStringLiteral("green"), 0x008000}, {QStringLiteral("aqua"), 0x00ffff},
        {QStringLiteral("fuchsia"), 0xff00ff}, {QStringLiteral("maroon"), 0x800000}, {QStringLiteral("olive"), 0x808000},
        {QStringLiteral("silver"), 0xc0c0c0}, {QStringLiteral("navy"), 0x000080}, {QStringLiteral("red"), 0xff0000},
        {QStringLiteral("purple"), 0x800080}, {QStringLiteral("blue"), 0x0000ff}, {QStringLiteral("gray"), 0x808080},
        {QStringLiteral("teal"), 0x008080},
    };
    return names;
}

// One or two hexadecimal digits; nothing otherwise.
std::optional<int> Pair(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    bool ok = false;
    const int value = digits.toString().toInt(&ok, 16);
    // The sign check rejects texts such as "+f" or "-1", which the integer conversion alone would
    // take.
    if (!ok || digits.contains(u'+') || digits.contains(u'-'))
        return std::nullopt;
    return value;
}

std::optional<QColor> TryParse(const QString& text)
{
    // An empty text reads as black. ColourForPageUncached never passes one in, so only direct
    // callers of ParseColour see this.
    if (text.isEmpty())
        return QColor(Qt::black);
    const auto named = HtmlNames().constFind(text);
    if (named != HtmlNames().constEnd())
        return QColor(QRgb(named.value()));
    const QStringView hex = text.startsWith(u'#') ? QStringView(text).mid(1) : QStringView(text);
    // Each channel takes up to two digits, so a short text can still parse. "#12345" gives 0x12,
    // 0x34 and 0x05, while "#abc" fails because it has no digits left for blue.
    const auto red = Pair(hex.mid(0, 2));
    const auto green = Pair(hex.mid(2, 2));
    const auto blue = Pair(hex.mid(4, 2));
    if (!red || !green || !blue || hex.size() > 6)
        return std::nullopt;
    return QColor(*red, *green, *blue);
}

} // namespace

QColor ParseColour(const QString& text)
{
    const auto colour = TryParse(text);
    if (!colour)
        throw EQuorvisError(LangStr(5018).arg(text));
    return *colour;
}

QString FormatColour(const QColor& colour)
{
    // Each channel lies between 0 and 255, so every one gives exactly two digits.
    return QString::asprintf("%.2x%.2x%.2x", colour.red(), colour.green(), colour.blue());
}

static QString ColourForPageUncached(const QString& text, const QString& fallback);

QString ColourForPage(const QString& text, const QString& fallback)
{
    // Every page asks for the layout's few colours again; remembered per thread.
    static thread_local QHash<QString, QString> known;
    // The NUL between the two parts keeps pairs such as "ab" with "c" and "a" with "bc" apart.
    const QString key = text + QChar(0) + fallback;
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return found.value();
    // Once the cache holds more than 4096 entries it is emptied rather than trimmed, which bounds
    // its memory.
    if (known.size() > 4096)
        known.clear();
    const QString colour = ColourForPageUncached(text, fallback);
    known.insert(key, colour);
    return colour;
}

static QString ColourForPageUncached(const QString& text, const QString& fallback)
{
    QString t = text.trimmed();
    // Repeated leading "#" signs shrink to one, so "##ff0000" reads as "#ff0000".
    while (t.startsWith(QStringLiteral("##")))
        t.remove(0, 1);
    // An empty text is parsed as "#", which fails, so an empty text gives the fallback and never
    // the black that TryParse returns for "".
    const auto colour = TryParse(t.isEmpty() ? QStringLiteral("#") : t);
    if (!colour || t.isEmpty())
        return fallback;
    return u'#' + FormatColour(*colour);
}

std::optional<QColor> ParseToolkitColour(const QString& text)
{
    static const QHash<QString, QRgb> constants{
        {QStringLiteral("clblack"), 0x000000}, {QStringLiteral("clmaroon"), 0x800000}, {QStringLiteral("clgreen"), 0x008000},
        {QStringLiteral("clolive"), 0x808000}, {QStringLiteral("clnavy"), 0x000080}, {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x008080}, {QStringLiteral("clgray"), 0x808080}, {QStringLiteral("clsilver"), 0xc0c0c0},
        {QStringLiteral("clred"), 0xff0000}, {QStringLiteral("cllime"), 0x00ff00}, {QStringLiteral("clyellow"), 0xffff00},
        {QStringLiteral("clblue"), 0x0000ff}, {QStringLiteral("clfuchsia"), 0xff00ff}, {QStringLiteral("claqua"), 0x00ffff},
        {QStringLiteral("clwhite"), 0xffffff}, {QStringLiteral("clltgray"), 0xc0c0c0}, {QStringLiteral("cldkgray"), 0x808080},
        {QStringLiteral("clmoneygreen"), 0xc0dcc0}, {QStringLiteral("clskyblue"), 0xa6caf0}, {QStringLiteral("clcream"), 0xfffbf0},
        {QStringLiteral("clmedgray"), 0xa0a0a4},
    };
    const QString t = text.trimmed();
    const auto named = constants.constFind(t.toLower());
    if (named != constants.constEnd())
        return QColor(QRgb(named.value()));
    // The limit of 9 characters allows the "$" plus up to eight digits.
    if (!t.startsWith(u'$') || t.size() < 2 || t.size() > 9)
        return std::nullopt;
    bool ok = false;
    const uint value = t.mid(1).toUInt(&ok, 16);
    // The low three bytes are red, green and blue from the lowest up; a high
    // byte names a system colour, which has no fixed value.
    if (!ok || (value >> 24) != 0)
        return std::nullopt;
    // "$0000FF" gives red 255, green 0 and blue 0.
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}
