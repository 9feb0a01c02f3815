/*
 * Drives the tools window and the tool edit dialog through their buttons, then checks the
 * InstalledTools table of the common database. Each test gets a new TApp with that table emptied,
 * a recorder that notes messages and answers questions, and a small shell script with execute bits
 * to serve as the tool program. Dialogs are answered by callbacks registered with WhenShown before
 * the click that opens them. The edit dialog's browse button is fed a path through a file chooser
 * that the tests replace. The chooser is reset after each test, and the command registry after the
 * whole case.
 */
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TUtilitiesWindows.h"
#include "TfrmEditTool.h"
#include "TfrmTools.h"
#include "TestSupport.h"
#include "WindowTestKit.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace WindowTestKit;

// The Qt Test runner calls initTestCase once, init and cleanup around each private slot, and
// cleanupTestCase at the end.
class tst_ToolsWindows : public QObject
{
    Q_OBJECT

private:
    // One environment serves the whole fixture: every TApp is built from its settings file, and
    // the script lives under its home folder.
    TTestEnvironment m_env;
    // Rebuilt in init and dropped in cleanup, so each test starts with its own application object.
    std::unique_ptr<TApp> m_app;
    // Notes messages in shown and questions in asked; its answer field decides how a question is
    // answered.
    std::unique_ptr<TMessageRecorder> m_messages;
    // Path of the executable script made in init; tests hand it to dialogs as the tool program.
    QString m_program;

    // Fills in the tool dialog when it shows and presses OK (or Cancel).
    void AnswerToolDialog(const QString& name, const QString& file, bool ok = true)
    {
        // The callback runs only when the dialog appears, so this must be called before the click
        // that opens the dialog.
        WhenShown(QStringLiteral("TfrmEditTool"), [name, file, ok](QWidget* w) {
            auto* dialog = static_cast<TfrmEditTool*>(w);
            dialog->edtToolName->setText(name);
            // The chooser is swapped in before Browse is clicked, so Browse writes file into the
            // dialog without a real file dialog. A path that does not exist still gets through, as
            // the second tool added in the first test shows.
            TfrmEditTool::SetFileChooser([file](QWidget*, const QString&) { return file; });
            Find<QPushButton>(dialog, "btnBrowse")->click();
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        });
    }
    // Lists every ToolID in ascending order. An empty list means no tool is stored.
    QList<qint64> Ids()
    {
        QList<qint64> ids;
        TStatement read(*m_app->CommonDatabase(), QStringLiteral("SELECT ToolID FROM InstalledTools ORDER BY ToolID"));
        while (read.Step())
            ids.append(read.Int64(0));
        return ids;
    }

private slots:
    void initTestCase()
    {
        // Keeps the application running when a tested window closes, because later tests open more
        // windows.
        QApplication::setQuitOnLastWindowClosed(false);
        TGlobalResourceManager::Instance().SetLanguage(3081);
        // Puts the windows into the command registry, so Open can find the tools window by name.
        TUtilitiesWindows::RegisterUtilitiesWindows();
    }
    void cleanupTestCase()
    {
        // Drops the chooser, which still holds the path captured by the last test.
        TfrmEditTool::SetFileChooser({});
        // Empties the shared registry that RegisterUtilitiesWindows filled.
        TCommandRegistry::Instance().Clear();
    }
    void init()
    {
        m_app = std::make_unique<TApp>(m_env.SettingsFile());
        // Empties the tools table, so counts and ID lists see only the current test's rows.
        m_app->CommonDatabase()->Exec(QStringLiteral("DELETE FROM InstalledTools"));
        m_messages = std::make_unique<TMessageRecorder>();
        m_program = m_env.Home() + QStringLiteral("/bin/accounts");
        WriteTestFile(m_program, "#!/bin/sh\nexit 0\n");
        // Adds execute bits for owner, group and others on top of the existing ones.
        // executablesFoundByTheirMode depends on these bits.
        QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }
    void cleanup()
    {
        TfrmEditTool::SetFileChooser({});
        m_messages.reset();
        // The TApp is gone before init builds the next one.
        m_app.reset();
    }

