/*
 * Drives TfraWebPageEdit in a real offscreen browser, together with the external-editor flow of
 * TSelectHTMLEditor and its dialogs. Each dialog is answered by a handler registered through
 * WhenShown before the call that opens it. The external editors are small shell scripts that show
 * they ran by moving a marker file into place; the wait-window handler waits for that file before
 * pressing its button. initTestCase puts a fake xdg-mime first on PATH. init gives each test a new
 * TApp with the PageEdit settings deleted, a message recorder and a base folder with a blank in
 * its name. cleanup clears the variable the fake reads.
 */
#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "TSelectHTMLEditor.h"
#include "TWebPageText.h"
#include "TestSupport.h"
#include "TfraWebPageEdit.h"
#include "TfrmDHTMLEdit.h"
#include "TfrmInsertPicture.h"
#include "TfrmSelectFilenameEditor.h"
#include "TfrmSelectWhichEditor.h"
#include "TfrmWaitForEditor.h"
#include "WindowTestKit.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace WindowTestKit;

namespace {

// Settings group that editor choices are read from and written to; init deletes it so each test
// starts with no choice.
const QString PageEditKey = QStringLiteral("PageEdit");

// The temporary pages made for the external editor are named with a tmp prefix; tests check that
// none remain afterwards.
QStringList TemporaryPages(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("tmp*")}, QDir::Files);
}

// Where the merchant would click: the end of the text.
void CaretAtEnd(TfraWebPageEdit& frame)
{
    QVERIFY(frame.WaitUntilReady());
    // Collapsing a range over the last child's contents to its end puts the caret after the last
    // character; the trailing true gives the script a result.
    frame.RunScript(QStringLiteral("var r = document.createRange(); r.selectNodeContents(document.body.lastChild || document.body);"
                                   "r.collapse(false); getSelection().removeAllRanges(); getSelection().addRange(r); true"));
}

} // namespace

// The page editing frame in a real browser, offscreen, and the external
// editors: a small script stands in for the merchant's HTML editor.
class tst_TfraWebPageEdit : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it creates the application, so the browser environment is
    // prepared first.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void singleTextWithoutTabs();
    void closedBeforeTheBrowserAnswers();
    void untouchedTextComesBackAsWritten();
    void typingAndBoldReachTheSavedHtml();
    void bothTabsKeepTheirEdits();
    void insertedPictureIsLocalisedAndCopied();
    void externalEditorChangeComesBack();
    void cancelledChoiceChangesNothing_data();
    void cancelledChoiceChangesNothing();
    void fileModeRewritesWithCrLfAndUnescapes();
    void fileModeKeepsTheEncodingAndWritesOnlyWhatChanged_data();
    void fileModeKeepsTheEncodingAndWritesOnlyWhatChanged();
    void missingRememberedEditorWarns();
    void choiceListAndItsButtons();
    void newEditorDialogNeedsNameAndLocation();
    void desktopEditorIsOffered();
    void pageEditorProgramSavesTheBodyBack();
    void pageEditorProgramKeepsThePageEncoding();

private:
    // An "editor" that runs `command` on the file it is given, in a folder with a blank in its name.
    QString MakeEditor(const QString& name, const QString& command);
    // Selects the named entry when it is listed and presses OK either way.
    void ChooseEditorWhenAsked(const QString& name);
    void FinishEditingWhenShown(const QString& marker);
    void ShowFrame(TfraWebPageEdit& frame);

    TTestEnvironment m_env;
    QString m_bin;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TMessageRecorder> m_messages;
    QString m_base;
};

