/*
 * Lets the merchant edit a page file or a piece of text in an outside HTML editor. SetRegistryPath
 * loads the remembered choice from the user settings. Editors joins the desktop's default HTML and
 * text applications with the programs the merchant listed under the Editors subkey.
 * EditWithExternalEditor shows the choice dialog (unless the remembered editor is always used),
 * then the wait window, then reads the result back. Text goes through a new temporary .htm file
 * owned by a TTemporaryPage, so it is deleted on every return after it is made; a page file is
 * read back in its own encoding and rewritten only when unescaping changed it.
 */
#include "TSelectHTMLEditor.h"

#include "TApp.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TPageFile.h"
#include "TUserSettings.h"
#include "TWebPageText.h"
#include "TfrmSelectWhichEditor.h"
#include "TfrmWaitForEditor.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextStream>

namespace {

// Prefix that SettingsSubkey strips from a registry-style path, compared without regard to case; a
// path may also lack its first backslash.
const QString SettingsRoot = QStringLiteral("\\Software\\Halden\\Zavuvizeza\\");

// The application the desktop opens files of a type with ("gedit.desktop"); empty when it cannot tell.
QString DesktopDefault(const QString& mimeType)
{
    // Without xdg-mime on the search path there is no way to ask, so no default is reported.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // The query gets three seconds; a hung xdg-mime is killed and given one more second to end
    // before query goes out of scope, and the answer counts as unknown.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return QString();
    }
    // trimmed drops the newline that ends the output.
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

// The temporary file of a text run, removed however the run ends.
class TTemporaryPage
{
public:
    explicit TTemporaryPage(const QString& file) : m_file(file) {}
    ~TTemporaryPage()
    {
        // An empty name means no file was made, so nothing is removed.
        if (!m_file.isEmpty())
            QFile::remove(m_file);
    }
    // Not copyable, since two copies would each remove the same file.
    TTemporaryPage(const TTemporaryPage&) = delete;
    TTemporaryPage& operator=(const TTemporaryPage&) = delete;

private:
    QString m_file;
};

} // namespace

TSelectHTMLEditor::TSelectHTMLEditor(QObject* parent)
    : QObject(parent)
{
}

// Uses the application's settings when a TApp exists; otherwise one TUserSettings held in a
// function-local static, made on the first such call.
TUserSettings& TSelectHTMLEditor::Settings() const
{
    if (TApp::Exists())
        return TApp::Instance().Settings();
    static TUserSettings settings;
    return settings;
}

// Slashes become backslashes first, so either separator works. Example: the root followed by
// PageEdit and a trailing slash loses the root prefix (or the prefix without its first backslash)
// and the trailing backslash, leaving PageEdit; a path outside the root keeps its text, trimmed
// only of backslashes at both ends.
QString TSelectHTMLEditor::SettingsSubkey(const QString& registryPath)
{
    QString key = registryPath;
    key.replace(u'/', u'\\');
    if (key.startsWith(SettingsRoot, Qt::CaseInsensitive))
        key = key.mid(SettingsRoot.size());
    else if (key.startsWith(SettingsRoot.mid(1), Qt::CaseInsensitive))
        key = key.mid(SettingsRoot.size() - 1);
    // An empty path, or one that is only the root, ends as an empty key here.
    while (key.startsWith(u'\\'))
        key.remove(0, 1);
    while (key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

QString TSelectHTMLEditor::EditorsSubkey() const
{
    // The merchant's editor list lives one level under the choice's own subkey.
    return SettingsSubkey(m_registryPath) + u'\\' + LangStr(1453);
}

void TSelectHTMLEditor::SetRegistryPath(const QString& path)
{
    m_registryPath = path;
    const QString key = SettingsSubkey(path);
    // With nothing saved, AlwaysUse reads as false, so the choice dialog is shown on the next
    // edit.
    AlwaysUseSelectedEditor = Settings().ReadBool(key, QStringLiteral("AlwaysUse"), false);
    SelectedEditorName = Settings().Read(key, QStringLiteral("SelectedEditorName"));
}

// Example: for the text "/opt/my editor/bin/ed" %U the result is /opt/my editor/bin/ed; with only
// one quote, everything after it is returned.
QString TSelectHTMLEditor::ExtractQuotedPath(const QString& text)
{
    const qsizetype first = text.indexOf(u'"');
    if (first < 0)
        return text;
    const qsizetype second = text.indexOf(u'"', first + 1);
    return second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
}

QString TSelectHTMLEditor::DesktopEntryProgram(const QString& desktopFile)
{
    // A bare name such as gedit.desktop is looked up in the standard applications folders; locate
    // gives an empty name when it finds nothing, which the check below turns into an empty result.
    const QString file = QFileInfo(desktopFile).isAbsolute()
        ? desktopFile
        : QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile);
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    bool inEntry = false;
    QString exec;
    QString categories;
    bool terminal = false;
    // Only keys in the [Desktop Entry] group count; a later group resets inEntry, so Exec lines of
    // other groups cannot replace the main one.
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5).trimmed();
        else if (line.startsWith(QStringLiteral("Categories=")))
            categories = line.mid(11);
        else if (line.startsWith(QStringLiteral("Terminal=")))
            terminal = line.mid(9).trimmed() == QStringLiteral("true");
    }
    // A browser shows pages; it does not edit them. A program that needs a
    // terminal shows nothing when the program starts it.
    if (exec.isEmpty() || terminal || categories.split(u';').contains(QStringLiteral("WebBrowser")))
        return QString();
    // Keeps only the program, dropping arguments and field codes: Exec=gedit %U gives gedit, which
    // findExecutable turns into a full path, or into an empty string when it is not on the search
    // path.
    QString program = exec.startsWith(u'"') ? ExtractQuotedPath(exec) : exec.section(u' ', 0, 0);
    if (!QFileInfo(program).isAbsolute())
        program = QStandardPaths::findExecutable(program);
    return program;
}

