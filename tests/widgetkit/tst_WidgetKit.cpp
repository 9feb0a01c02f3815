/*
 * Tests the shared widget helpers: caption tables that set texts by object name and redo them when
 * the language changes, the warning for a name that matches no widget, the OK/Cancel button row,
 * the credentials dialog, and the program-wide printer. Captions come from LangStr string numbers,
 * so initTestCase sets a language and checks that the language library is present. Several tests
 * switch to another language, and cleanup sets the first one again after every test so that no
 * test inherits another's language.
 */
#include "TCredentialsDialog.h"
#include "TGlobalResourceManager.h"
#include "TOkCancelButtons.h"
#include "TProgramPrinter.h"
#include "TWindowKit.h"
#include "TestSupport.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A credentials prompt with a heading and a line below the fields, as the
// secure server's prompts make them.
class TPrompt : public TCredentialsDialog
{
public:
    // The dialog receives its own object name followed by the names of the user label, user edit,
    // password label and password edit.
    TPrompt()
        : TCredentialsDialog(nullptr, {"TPrompt", "lblUser", "edtUser", "lblPass", "edtPass"})
    {
        // The heading returned by AddTitle is kept so the test can find its place in the layout.
        title = AddTitle(QStringLiteral("Heading"));
        below = new QLabel(QStringLiteral("below"), this);
        // AddBelowFields places the label under the fields, which the layout checks rely on.
        AddBelowFields(below);
    }
    QLabel* title = nullptr;
    QLabel* below = nullptr;
};

} // namespace

class tst_WidgetKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after every test, so a language switch does not reach the next one.
    void cleanup();

    void captionTableSetsEveryKindAndFollowsTheLanguage();
    void captionOfAMissingWidgetIsReported();
    void okCancelRowIsNamedCaptionedAndRelabelled();
    void okCancelRowWithFixedCaptionsKeepsThem();
    void okCancelRowAcceptsOnlyWhenAsked();
    void credentialsPromptKeepsTheNamesItIsGiven();
    void onePrinterForTheWholeRun();

private:
    TTestEnvironment m_env;
};

void tst_WidgetKit::initTestCase()
{
    TGlobalResourceManager::Instance().SetLanguage(3081);
    // The check fails with a clear message when the language strings are not available.
    QVERIFY2(!LangStr(100).isEmpty(), "the shipped language library is needed");
}

void tst_WidgetKit::cleanup()
{
    TGlobalResourceManager::Instance().SetLanguage(3081);
}

void tst_WidgetKit::captionTableSetsEveryKindAndFollowsTheLanguage()
{
    QWidget window;
    window.setObjectName(QStringLiteral("TfrmSample"));
    auto* label = new QLabel(&window);
    label->setObjectName(QStringLiteral("lblName"));
    auto* button = new QPushButton(&window);
    button->setObjectName(QStringLiteral("btnGo"));
    auto* box = new QGroupBox(&window);
    box->setObjectName(QStringLiteral("grpBox"));
    auto* tabs = new QTabWidget(&window);
    // The page has no parent until addTab takes it in.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabFirst"));
    tabs->addTab(page, QString());
    const auto relabel = [&window] {
        // The window's own name is in the table, so its title is set as well.
        ApplyCaptions(&window, {{"TfrmSample", 754}, {"lblName", 187}, {"btnGo", 100}, {"grpBox", 188}, {"tabFirst", 99}});
    };
    // WatchLanguage reruns the table when the language changes; the second half of the test checks
    // this without calling relabel.
    WatchLanguage(&window, relabel);
    relabel();
    QCOMPARE(window.windowTitle(), LangStr(754));
    QCOMPARE(label->text(), LangStr(187));
    QCOMPARE(button->text(), LangStr(100));
    QCOMPARE(box->title(), LangStr(188));
    QCOMPARE(tabs->tabText(0), LangStr(99));

    const QString english = button->text();
    TGlobalResourceManager::Instance().SetLanguage(1028);
    // The button's text must differ in the second language; otherwise the later comparison would
    // prove nothing.
    QVERIFY(LangStr(100) != english);
    QCOMPARE(button->text(), LangStr(100));
    QCOMPARE(tabs->tabText(0), LangStr(99));
    QCOMPARE(window.windowTitle(), LangStr(754));
}

void tst_WidgetKit::captionOfAMissingWidgetIsReported()
{
    QWidget window;
    window.setObjectName(QStringLiteral("TfrmSample"));
    // The test fails if this warning is not emitted.
    QTest::ignoreMessage(QtWarningMsg, "ApplyCaptions: TfrmSample has no lblGone");
    ApplyCaptions(&window, {{"lblGone", 187}});
}