void tst_TfraWebPageEdit::initTestCase()
{
    // The desktop's defaults come from xdg-mime: this one knows none unless told.
    m_bin = m_env.NewFolder(QStringLiteral("bin"));
    // The fake prints TEST_HTML_EDITOR only when its third argument is text/html and the variable
    // is set, as for "query default text/html". Otherwise it prints nothing and exits with 0.
    WriteTestFile(m_bin + QStringLiteral("/xdg-mime"),
                  "#!/bin/sh\n[ \"$3\" = text/html ] && [ -n \"$TEST_HTML_EDITOR\" ] && echo \"$TEST_HTML_EDITOR\"\nexit 0\n");
    QFile::setPermissions(m_bin + QStringLiteral("/xdg-mime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Prepended so the fake is found before any installed xdg-mime.
    qputenv("PATH", m_bin.toLocal8Bit() + ':' + qgetenv("PATH"));
}

void tst_TfraWebPageEdit::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Choices left by an earlier test would change which dialogs appear.
    m_app->Settings().DeleteKey(PageEditKey);
    m_messages = std::make_unique<TMessageRecorder>();
    m_base = m_env.NewFolder(QStringLiteral("My Store/html"));
}

void tst_TfraWebPageEdit::cleanup()
{
    m_messages.reset();
    m_app.reset();
    qunsetenv("TEST_HTML_EDITOR");
}

QString tst_TfraWebPageEdit::MakeEditor(const QString& name, const QString& command)
{
    // A folder name with a blank, so editor paths must be passed with quoting.
    const QString folder = m_env.Home() + QStringLiteral("/my editors");
    QDir().mkpath(folder);
    const QString program = folder + u'/' + name;
    // The command becomes the script body after the shebang line; $1 is the file the editor is
    // given.
    WriteTestFile(program, ("#!/bin/sh\n" + command + "\n").toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

void tst_TfraWebPageEdit::ChooseEditorWhenAsked(const QString& name)
{
    WhenShown(QStringLiteral("TfrmSelectWhichEditor"), [name](QWidget* w) {
        auto* choice = static_cast<TfrmSelectWhichEditor*>(w);
        const auto found = choice->lstEditors->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty()) {
            choice->lstEditors->setCurrentItem(found.first());
            choice->lstEditorsClick();
        }
        choice->btnOK->click();
    });
}

// Presses "I have finished editing" once the editor has written its marker.
// The test editors write their marker under another name and move it into
// place, so that it exists only once it is whole: a marker tested while the
// shell was still writing it read empty on a loaded machine.
void tst_TfraWebPageEdit::FinishEditingWhenShown(const QString& marker)
{
    WhenShown(QStringLiteral("TfrmWaitForEditor"), [marker](QWidget* w) {
        auto* wait = static_cast<TfrmWaitForEditor*>(w);
        // Waits up to 10 seconds, then presses the button anyway; if the editor never ran, the
        // test's later checks fail.
        WaitFor([marker] { return QFile::exists(marker); }, 10000);
        wait->Button1->click();
    });
}

void tst_TfraWebPageEdit::ShowFrame(TfraWebPageEdit& frame)
{
    frame.resize(700, 400);
    frame.show();
    // The frame must be exposed before its browser view loads and takes input.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
}

void tst_TfraWebPageEdit::singleTextWithoutTabs()
{
    TfraWebPageEdit frame;
    ShowFrame(frame);
    QVERIFY(frame.WaitUntilReady());
    // Before any text is set, the frame reports TWebPageText's empty page.
    QCOMPARE(frame.GetFirstText(), TWebPageText::EmptyPage());
    frame.SetFirstText(QStringLiteral("<p>Fresh roses</p>"));
    // One hidden tab: a host without tabs edits a single text.
    QCOMPARE(frame.TabControl1->count(), 1);
    QVERIFY(!frame.TabControl1->isVisible());
    CaretAtEnd(frame);
    // ExecCommand runs the browser's editing command at the caret placed just before.
    QVERIFY(frame.ExecCommand(QStringLiteral("insertText"), QStringLiteral(" today")));
    QCOMPARE(frame.GetFirstText(), QStringLiteral("<p>Fresh roses today</p>"));
    QCOMPARE(frame.btnBold->toolTip(), LangStr(691));
    QCOMPARE(frame.ToolButton3->toolTip(), LangStr(712));
    // The undo button is expected hidden in this frame.
    QVERIFY(!frame.btnUndo->isVisible());
}

// A dialog closed at once (Escape as it opens): the browser answers the
// frame's first question as its page goes, after the frame itself is gone.
void tst_TfraWebPageEdit::closedBeforeTheBrowserAnswers()
{
    for (int round = 0; round < 3; ++round) {
        // Made with new so it can be deleted at a chosen moment while the browser may still
        // answer.
        auto* frame = new TfraWebPageEdit;
        frame->SetFirstText(QStringLiteral("<p>Quick</p>"));
        ShowFrame(*frame);
        // Connected after the frame's own handler, which asks its question:
        // the loop ends with nothing else handled, so the answer is still out.
        QEventLoop loaded;
        bool finished = false;
        connect(frame->WebBrowser1->page(), &QWebEnginePage::loadFinished, &loaded, [&] {
            finished = true;
            loaded.quit();
        });
        // A 15-second guard, so a page that never loads ends the loop and fails the check below
        // rather than hanging.
        QTimer::singleShot(15000, &loaded, &QEventLoop::quit);
        loaded.exec();
        QVERIFY(finished);
        // Deleted at once after loading, while the answer to the frame's question is still
        // pending.
        delete frame;
    }
    // The next frame works as ever.
    TfraWebPageEdit frame;
    ShowFrame(frame);
    // Here the text is set after showing, the opposite order to the loop above.
    frame.SetFirstText(QStringLiteral("<p>Calm</p>"));
    QCOMPARE(frame.GetFirstText(), QStringLiteral("<p>Calm</p>"));
}

void tst_TfraWebPageEdit::untouchedTextComesBackAsWritten()
{
    TfraWebPageEdit frame;
    frame.BaseFolder = m_base;
    ShowFrame(frame);
    // Upper-case tags, single quotes, an entity and a template tag must come back exactly when
    // nothing was edited.
    const QString text = QStringLiteral("<P ALIGN=center>Roses &amp; tulips, <#ProductName> <A HREF='page2.htm'>more</A></P>");
    frame.SetFirstText(text);
    QCOMPARE(frame.GetFirstText(), text);
    // Read a second time: reading must not itself change the text.
    QCOMPARE(frame.GetFirstText(), text);
}

void tst_TfraWebPageEdit::typingAndBoldReachTheSavedHtml()
{
    TfraWebPageEdit frame;
    ShowFrame(frame);
    frame.SetFirstText(QStringLiteral("<p>Old text</p>"));
    QVERIFY(frame.WaitUntilReady());
    // The engine may put a new widget under the view while the page settles,
    // and keys sent before the page has taken the focus are lost: the widget
    // is asked for each time, and the keys typed again when nothing arrived.
    frame.WebBrowser1->setFocus();
    // Asked for again on each use, because the engine may replace the widget under the view.
    const auto typing = [&] { return frame.WebBrowser1->focusProxy(); };
    QTRY_VERIFY_WITH_TIMEOUT(typing() && typing()->hasFocus() && frame.RunScript(QStringLiteral("document.hasFocus()")).toBool(),
                             10000);
    const QString selectAll = QStringLiteral("var r = document.createRange(); r.selectNodeContents(document.querySelector('p'));"
                                             "getSelection().removeAllRanges(); getSelection().addRange(r); true");
    frame.RunScript(selectAll);
    frame.btnBold->click();
    // Waits for the bold state to reach the button before typing.
    QTRY_VERIFY_WITH_TIMEOUT(frame.btnBold->isChecked(), 3000);
    // Retries while the text is still only the bolded old text, up to three attempts, selecting it
    // again before each retry, since keys sent too early are lost.
    for (int attempt = 0; attempt < 3 && frame.GetFirstText() == QStringLiteral("<p><b>Old text</b></p>"); ++attempt) {
        if (attempt > 0)
            frame.RunScript(selectAll);
        QTest::keyClicks(typing(), QStringLiteral("New"));
        if (QTest::qWaitFor([&] { return frame.GetFirstText().contains(QStringLiteral("New")); }, 3000))
            break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(frame.GetFirstText(), QStringLiteral("<p><b>New</b></p>"), 10000);
    frame.btnItalic->click();
    // Italic is switched on at the caret after "New", so the keys typed next land inside an italic
    // run within the bold.
    QTest::keyClicks(typing(), QStringLiteral("er"));
    QTRY_COMPARE_WITH_TIMEOUT(frame.GetFirstText(), QStringLiteral("<p><b>New<i>er</i></b></p>"), 10000);
}

void tst_TfraWebPageEdit::bothTabsKeepTheirEdits()
{
    TfraWebPageEdit frame;
    frame.TabControl1->addTab(QStringLiteral("Short"));
    frame.TabControl1->addTab(QStringLiteral("Long"));
    frame.TabControl1->show();
    ShowFrame(frame);
    frame.SetFirstText(QStringLiteral("<p>short</p>"));
    frame.SetSecondText(QStringLiteral("<p>long</p>"));
    // Called directly so the current tab's text is loaded into the browser before editing.
    frame.TabControl1Change();
    CaretAtEnd(frame);
    QVERIFY(frame.ExecCommand(QStringLiteral("insertText"), QStringLiteral(" one")));
    // Switching tabs must keep the first tab's edit; the checks then read both texts from either
    // tab.
    frame.TabControl1->setCurrentIndex(1);
    CaretAtEnd(frame);
    QVERIFY(frame.ExecCommand(QStringLiteral("insertText"), QStringLiteral(" two")));
    frame.TabControl1->setCurrentIndex(0);
    QCOMPARE(frame.GetFirstText(), QStringLiteral("<p>short one</p>"));
    QCOMPARE(frame.GetSecondText(), QStringLiteral("<p>long two</p>"));
    frame.TabControl1->setCurrentIndex(1);
    QCOMPARE(frame.GetSecondText(), QStringLiteral("<p>long two</p>"));
    QCOMPARE(frame.GetFirstText(), QStringLiteral("<p>short one</p>"));
}

void tst_TfraWebPageEdit::insertedPictureIsLocalisedAndCopied()
{
    const QString pictures = m_env.NewFolder(QStringLiteral("Holiday Pictures"));
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    // A file name with a blank, which the inserted address must keep.
    QVERIFY(logo.save(pictures + QStringLiteral("/shop logo.png"), "PNG"));

    TfraWebPageEdit frame;
    frame.BaseFolder = m_base;
    ShowFrame(frame);
    // Script, remote and catalogue addresses must come through the insertion unchanged.
    const QString kept = QStringLiteral("<script src=\"menu.js\"></script><img src=\"http://cdn.example/a.gif\">"
                                        "<img src=\"catimages/rose.jpg\">");
    frame.SetFirstText(kept + QStringLiteral("<p>Logo:</p>"));
    WhenShown(QStringLiteral("TfrmInsertPicture"), [pictures](QWidget* w) {
        auto* dialog = static_cast<TfrmInsertPicture*>(w);
        dialog->edtPicture->setText(pictures + QStringLiteral("/shop logo.png"));
        dialog->btnOK->click();
    });
    frame.btnInsertImage->click();
    const QString text = frame.GetFirstText();
    QVERIFY2(text.startsWith(kept), qPrintable(text));
    // The picture is copied into the base folder's images subfolder and addressed relative to the
    // base folder, blank kept as is.
    QVERIFY2(text.contains(QStringLiteral("src=\"images/shop logo.png\"")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("file:")));
    QCOMPARE(ReadTestFile(m_base + QStringLiteral("/images/shop logo.png")), ReadTestFile(pictures + QStringLiteral("/shop logo.png")));
}

void tst_TfraWebPageEdit::externalEditorChangeComesBack()
{
    const QString marker = m_env.Home() + QStringLiteral("/edited");
    QFile::remove(marker);
    // The editor edits the file with sed, writes the path it was given to a .part file and then
    // moves it to the marker name, so the marker appears only when complete.
    const QString editor = MakeEditor(QStringLiteral("page editor.sh"),
                                      QStringLiteral("sed -i 's/Hello/Goodbye/' \"$1\" && echo \"$1\" > '%1.part' && mv '%1.part' '%1'").arg(marker));
    // Registers the script under the Editors subkey, where the choice dialog lists it.
    m_app->Settings().Write(PageEditKey + QStringLiteral("\\Editors"), QStringLiteral("Test editor"), editor);

    TfraWebPageEdit frame;
    frame.BaseFolder = m_base;
    ShowFrame(frame);
    frame.SetFirstText(QStringLiteral("<p>Hello roses</p>"));
    ChooseEditorWhenAsked(QStringLiteral("Test editor"));
    FinishEditingWhenShown(marker);
    QVERIFY(frame.EditExternally());
    QCOMPARE(frame.GetFirstText(), QStringLiteral("<p>Goodbye roses</p>"));
    // The editor was given the temporary page in the base folder; it is gone.
    QVERIFY(ReadTestFile(marker).startsWith(m_base.toUtf8() + "/tmp"));
    QVERIFY(TemporaryPages(m_base).isEmpty());
    // The choice is remembered.
    QCOMPARE(m_app->Settings().Read(PageEditKey, QStringLiteral("SelectedEditorName")), editor);
    // AlwaysUse stays "0" because the box was never ticked.
    QCOMPARE(m_app->Settings().Read(PageEditKey, QStringLiteral("AlwaysUse")), QStringLiteral("0"));
}

void tst_TfraWebPageEdit::cancelledChoiceChangesNothing_data()
{
    QTest::addColumn<QString>("closedAt");
    QTest::newRow("editor choice") << "TfrmSelectWhichEditor";
    QTest::newRow("wait window") << "TfrmWaitForEditor";
}

void tst_TfraWebPageEdit::cancelledChoiceChangesNothing()
{
    QFETCH(QString, closedAt);
    const QString marker = m_env.Home() + QStringLiteral("/edited");
    QFile::remove(marker);
    const QString editor = MakeEditor(QStringLiteral("page editor.sh"),
                                      QStringLiteral("sed -i 's/Hello/Goodbye/' \"$1\" && echo \"$1\" > '%1.part' && mv '%1.part' '%1'").arg(marker));
    m_app->Settings().Write(PageEditKey + QStringLiteral("\\Editors"), QStringLiteral("Test editor"), editor);

    TfraWebPageEdit frame;
    frame.BaseFolder = m_base;
    ShowFrame(frame);
    frame.SetFirstText(QStringLiteral("<p>Hello roses</p>"));
    if (closedAt == QStringLiteral("TfrmSelectWhichEditor")) {
        // Cancelling the choice dialog means no editor is started at all.
        WhenShown(closedAt, [](QWidget* w) { static_cast<TfrmSelectWhichEditor*>(w)->btnCancel->click(); });
    } else {
        ChooseEditorWhenAsked(QStringLiteral("Test editor"));
        // Here the editor runs and changes the file, and the wait window is then rejected, so the
        // change must be discarded.
        WhenShown(closedAt, [marker](QWidget* w) {
            WaitFor([marker] { return QFile::exists(marker); }, 10000);
            static_cast<QDialog*>(w)->reject();
        });
    }
    QVERIFY(!frame.EditExternally());
    QCOMPARE(frame.GetFirstText(), QStringLiteral("<p>Hello roses</p>"));
    QVERIFY(TemporaryPages(m_base).isEmpty());
    // Nothing was started when the choice was cancelled.
    QCOMPARE(QFile::exists(marker), closedAt == QStringLiteral("TfrmWaitForEditor"));
}

void tst_TfraWebPageEdit::fileModeRewritesWithCrLfAndUnescapes()
{
    const QString marker = m_env.Home() + QStringLiteral("/opened");
    QFile::remove(marker);
    const QString editor = MakeEditor(QStringLiteral("look only.sh"), QStringLiteral("echo \"$1\" > '%1.part' && mv '%1.part' '%1'").arg(marker));
    // With AlwaysUse set and an editor remembered, no choice dialog is shown.
    m_app->Settings().WriteBool(PageEditKey, QStringLiteral("AlwaysUse"), true);
    m_app->Settings().Write(PageEditKey, QStringLiteral("SelectedEditorName"), editor);
    const QString page = m_base + QStringLiteral("/Page 3.htm");
    WriteTestFile(page, "<html>\n<body>&lt;#PageContent&gt; &amp;</body>\n</html>");

    TSelectHTMLEditor select;
    // A registry-style path with backslashes; the PageEdit settings written above are read through
    // it.
    select.SetRegistryPath(QStringLiteral("\\Software\\Halden\\Zavuvizeza\\PageEdit"));
    QVERIFY(select.AlwaysUseSelectedEditor);
    QCOMPARE(select.SelectedEditorName, editor);
    FinishEditingWhenShown(marker);
    QString file = page;
    QVERIFY(select.EditWithExternalEditor(TSelectHTMLEditor::TEditMode::File, file, true));
    // In file mode the editor gets the page itself, not a temporary copy.
    QCOMPARE(ReadTestFile(marker), page.toUtf8() + '\n');
    // After editing, escaped tags are restored, LF becomes CR LF, a final CR LF is added, and an
    // escaped ampersand stays escaped.
    QCOMPARE(ReadTestFile(page), QByteArray("<html>\r\n<body><#PageContent> &amp;</body>\r\n</html>\r\n"));
}

void tst_TfraWebPageEdit::fileModeKeepsTheEncodingAndWritesOnlyWhatChanged_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Windows-1252, as many editors save: "é" is the one byte E9.
    QTest::newRow("a page nobody touched keeps its bytes")
        << QByteArray("<html>\n<body><p>Caf\xe9 cr\xe8me</p></body>\n</html>\n")
        << QByteArray("<html>\n<body><p>Caf\xe9 cr\xe8me</p></body>\n</html>\n");
    QTest::newRow("an unescaped tag is written back in the page's encoding")
        << QByteArray("<html>\n<body><p>Caf\xe9 &lt;#MerchantName&gt;</p></body>\n</html>\n")
        << QByteArray("<html>\r\n<body><p>Caf\xe9 <#MerchantName></p></body>\r\n</html>\r\n");
    QTest::newRow("UTF-8 stays UTF-8")
        << QByteArray("<html>\n<body><p>Caf\xc3\xa9 &lt;#MerchantName&gt;</p></body>\n</html>\n")
        << QByteArray("<html>\r\n<body><p>Caf\xc3\xa9 <#MerchantName></p></body>\r\n</html>\r\n");
}

void tst_TfraWebPageEdit::fileModeKeepsTheEncodingAndWritesOnlyWhatChanged()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString marker = m_env.Home() + QStringLiteral("/opened");
    QFile::remove(marker);
    const QString editor = MakeEditor(QStringLiteral("look only.sh"), QStringLiteral("echo \"$1\" > '%1.part' && mv '%1.part' '%1'").arg(marker));
    m_app->Settings().WriteBool(PageEditKey, QStringLiteral("AlwaysUse"), true);
    m_app->Settings().Write(PageEditKey, QStringLiteral("SelectedEditorName"), editor);
    const QString page = m_base + QStringLiteral("/Page 4.htm");
    WriteTestFile(page, before);
    const QDateTime written = QFileInfo(page).lastModified();
    // The pause means a rewrite would show as a different modification time.
    QTest::qWait(20); // a rewrite would show in the file's time

    TSelectHTMLEditor select;
    select.SetRegistryPath(QStringLiteral("\\Software\\Halden\\Zavuvizeza\\PageEdit"));
    FinishEditingWhenShown(marker);
    QString file = page;
    QVERIFY(select.EditWithExternalEditor(TSelectHTMLEditor::TEditMode::File, file, true));
    QCOMPARE(ReadTestFile(page), after);
    // The time is compared only when the bytes must be unchanged, proving the file was not
    // rewritten.
    if (before == after)
        QCOMPARE(QFileInfo(page).lastModified(), written);
}

void tst_TfraWebPageEdit::missingRememberedEditorWarns()
{
    m_app->Settings().WriteBool(PageEditKey, QStringLiteral("AlwaysUse"), true);
    // A remembered editor path in the home folder that does not exist.
    m_app->Settings().Write(PageEditKey, QStringLiteral("SelectedEditorName"), m_env.Home() + QStringLiteral("/gone/editor"));
    TSelectHTMLEditor select;
    // A trailing backslash on the path is accepted as well.
    select.SetRegistryPath(QStringLiteral("\\Software\\Halden\\Zavuvizeza\\PageEdit\\"));
    select.ProjectPath = m_base;
    // The wait window is closed only once the warning message has been recorded.
    WhenShown(QStringLiteral("TfrmWaitForEditor"), [this](QWidget* w) {
        WaitFor([this] { return !m_messages->shown.isEmpty(); }, 5000);
        static_cast<TfrmWaitForEditor*>(w)->Button1->click();
    });
    QString text = QStringLiteral("<p>Hi</p>");
    // Text mode still returns true even though the remembered editor could not be started.
    QVERIFY(select.EditWithExternalEditor(TSelectHTMLEditor::TEditMode::Text, text, false));
    // Exactly one message, the language string for the missing editor.
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().second, LangStr(792));
    // The text comes back as it went, inside its document.
    QCOMPARE(TWebPageText::ExtractBody(text), QStringLiteral("<p>Hi</p>"));
    // The missing editor is forgotten.
    QVERIFY(select.SelectedEditorName.isEmpty());
    QVERIFY(TemporaryPages(m_base).isEmpty());
}

