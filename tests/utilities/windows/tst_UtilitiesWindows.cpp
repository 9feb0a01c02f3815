/*
 * Runs the backup and verify commands through the command registry against a new store, with the
 * save dialog replaced by a chooser that returns a fixed path. Each init creates a fresh store
 * folder holding one picture and one order, opens it and starts a message recorder. The checks
 * look at the message shown, at files left on disk and at whether the store is still open and
 * writable. A backup is a zip archive whose name is the chosen path with .vyb added.
 */
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TStoreSchema.h"
#include "TUtilitiesWindows.h"
#include "TZipArchive.h"
#include "TestSupport.h"
#include "WindowTestKit.h"

#include <QApplication>
#include <QTest>

using namespace WindowTestKit;

class tst_UtilitiesWindows : public QObject
{
    Q_OBJECT

private:
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TMessageRecorder> m_messages;
    // The folder of the current test's store, different for every test.
    QString m_site;

    // Answers the save dialog with that file, or cancels it when empty.
    void AnswerSaveDialog(const QString& file)
    {
        // The chooser stays set until it is replaced or cleared in cleanupTestCase, so every test
        // sets its own before opening the backup.
        TUtilitiesWindows::SetArchiveChooser([file](QWidget*) { return file; });
    }

    bool OpenFromMenu(const char* window)
    {
        // Runs the menu command by window name with no parent. In these tests it returns true even
        // when the backup is cancelled or fails.
        return TCommandRegistry::Instance().OpenFeature(QLatin1StringView(window), nullptr);
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        TGlobalResourceManager::Instance().SetLanguage(3081);
        // What main() does at start.
        TUtilitiesWindows::RegisterUtilitiesWindows();
    }
    void cleanupTestCase()
    {
        TUtilitiesWindows::SetArchiveChooser({});
        TCommandRegistry::Instance().Clear();
    }

    void init()
    {
        // The counter gives each test a folder of its own (shop1, shop2 and so on), so no test
        // reuses a store left by an earlier one.
        static int round = 0;
        m_app = std::make_unique<TApp>(m_env.SettingsFile());
        m_site = m_env.NewFolder(QStringLiteral("shop%1").arg(++round));
        TStoreSchema::CreateNewStore(m_site + QStringLiteral("/store.db"));
        // A picture under Images lets a test check that the backup carries the store's files, not
        // only the database.
        WriteTestFile(m_site + QStringLiteral("/Images/rose.jpg"), "rose");
        // After this, the app's Database is this store, which the insert below writes to.
        QVERIFY(OpenStoreDatabase(m_site));
        m_app->Database()->Exec(QStringLiteral("INSERT INTO CustomerOrders (OrderNumber, CustomerName) VALUES ('1', 'Ann')"));
        m_messages = std::make_unique<TMessageRecorder>();
    }
    void cleanup()
    {
        m_messages.reset();
        m_app.reset();
    }

    void backupFromTheMenu()
    {
        // The name has no suffix; the checks below find the archive with .vyb added.
        const QString archive = m_env.NewFolder(QStringLiteral("backups")) + QStringLiteral("/monday");
        AnswerSaveDialog(archive);
        QVERIFY(OpenFromMenu(WindowNames::BackupDatabase));
        QCOMPARE(m_messages->shown.size(), 1);
        // Exactly one message, and it is the success text.
        QCOMPARE(m_messages->shown.first().second, LangStr(978));
        QVERIFY(QFile::exists(archive + QStringLiteral(".vyb")));
        // Entries are kept relative to the store folder, with forward slashes.
        QVERIFY(TZipArchive::Entries(archive + QStringLiteral(".vyb")).contains(QStringLiteral("Images/rose.jpg")));
        // The store stayed open.
        QVERIFY(m_app->IsOpen());
        // Writing after the backup proves the database is still usable, not only flagged as open.
        m_app->Database()->Exec(QStringLiteral("INSERT INTO CustomerOrders (OrderNumber) VALUES ('2')"));
    }

    void cancelledDialogChangesNothing()
    {
        // An empty path counts as Cancel: no message is shown and the store stays open.
        AnswerSaveDialog(QString());
        QVERIFY(OpenFromMenu(WindowNames::BackupDatabase));
        QVERIFY(m_messages->shown.isEmpty());
        QVERIFY(m_app->IsOpen());
    }

    void failedBackupSaysWhy()
    {
        const QString blocker = m_env.Home() + QStringLiteral("/blocker");
        // A plain file stands where the archive's folder should be, so writing x.vyb under it must
        // fail.
        WriteTestFile(blocker, "a file where a folder should be");
        AnswerSaveDialog(blocker + QStringLiteral("/x.vyb"));
        QVERIFY(OpenFromMenu(WindowNames::BackupDatabase));
        QCOMPARE(m_messages->shown.size(), 1);
        // A failure is reported as an Information message, not through another kind.
        QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Information);
        QVERIFY(m_messages->shown.first().second.startsWith(LangStr(779)));
        // The text after the failure prefix must run more than two characters, so a reason follows
        // it.
        QVERIFY(m_messages->shown.first().second.size() > LangStr(779).size() + 2);
        QVERIFY(m_app->IsOpen());
    }

    void verifyRepairsEachTime()
    {
        // Each round adds one product row that verify removes, and each summary reports 1 row
        // before and 0 after. So the second run repairs its own new row, and the first round's row
        // is already gone.
        for (int round = 0; round < 2; ++round) {
            // IDs 1 and then 2, so the two rounds' rows never clash.
            m_app->Database()->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, DetPage) VALUES (?1, '42', 1)"),
                                    {QString::number(round + 1)});
            // Cleared so that each round counts only its own summary.
            m_messages->shown.clear();
            QVERIFY(OpenFromMenu(WindowNames::VerifyDatabase));
            QCOMPARE(m_messages->shown.size(), 1);
            const QString summary = m_messages->shown.first().second;
            QVERIFY2(summary.startsWith(LangStr(976)), qPrintable(summary));
            QVERIFY(summary.contains(QStringLiteral("Products: 1 rows before, 0 after")));
        }
        // Verify leaves a copy of the store beside it, named store.db.pre-verify.
        QVERIFY(QFile::exists(m_site + QStringLiteral("/store.db.pre-verify")));
        // Any busy cursor set during verify has been restored.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(tst_UtilitiesWindows)
#include "tst_UtilitiesWindows.moc"
