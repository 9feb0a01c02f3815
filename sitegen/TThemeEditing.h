#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class TThemeLayout;

// A colour attribute of a tag in a template or style table: the value as
// found (upper-cased, possibly empty), the 1-based position of its first
// character in the text as given (of the character that ends it when empty)
// and the place it colours ("Cell BkGround").
struct TColourEntry
{
    QString value;
    int position = 0;
    QString label;

    // "#FFFFFF|212[Cell BkGround"
    QString Text() const;
    // The colour of a value written "#" and six hexadecimal digits; nothing
    // for any other value ("#fff", empty), which gets a plain button.
    std::optional<QColor> Colour() const;
    bool operator==(const TColourEntry&) const = default;
};

// What the theme editor does to the files of a theme, without windows: the
// colour attributes of a file and their replacement, the working copies of
// the page templates, the style tables and their reset, and the layout
// settings written on closing.
//
// Everything it writes or deletes lies inside the layout's folder of the
// merchant's own copy of the theme; the copy the program ships is only read,
// to give a reset file back.
class TThemeEditing
{
public:
    enum Tab { Logo = 0, Content = 1, Category = 2, Product = 3, BriefStyle = 4, DetailedStyle = 5, Cart = 6, Search = 7 };

    // `shippedThemes` is where the program's own themes are (nothing to
    // restore from when empty); `programFolder` holds Styles/; the common
    // tables are read from `commonFiles`. Raises EThemeError when the layout's
    // folder lies outside the theme's folder or inside the shipped themes.
    TThemeEditing(const QString& themeFolder, const TThemeLayout& layout, const QString& shippedThemes,
                  const QString& programFolder, const QString& commonFiles);

    // Colour attributes of tags only: a name ending in COLOR inside "<...>"
    // followed by "=" and a value that is empty or begins with "#". Text,
    // scripts, style sheets, comments and other attributes' values (a
    // style="color:..." included) are never read. A value ends at a blank, a
    // quote or ">".
    static QList<TColourEntry> ColourAttributes(const QString& text);
    // The text with the value at `position` replaced by `value`; unchanged
    // when `position` is not that of a colour value of this very text (stale),
    // or when `value` would end the attribute early.
    static QString ReplaceColourAt(const QString& text, const QString& value, int position);
    // "Default" in any letter case, or nothing: the layout's own style table.
    static bool IsDefaultStyle(const QString& name);
    // Whether a colour is one of the sixteen named HTML colours.
    static bool IsStandardColour(const QColor& colour);
    // The colours of the entries that are neither standard nor in `offered`,
    // each once, appended to `offered`, which holds at most `limit` colours.
    static void OfferColours(const QList<TColourEntry>& entries, QList<QColor>* offered, int limit = 16);

    const QString& LayoutFolder() const { return m_layoutFolder; }
    const QString& ThemeFolder() const { return m_themeFolder; }

    // The file a tab previews and edits, made when missing: the working copy
    // "Mod" + name of a page template (its "<#BACKGROUND>" tags replaced by
    // `background` for good), or the style table of `style` (the brief one on
    // tab 4, the detailed one on tab 5). Nothing on tab 0 or when the theme
    // lacks the template.
    QString PrepareFile(int tab, const QString& background, const QString& style = QString()) const;
    // The working copy of a page template ("Content.htm"), made from the
    // layout's own when missing, found without regard to letter case.
    QString WorkingCopy(const QString& name) const;
    // The working copy "Mod" + name in `folder`: the first file of that name
    // in any letter case (in name order, so that the build and the editor
    // always take the same one of "ModViewCart.htm" and "Modviewcart.htm"),
    // else a copy of the template `name` (in any letter case) made now
    // unless `make` is false. Nothing when the folder has neither or the copy
    // cannot be written.
    // The site build finds its working copies through it too.
    static QString WorkingCopyIn(const QString& folder, const QString& name, bool make = true);
    // The layout's style table for `style`: "BriefStyle.tbl" (copied from the
    // common "prodslong.tbl" when missing) for the default, else the named
    // table copied from the program's Styles/Brief.
    QString StyleFile(bool brief, const QString& style) const;
    static QString TemplateName(int tab);

    // A file of the layout folder read for editing; its bytes stay as they are.
    struct TEditedFile
    {
        QString fileName;
        QByteArray bytes;
        QString text;
        bool utf8 = false;
        bool bom = false;
    };
    TEditedFile Load(const QString& fileName) const;
    // Replaces the value at `position` of the file's text and writes the file
    // atomically, only the value's bytes changed (encoding and line ends kept).
    // False when the position is stale; raises EQuorvisError when the file
    // cannot be written or lies outside the layout folder.
    bool ReplaceColour(TEditedFile& file, int position, const QString& value) const;

    // Gives back the theme's own version of what a tab edits: the working
    // copy is removed (made again from the template on the next preview);
    // the default style table is restored from the shipped theme or the copy
    // kept before its first change, else removed; a named style's copy is
    // removed (taken again from the program's styles). Tab 0 has nothing.
    void Reset(int tab, const QString& style) const;

    // The nine keys of section "layout1" of settings.ini; every other byte of
    // the file stays. Raises EThemeError (language string 1388) when the
    // theme has no settings.ini.
    struct TLayoutChoices
    {
        bool borderSmallImages = false;
        bool borderLargeImages = false;
        QColor link, activeLink, visitedLink;
        QString buyButton, infoButton, briefStyle, detailedStyle;
    };
    void WriteLayoutSettings(const TLayoutChoices& choices) const;
    bool HasSettingsFile() const;

private:
    // The path of `name` in the layout folder, found without regard to case;
    // empty when it would lie outside.
    QString InLayout(const QString& name) const;
    QString ShippedOriginal(const QString& name) const;
    QString KeptOriginal(const QString& name) const;
    void Write(const QString& fileName, const QByteArray& bytes) const;

    QString m_themeFolder;
    QString m_layoutFolder;
    QString m_shippedTheme;
    QString m_programFolder;
    QString m_commonFiles;
};