void tst_TfraWebPageEdit::choiceListAndItsButtons()
{
    TSelectHTMLEditor select;
    select.SetRegistryPath(QStringLiteral("\\Software\\Halden\\Zavuvizeza\\PageEdit"));
    {
        // With no editors listed, OK is disabled and the name label is hidden.
        TfrmSelectWhichEditor empty(select);
        QCOMPARE(empty.lstEditors->count(), 0);
        QVERIFY(!empty.btnOK->isEnabled());
        QVERIFY(!empty.lblName->isVisibleTo(&empty));
    }
    const QString editors = PageEditKey + QStringLiteral("\\Editors");
    m_app->Settings().Write(editors, LangStr(1440), QStringLiteral("/opt/quorvis/quorvis-dhtml"));
    m_app->Settings().Write(editors, QStringLiteral("Mine"), QStringLiteral("/usr/local/bin/MyEdit"));
    // An entry with an empty program is not listed, which is why only two entries appear below.
    m_app->Settings().Write(editors, QStringLiteral("Blank"), QString());
    // The remembered editor is found again without regard to letter case.
    select.SelectedEditorName = QStringLiteral("/usr/local/bin/myedit");
    TfrmSelectWhichEditor choice(select);
    QCOMPARE(choice.lstEditors->count(), 2);
    QCOMPARE(choice.lstEditors->currentItem()->text(), QStringLiteral("Mine"));
    QCOMPARE(choice.lblName->text(), QStringLiteral("Mine"));
    QCOMPARE(choice.strFilename->text(), QStringLiteral("/usr/local/bin/MyEdit"));
    QVERIFY(choice.btnOK->isEnabled());
    QVERIFY(choice.btnDeleteEditor->isEnabled());
    // The program's own page editor stays.
    choice.lstEditors->setCurrentItem(choice.lstEditors->findItems(LangStr(1440), Qt::MatchExactly).first());
    choice.lstEditorsClick();
    QVERIFY(!choice.btnDeleteEditor->isEnabled());
    choice.lstEditors->setCurrentItem(choice.lstEditors->findItems(QStringLiteral("Mine"), Qt::MatchExactly).first());
    choice.lstEditorsClick();
    // Deleting removes the entry from the settings and the list, and the selection moves to the
    // remaining entry.
    choice.btnDeleteEditor->click();
    QVERIFY(!m_app->Settings().ValueExists(editors, QStringLiteral("Mine")));
    QCOMPARE(choice.lstEditors->count(), 1);
    QCOMPARE(choice.lblName->text(), LangStr(1440));
    QCOMPARE(choice.strFilename->text(), QStringLiteral("/opt/quorvis/quorvis-dhtml"));
    choice.cbAlwaysUse->setChecked(true);
    // OK stores the chosen program and the ticked AlwaysUse as "1" in the settings.
    choice.btnOK->click();
    QCOMPARE(choice.result(), int(QDialog::Accepted));
    QCOMPARE(select.SelectedEditorName, QStringLiteral("/opt/quorvis/quorvis-dhtml"));
    QCOMPARE(m_app->Settings().Read(PageEditKey, QStringLiteral("SelectedEditorName")), QStringLiteral("/opt/quorvis/quorvis-dhtml"));
    QCOMPARE(m_app->Settings().Read(PageEditKey, QStringLiteral("AlwaysUse")), QStringLiteral("1"));
}