QList<THTMLEditorEntry> TSelectHTMLEditor::DesktopEditors()
{
    QList<THTMLEditorEntry> editors;
    // HTML is asked first, so its editor leads the list; the number beside each type is the text
    // id of the entry's name.
    const std::pair<const char*, int> kinds[] = {{"text/html", 1439}, {"text/plain", 1436}};
    for (const auto& [mimeType, name] : kinds) {
        const QString application = DesktopDefault(QLatin1StringView(mimeType));
        if (application.isEmpty())
            continue;
        const QString program = DesktopEntryProgram(application);
        if (program.isEmpty())
            continue;
        // When both types open in the same program, it is listed once, under the HTML name.
        if (std::any_of(editors.cbegin(), editors.cend(), [&](const THTMLEditorEntry& e) { return e.program == program; }))
            continue;
        editors.append({LangStr(name), program, false});
    }
    return editors;
}

QList<THTMLEditorEntry> TSelectHTMLEditor::Editors() const
{
    QList<THTMLEditorEntry> editors = DesktopEditors();
    const QString key = EditorsSubkey();
    // Each value under the Editors subkey maps a name to a program path; entries equal to a
    // desktop editor are still added.
    for (const QString& name : Settings().ValueNames(key)) {
        const QString program = Settings().Read(key, name);
        if (!program.isEmpty())
            editors.append({name, program, true});
    }
    return editors;
}

QString TSelectHTMLEditor::NewTempFileName(const QString& folder)
{
    // A folder that is empty or not an existing directory falls back to the system's temporary
    // folder.
    const QString where = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::tempPath();
    // Named ".htm", so that an editor opens it as a page.
    QTemporaryFile file(QDir(where).filePath(QStringLiteral("tmpXXXXXX.htm")));
    // The file must outlive this object, because the editor and the caller use it by name; in text
    // mode TTemporaryPage removes it later.
    file.setAutoRemove(false);
    // Opening creates the file and fills in the XXXXXX part, so the name is only known afterwards.
    if (!file.open())
        return QString();
    return file.fileName();
}

bool TSelectHTMLEditor::EditWithExternalEditor(TEditMode mode, QString& textOrFile, bool unescape, QWidget* parent)
{
    // A remembered editor path that no longer names a file is cleared before the dialog or the
    // wait window sees it.
    if (!QFileInfo(SelectedEditorName).isFile())
        SelectedEditorName.clear();
    if (!AlwaysUseSelectedEditor) {
        // The dialog works on this object; when it is not accepted the edit ends before any file
        // is made.
        TfrmSelectWhichEditor choice(*this, parent);
        if (choice.exec() != QDialog::Accepted)
            return false;
    }

    QString file = textOrFile;
    std::unique_ptr<TTemporaryPage> temporary;
    if (mode == TEditMode::Text) {
        file = NewTempFileName(ProjectPath);
        if (file.isEmpty())
            return false;
        // Ownership passes to TTemporaryPage before the write, so a failed write still removes the
        // file.
        temporary = std::make_unique<TTemporaryPage>(file);
        if (!TFileWriter::WriteAtomically(file, TWebPageText::ExternalEditorDocument(textOrFile, LangStr(1044)).toUtf8()))
            return false;
    }

    // Anything but acceptance of the wait window ends the edit with textOrFile untouched; in text
    // mode the temporary file is removed on the way out.
    TfrmWaitForEditor wait(SelectedEditorName, file, parent);
    if (wait.exec() != QDialog::Accepted)
        return false;
    if (mode == TEditMode::Text) {
        QString text;
        if (!TWebPageText::ReadLines(file, &text))
            return false;
        textOrFile = unescape ? TWebPageText::UnescapeTags(text) : text;
        return true;
    }
    // The merchant's page, in the encoding its editor saved it in. It is
    // written back, in that encoding and with its lines ended by CR LF, only
    // when unescaping changed it: a page nobody touched keeps its bytes.
    if (!QFileInfo(file).isFile())
        return false;
    TApp& app = TApp::Instance();
    // Language id 0 is passed when no store is open.
    const TPageFile page = TPageFile::Read(file, app.IsOpen() ? app.Merchant()->LanguageID() : 0);
    // Comparison is made after line ends become CR LF, so a page differing from its file only in
    // line ends is not rewritten; with unescape false text always equals read and nothing is
    // written.
    const QString read = TWebPageText::WithCrLf(page.text);
    const QString text = unescape ? TWebPageText::UnescapeTags(read) : read;
    if (text == read)
        return true;
    return TFileWriter::WriteAtomically(file, page.Bytes(text));
}