void tst_WidgetKit::okCancelRowIsNamedCaptionedAndRelabelled()
{
    QDialog dialog;
    auto* row = new TOkCancelButtons(&dialog);
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), row->btnOK);
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("btnCancel")), row->btnCancel);
    // OK is the default button, so Enter triggers it.
    QVERIFY(row->btnOK->isDefault());
    QCOMPARE(row->btnOK->text(), LangStr(100));
    QCOMPARE(row->btnCancel->text(), LangStr(99));
    TGlobalResourceManager::Instance().SetLanguage(1028);
    // The row relabels itself after a language switch without any call from the test.
    QCOMPARE(row->btnOK->text(), LangStr(100));
    QCOMPARE(row->btnCancel->text(), LangStr(99));
}

void tst_WidgetKit::okCancelRowWithFixedCaptionsKeepsThem()
{
    QDialog dialog;
    auto* row = new TOkCancelButtons(&dialog);
    row->SetFixedCaptions(QStringLiteral("OK"), QStringLiteral("Cancel"));
    TGlobalResourceManager::Instance().SetLanguage(1028);
    // Fixed captions survive a language change.
    QCOMPARE(row->btnOK->text(), QStringLiteral("OK"));
    QCOMPARE(row->btnCancel->text(), QStringLiteral("Cancel"));
}

void tst_WidgetKit::okCancelRowAcceptsOnlyWhenAsked()
{
    // A dialog that checks before it closes connects OK itself: the row alone closes nothing.
    QDialog checking;
    auto* own = new TOkCancelButtons(&checking);
    QSignalSpy checkingDone(&checking, &QDialog::finished);
    own->btnOK->click();
    own->btnCancel->click();
    QCOMPARE(checkingDone.count(), 0);

    QDialog plain;
    // Accepting returns the row, so it can be chained onto its creation.
    auto* row = (new TOkCancelButtons(&plain))->Accepting(&plain);
    QSignalSpy done(&plain, &QDialog::finished);
    row->btnOK->click();
    QCOMPARE(done.count(), 1);
    // OK finishes with Accepted and Cancel with Rejected.
    QCOMPARE(done.first().first().toInt(), int(QDialog::Accepted));
    row->btnCancel->click();
    QCOMPARE(done.count(), 2);
    QCOMPARE(done.last().first().toInt(), int(QDialog::Rejected));
}

void tst_WidgetKit::credentialsPromptKeepsTheNamesItIsGiven()
{
    TPrompt prompt;
    QCOMPARE(prompt.objectName(), QStringLiteral("TPrompt"));
    // Besides the four names passed in, the dialog creates its own prompt, title and button
    // widgets.
    for (const char* name : {"lblUser", "edtUser", "lblPass", "edtPass", "lblPrompt", "lblTitle", "btnOK", "btnCancel"})
        QVERIFY2(prompt.findChild<QWidget*>(QLatin1StringView(name)), name);
    QCOMPARE(prompt.PasswordEdit->echoMode(), QLineEdit::Password);
    // The user name label is tied to the user edit as its buddy.
    QCOMPARE(prompt.UserNameLabel->buddy(), prompt.UserNameEdit);
    QVERIFY(prompt.isModal());

    // Heading first, then the prompt; what was added below the fields stands above the buttons.
    auto* layout = static_cast<QVBoxLayout*>(prompt.layout());
    QCOMPARE(layout->indexOf(prompt.title), 0);
    QCOMPARE(layout->indexOf(prompt.lblPrompt), 1);
    QVERIFY(layout->indexOf(prompt.below) < layout->indexOf(prompt.Buttons));
    // The buttons are always the last item in the layout.
    QCOMPARE(layout->indexOf(prompt.Buttons), layout->count() - 1);

    QTest::keyClicks(prompt.UserNameEdit, QStringLiteral("fern"));
    QTest::keyClicks(prompt.PasswordEdit, QStringLiteral("fronds&petals"));
    QCOMPARE(prompt.UserName(), QStringLiteral("fern"));
    // The ampersand is kept as typed, not read as a shortcut marker.
    QCOMPARE(prompt.Password(), QStringLiteral("fronds&petals"));
}

void tst_WidgetKit::onePrinterForTheWholeRun()
{
    QPrinter& first = TProgramPrinter::Printer();
    first.setPageOrientation(QPageLayout::Landscape);
    // Every call returns the same printer, so settings made in one place hold for the rest of the
    // run.
    QCOMPARE(&TProgramPrinter::Printer(), &first);
    QCOMPARE(TProgramPrinter::Printer().pageLayout().orientation(), QPageLayout::Landscape);
}

QTEST_MAIN(tst_WidgetKit)
#include "tst_WidgetKit.moc"