void tst_TfraWebPageEdit::newEditorDialogNeedsNameAndLocation()
{
    TSelectHTMLEditor select;
    select.SetRegistryPath(QStringLiteral("\\Software\\Halden\\Zavuvizeza\\PageEdit"));
    TfrmSelectWhichEditor choice(select);
    WhenShown(QStringLiteral("TfrmSelectFilenameEditor"), [](QWidget* w) {
        auto* dialog = static_cast<TfrmSelectFilenameEditor*>(w);
        // OK needs both a name and a location; typing a location alone does not enable it.
        QVERIFY(!dialog->btnOK->isEnabled());
        QTest::keyClicks(dialog->edEditorLocation, QStringLiteral("/usr/bin/page-writer"));
        QVERIFY(!dialog->btnOK->isEnabled());
        // Choosing a program fills the name from its file name with the extension removed.
        dialog->UseChosenProgram(QStringLiteral("/usr/bin/page-writer.bin"));
        QCOMPARE(dialog->edEditorName->text(), QStringLiteral("page-writer"));
        QVERIFY(dialog->btnOK->isEnabled());
        // A name of only blanks counts as empty.
        dialog->edEditorName->setText(QStringLiteral("   "));
        QVERIFY(!dialog->btnOK->isEnabled());
        dialog->edEditorName->setText(QStringLiteral("Page Writer"));
        dialog->btnOK->click();
    });
    // The handler above runs inside this click; afterwards the new entry is in the settings and is
    // the only one listed.
    choice.btnAddNewEditor->click();
    QCOMPARE(m_app->Settings().Read(PageEditKey + QStringLiteral("\\Editors"), QStringLiteral("Page Writer")),
             QStringLiteral("/usr/bin/page-writer.bin"));
    QCOMPARE(choice.lstEditors->count(), 1);
    QCOMPARE(choice.Entry(0).program, QStringLiteral("/usr/bin/page-writer.bin"));
}