    void toolsAddedEditedAndRemoved()
    {
        bool shown = false;
        // Open returns only after this callback has run to its end, which the check of shown
        // afterwards relies on.
        WhenShown(QStringLiteral("TfrmTools"), [&](QWidget* w) {
            shown = true;
            auto* window = static_cast<TfrmTools*>(w);
            // With an empty list only Add is enabled. Edit and Remove wait until the list holds a
            // tool.
            QVERIFY(window->btnAdd->isEnabled());
            QVERIFY(!window->btnEdit->isEnabled());
            QVERIFY(!window->btnRemove->isEnabled());

            AnswerToolDialog(QStringLiteral("Fish & Chips"), m_program);
            window->btnAdd->click();
            // The second dialog gets a path that does not exist, and the count below shows it is
            // still accepted.
            AnswerToolDialog(QStringLiteral("Ledger"), QStringLiteral("/no/such/program"));
            window->btnAdd->click();
            // A cancelled dialog adds nothing and uses up no number.
            AnswerToolDialog(QStringLiteral("Never"), m_program, false);
            window->btnAdd->click();
            // Only the two dialogs that were accepted left rows.
            QCOMPARE(window->lvTools->topLevelItemCount(), 2);
            // Shown as typed: "&" is no shortcut mark here.
            QCOMPARE(window->lvTools->topLevelItem(0)->text(0), QStringLiteral("Fish & Chips"));
            // Column 1 holds the program path exactly as the chooser returned it.
            QCOMPARE(window->lvTools->topLevelItem(0)->text(1), m_program);
            QVERIFY(window->btnEdit->isEnabled());

            // Remove both, asked first; then two more come after the last number given.
            m_messages->answer = true;
            // Only the first row is selected. The second click removes the remaining row without a
            // new selection, so the current item must move on after a removal.
            window->lvTools->setCurrentItem(window->lvTools->topLevelItem(0));
            window->btnRemove->click();
            window->btnRemove->click();
            // Each removal asks the same question once, so two clicks record it twice.
            QCOMPARE(m_messages->asked, QStringList({LangStr(751), LangStr(751)}));
            QCOMPARE(window->lvTools->topLevelItemCount(), 0);
            // Both new tools must get IDs above the two just removed; the checks after Open
            // confirm this.
            AnswerToolDialog(QStringLiteral("Editor"), m_program);
            window->btnAdd->click();
            AnswerToolDialog(QStringLiteral("Notes"), m_program);
            window->btnAdd->click();

            // Edit through a double-click.
            QTreeWidgetItem* notes = window->lvTools->topLevelItem(1);
            // Registered before the double-click, which opens the edit dialog on that item.
            WhenShown(QStringLiteral("TfrmEditTool"), [](QWidget* d) {
                auto* dialog = static_cast<TfrmEditTool*>(d);
                // The dialog opens filled with the item's current name.
                QCOMPARE(dialog->edtToolName->text(), QStringLiteral("Notes"));
                dialog->edtToolName->setText(QStringLiteral("Notes & Letters"));
                dialog->btnOK->click();
            });
            // The signal is emitted directly rather than simulating mouse clicks, and the window
            // reacts as it would to a real double-click.
            emit window->lvTools->itemDoubleClicked(notes, 0);
            QCOMPARE(window->lvTools->topLevelItem(1)->text(0), QStringLiteral("Notes & Letters"));
            // Closing from inside the callback ends the session that Open began.
            window->btnClose->click();
        });
        // Opened by the name registered in initTestCase, with no parent widget.
        QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::Tools), nullptr));
        QVERIFY(shown);
        // Read after the window closed, so this shows what the window stored.
        const QList<qint64> ids = Ids();
        QCOMPARE(ids.size(), 2);
        // Numbers 1 and 2 went to the removed tools; a number is never given twice.
        QCOMPARE(ids.at(1), ids.at(0) + 1);
        QVERIFY(ids.at(0) >= 3);
        // Binds ?1 to Notes' ID, which proves the rename updated the same row rather than adding a
        // new one.
        QCOMPARE(m_app->CommonDatabase()->Scalar(QStringLiteral("SELECT ToolName FROM InstalledTools WHERE ToolID = ?1"), {ids.at(1)}).toString(),
                 QStringLiteral("Notes & Letters"));
    }

    void removeAsksFirst()
    {
        // Built directly rather than through the registry, which this test does not need.
        TfrmTools window;
        AnswerToolDialog(QStringLiteral("Accounts"), m_program);
        window.btnAdd->click();
        // Processes events and polls for up to 2000 ms until the answered dialog has added its
        // row.
        QTRY_COMPARE_WITH_TIMEOUT(window.lvTools->topLevelItemCount(), 1, 2000);
        // With answer false the question is still asked but declined, so the row must stay.
        m_messages->answer = false;
        window.btnRemove->click();
        QCOMPARE(m_messages->asked, QStringList{LangStr(751)});
        QCOMPARE(window.lvTools->topLevelItemCount(), 1);
        m_messages->answer = true;
        window.btnRemove->click();
        QCOMPARE(window.lvTools->topLevelItemCount(), 0);
        // The row is gone from the table as well as from the list.
        QVERIFY(Ids().isEmpty());
    }

    void nameRequired()
    {
        TfrmEditTool dialog;
        dialog.show();
        // The program is valid, so a blank name is the only fault.
        dialog.edtToolFilename->setText(m_program);
        // A name of only spaces counts as no name.
        dialog.edtToolName->setText(QStringLiteral("   "));
        dialog.btnOK->click();
        QCOMPARE(m_messages->shown.size(), 1);
        // The second member of the recorded pair is the message text.
        QCOMPARE(m_messages->shown.first().second, LangStr(5926));
        QVERIFY(dialog.isVisible());
        // result still holds 0, the value before the dialog is accepted, and the dialog stays
        // visible.
        QCOMPARE(dialog.result(), 0);
    }

    void executablesFoundByTheirMode()
    {
        const QString text = m_env.Home() + QStringLiteral("/bin/readme.txt");
        // Unlike the script, this file gets no execute bits.
        WriteTestFile(text, "notes");
        QVERIFY(TfrmEditTool::ListedAsExecutable(QFileInfo(m_program)));
        QVERIFY(!TfrmEditTool::ListedAsExecutable(QFileInfo(text)));
        // A folder passes as well, while the missing path below does not.
        QVERIFY(TfrmEditTool::ListedAsExecutable(QFileInfo(m_env.Home() + QStringLiteral("/bin"))));
        QVERIFY(!TfrmEditTool::ListedAsExecutable(QFileInfo(m_env.Home() + QStringLiteral("/bin/gone"))));
    }
};

// QTEST_MAIN makes a QApplication, which the shown widgets need.
QTEST_MAIN(tst_ToolsWindows)
#include "tst_ToolsWindows.moc"
