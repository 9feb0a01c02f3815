#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;
class TUserSettings;

// An HTML editor program the merchant can choose.
struct THTMLEditorEntry
{
    QString name;
    QString program;        // full path of the program
    bool merchants = false; // named by the merchant (settings "Editors"), not found on the desktop
};

// Hands a page or a text to the merchant's HTML editor: the merchant chooses
// the editor (or the remembered one is used), the editor is started on the
// file with an argument list, never through a shell, and the wait window
// stays until the merchant says the editing is done; then the file is read
// back. A text is edited through a temporary file that is removed on every
// way out.
class TSelectHTMLEditor : public QObject
{
    Q_OBJECT

public:
    enum class TEditMode { File, Text };

    explicit TSelectHTMLEditor(QObject* parent = nullptr);

    // The settings key of the choice (`\Software\Halden\Zavuvizeza\PageEdit`);
    // assigning it reloads AlwaysUseSelectedEditor and SelectedEditorName.
    const QString& RegistryPath() const { return m_registryPath; }
    void SetRegistryPath(const QString& path);
    // The subkey of the user settings that a registry path names ("PageEdit").
    static QString SettingsSubkey(const QString& registryPath);
    QString EditorsSubkey() const;

    bool AlwaysUseSelectedEditor = false;
    QString SelectedEditorName;
    // Where the temporary file of a text is made; the system's temporary folder when empty or missing.
    QString ProjectPath;

    // File mode: `textOrFile` is the file, edited in place and written back
    // (with CR LF line ends) when the merchant confirms. Text mode: it is the
    // text, replaced by the whole edited document. `unescape` turns "&lt;"
    // and "&gt;" back into brackets. False when the merchant cancelled the
    // choice or closed the wait window otherwise; nothing changed then.
    bool EditWithExternalEditor(TEditMode mode, QString& textOrFile, bool unescape, QWidget* parent = nullptr);

    // The editors offered: the desktop's HTML and text editors, then the
    // merchant's own (those without a program left out).
    QList<THTMLEditorEntry> Editors() const;
    static QList<THTMLEditorEntry> DesktopEditors();
    // The program of a desktop entry's Exec line, found on the search path.
    static QString DesktopEntryProgram(const QString& desktopFile);
    // What precedes the second double quote after the first; the text when it has none.
    static QString ExtractQuotedPath(const QString& text);
    // A new empty file "tmp....htm" in the folder, or in the system's
    // temporary folder when the folder does not exist; empty on failure.
    static QString NewTempFileName(const QString& folder);

    TUserSettings& Settings() const;

private:
    QString m_registryPath;
};