void tst_TfraWebPageEdit::desktopEditorIsOffered()
{
    const QString editor = MakeEditor(QStringLiteral("webwriter"), QStringLiteral("exit 0"));
    const QString applications = m_env.NewFolder(QStringLiteral("applications"));
    WriteTestFile(applications + QStringLiteral("/webwriter.desktop"),
                  ("[Desktop Entry]\nName=Web Writer\nExec=\"" + editor + "\" %U\nCategories=Development;WebDevelopment;\n").toUtf8());
    WriteTestFile(applications + QStringLiteral("/browser.desktop"),
                  "[Desktop Entry]\nName=Browser\nExec=/usr/bin/true %U\nCategories=Network;WebBrowser;\n");
    qputenv("TEST_HTML_EDITOR", (applications + QStringLiteral("/webwriter.desktop")).toLocal8Bit());
    // The fake xdg-mime answers with the .desktop file named in TEST_HTML_EDITOR.
    QList<THTMLEditorEntry> found = TSelectHTMLEditor::DesktopEditors();
    QCOMPARE(found.size(), 1);
    // Offered under a language-string name, with the program taken from the quoted Exec path and
    // not marked as one of the merchant's own.
    QCOMPARE(found.first().name, LangStr(1439));
    QCOMPARE(found.first().program, editor);
    QVERIFY(!found.first().merchants);
    // A browser shows pages; it is not offered as their editor, nor is an editor that needs a terminal.
    qputenv("TEST_HTML_EDITOR", (applications + QStringLiteral("/browser.desktop")).toLocal8Bit());
    QVERIFY(TSelectHTMLEditor::DesktopEditors().isEmpty());
    WriteTestFile(applications + QStringLiteral("/console.desktop"),
                  ("[Desktop Entry]\nName=Console editor\nExec=" + editor + " %F\nTerminal=true\nCategories=Utility;TextEditor;\n").toUtf8());
    qputenv("TEST_HTML_EDITOR", (applications + QStringLiteral("/console.desktop")).toLocal8Bit());
    QVERIFY(TSelectHTMLEditor::DesktopEditors().isEmpty());
    QCOMPARE(TSelectHTMLEditor::ExtractQuotedPath(QStringLiteral("\"/opt/My Editor/edit\" %U")), QStringLiteral("/opt/My Editor/edit"));
    // An unquoted Exec line is returned whole, field code included.
    QCOMPARE(TSelectHTMLEditor::ExtractQuotedPath(QStringLiteral("/usr/bin/edit %U")), QStringLiteral("/usr/bin/edit %U"));
}

void tst_TfraWebPageEdit::pageEditorProgramSavesTheBodyBack()
{
    const QString page = m_base + QStringLiteral("/Page1.htm");
    WriteTestFile(page, "<html>\r\n<head><title>Roses</title></head>\r\n<body bgcolor=\"ffffff\">\r\n<p>Red roses</p>\r\n</body>\r\n</html>\r\n");
    TfrmDHTMLEdit editor;
    QString error;
    // Opening a missing file fails, and the error names that file.
    QVERIFY(!editor.Open(page + QStringLiteral(".missing"), &error));
    QVERIFY(error.contains(QStringLiteral("Page1.htm.missing")));
    QVERIFY(editor.Open(page, &error));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // A freshly opened page does not count as modified.
    QVERIFY(!editor.Modified());
    CaretAtEnd(*editor.fraWebPageEdit);
    QVERIFY(editor.fraWebPageEdit->ExecCommand(QStringLiteral("insertText"), QStringLiteral(" and white")));
    QVERIFY(editor.Modified());
    QVERIFY(editor.Save(&error));
    // Only the body text is replaced, framed by CR LF; the head and the body tag stay as they
    // were.
    QCOMPARE(ReadTestFile(page), QByteArray("<html>\r\n<head><title>Roses</title></head>\r\n<body bgcolor=\"ffffff\">\r\n"
                                             "<p>Red roses and white</p>\r\n</body>\r\n</html>\r\n"));
    QVERIFY(!editor.Modified());
    // The window title begins with the page's file name.
    QVERIFY(editor.windowTitle().startsWith(QStringLiteral("Page1.htm - ")));
}

void tst_TfraWebPageEdit::pageEditorProgramKeepsThePageEncoding()
{
    // A page another editor saved in Windows-1252.
    const QString page = m_base + QStringLiteral("/Page2.htm");
    WriteTestFile(page, "<html><head><title>Caf\xe9</title></head><body><p>Caf\xe9 cr\xe8me</p></body></html>");
    TfrmDHTMLEdit editor;
    QString error;
    QVERIFY(editor.Open(page, &error));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The page declares no character set, yet its single bytes are read as Windows-1252
    // characters.
    QCOMPARE(editor.fraWebPageEdit->GetFirstText(), QStringLiteral("<p>Café crème</p>"));
    CaretAtEnd(*editor.fraWebPageEdit);
    QVERIFY(editor.fraWebPageEdit->ExecCommand(QStringLiteral("insertText"), QStringLiteral(" brûlée")));
    QVERIFY(editor.Save(&error));
    // Saved back in Windows-1252: the head is left alone, and the body is framed by CR LF.
    QCOMPARE(ReadTestFile(page), QByteArray("<html><head><title>Caf\xe9</title></head><body>\r\n<p>Caf\xe9 cr\xe8me br\xfbl\xe9""e</p>\r\n</body></html>"));
    // A character the code page has no place for: the page becomes UTF-8 and says so.
    CaretAtEnd(*editor.fraWebPageEdit);
    QVERIFY(editor.fraWebPageEdit->ExecCommand(QStringLiteral("insertText"), QStringLiteral(" 玫瑰")));
    QVERIFY(editor.Save(&error));
    // The whole page is re-encoded as UTF-8, and a charset declaration is inserted right after the
    // head tag.
    QCOMPARE(ReadTestFile(page), QByteArray("<html><head><meta charset=\"utf-8\"><title>Caf\xc3\xa9</title></head><body>\r\n"
                                             "<p>Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9""e \xe7\x8e\xab\xe7\x91\xb0</p>\r\n</body></html>"));
}

QTEST_MAIN(tst_TfraWebPageEdit)
#include "tst_TfraWebPageEdit.moc"
