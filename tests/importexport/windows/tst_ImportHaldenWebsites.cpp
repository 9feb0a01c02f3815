/*
 * Drives the earlier-website import dialog TImportHaldenWebsitesForm, and the Import button of
 * TfrmSelectSite, offscreen. init resets shared state before each test: the database is closed,
 * the "Imported Files" key is deleted, the Websites rows, website folders and both history files
 * are removed, and the test gets its own sources folder. Tests write history files with
 * WriteHistory, which the form reads when constructed. Because exec and button clicks block,
 * answers to dialogs are registered beforehand with WhenShown and ChooseFile. m_messages records
 * every message shown, and tests check both their kind and their text.
 */
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TGlobalResourceManager.h"
#include "TImportExportWindows.h"
#include "TImportHaldenWebsitesForm.h"
#include "TDatabase.h"
#include "TResourceSchemeHandler.h"
#include "TWebsites.h"
#include "TEarlierWebsites.h"
#include "TestSupport.h"
#include "TfrmSelectSite.h"
#include "WindowTestKit.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

using WindowTestKit::ChooseFile;
using WindowTestKit::WhenShown;

namespace {

// The list as the merchant sees it: each entry's path, "[x]" before a ticked one.
QStringList Listed(const TImportHaldenWebsitesForm& form)
{
    // Each row is "[x] " or "[ ] " followed by the item's text. The tests expect that text to be
    // the path with native separators.
    QStringList rows;
    for (int row = 0; row < form.lstFiles->count(); ++row) {
        const QListWidgetItem* item = form.lstFiles->item(row);
        rows.append((item->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + item->text());
    }
    return rows;
}

} // namespace

// The choice of the earlier websites to import, and the website selection's
// Import through it, driven offscreen as the merchant drives them.
class tst_ImportHaldenWebsites : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it constructs the application, so the environment and the
    // scheme are set up first.
    static void initMain()
    {
        PrepareBrowserEnvironment();
        TResourceSchemeHandler::RegisterScheme();
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void historyOfBothReleasesListsEachFileOnce();
    void importedFilesAreOfferedUnticked_data();
    void importedFilesAreOfferedUnticked();
    void emptyOrMissingHistoryListsNothing();
    void selectAllTicksEveryEntry();
    void okGivesTheTickedEntriesInListOrder();
    void browseClosesWithTheChosenFile();
    void browseCancelledKeepsTheDialogOpen();
    void captionsComeFromTheLanguageLibrary();

    void historyInWindows1252NamesItsFile();
    void eachOutcomeIsToldAsItsKind_data();
    void eachOutcomeIsToldAsItsKind();

    void importButtonEnabledOnceTheFormIsRegistered();
    void cancelImportsNothing();
    void unknownSourceIsSkippedAndTheSelectionStaysUsable_data();
    void unknownSourceIsSkippedAndTheSelectionStaysUsable();
    void earlierWebsitesBecomeListedWebsites();

private:
    // A file of the test's own under its sources folder; returns its path.
    QString Source(const QString& name, const QByteArray& bytes = QByteArrayLiteral("shop"));
    // The history of one release: the paths as the values of [history].
    void WriteHistory(const QString& release, const QStringList& paths);
    // The history file's path comes from the settings and the release name; tests use it both to
    // write histories and to remove them.
    QString HistoryFile(const QString& release) const
    {
        return TImportHaldenWebsitesForm::HistoryFile(m_app->Settings(), release);
    }
    QStringList WebsiteFolders() const;

    // m_env is declared before m_app, so it is destroyed after it.
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TMessageRecorder> m_messages;
    QString m_sources;
};

void tst_ImportHaldenWebsites::initTestCase()
{
    // Without this, closing a dialog that is the last window would quit the application in the
    // middle of a test.
    QApplication::setQuitOnLastWindowClosed(false);
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    TGlobalResourceManager::Instance().SetLanguage(3081);
    // The caption tests compare against LangStr, so an empty string here means the language
    // library is absent.
    QVERIFY2(!LangStr(1542).isEmpty(), "the shipped language library is needed");
}

void tst_ImportHaldenWebsites::cleanupTestCase()
{
    // The registry is cleared and the recorder dropped before the application is destroyed.
    TCommandRegistry::Instance().Clear();
    m_messages.reset();
    m_app.reset();
}

void tst_ImportHaldenWebsites::init()
{
    m_messages.reset();
    // The old recorder is destroyed before the new one is created.
    m_messages = std::make_unique<TMessageRecorder>();
    // A website left open by a previous test would break the IsOpen checks.
    m_app->CloseDatabase();
    m_app->Settings().DeleteKey(QStringLiteral("Imported Files"));
    m_app->CommonDatabase()->Exec(QStringLiteral("DELETE FROM Websites"));
    // The websites folder is emptied and recreated, so WebsiteFolders counts only what this test
    // created.
    QDir(TWebsites::WebsitesFolder()).removeRecursively();
    QDir().mkpath(TWebsites::WebsitesFolder());
    QFile::remove(HistoryFile(QStringLiteral("Quorvis")));
    QFile::remove(HistoryFile(QStringLiteral("vyoTolvane")));
    // The folder is named after the test function, so sources of different tests never share a
    // path.
    m_sources = m_env.NewFolder(QStringLiteral("sources-%1").arg(QTest::currentTestFunction()));
}

void tst_ImportHaldenWebsites::cleanup()
{
    TGlobalResourceManager::Instance().SetLanguage(3081);
    TCommandRegistry::Instance().Clear();
}

QString tst_ImportHaldenWebsites::Source(const QString& name, const QByteArray& bytes)
{
    const QString file = m_sources + u'/' + name;
    WriteTestFile(file, bytes);
    return file;
}

void tst_ImportHaldenWebsites::WriteHistory(const QString& release, const QStringList& paths)
{
    // Writes UTF-8 with CRLF line ends. For example, {a, b} gives
    // "[history]\r\nFile1=a\r\nFile2=b\r\n".
    QByteArray text = "[history]\r\n";
    for (int i = 0; i < paths.size(); ++i)
        text += "File" + QByteArray::number(i + 1) + '=' + paths[i].toUtf8() + "\r\n";
    WriteTestFile(HistoryFile(release), text);
}

QStringList tst_ImportHaldenWebsites::WebsiteFolders() const
{
    // Hidden entries are counted too, so any folder the import leaves behind shows up.
    return QDir(TWebsites::WebsitesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// ---- the dialog

void tst_ImportHaldenWebsites::historyOfBothReleasesListsEachFileOnce()
{
    // History files lie beside the settings, where the earlier releases' keys were.
    QCOMPARE(QFileInfo(HistoryFile(QStringLiteral("vyoTolvane"))).absolutePath(),
             QFileInfo(m_app->Settings().FileName()).absolutePath());

    const QString shop = Source(QStringLiteral("shop.qvs"));
    const QString upper = Source(QStringLiteral("SHOP.QVS")); // another file, the same path but for case
    const QString florist = Source(QStringLiteral("Florist.vto"));
    const QString nursery = Source(QStringLiteral("nursery.vto"));
    const QString gone = m_sources + QStringLiteral("/gone.qvs");
    // Besides shop and florist, this history holds a path that does not exist, a relative path and
    // a folder; none of these may be listed.
    WriteHistory(QStringLiteral("Quorvis"), {shop, gone, florist, QStringLiteral("relative/shop.qvs"), m_sources});
    // florist repeats the other release's entry, SHOP.QVS differs from shop only in case, and the
    // last entry is empty.
    WriteHistory(QStringLiteral("vyoTolvane"), {florist, upper, nursery, QString()});

    TImportHaldenWebsitesForm form;
    // Each duplicate is listed once, at its first place, and the case-only duplicate is dropped
    // even though it is a separate file. Entries not yet imported start ticked.
    QCOMPARE(Listed(form), (QStringList{QStringLiteral("[x] ") + QDir::toNativeSeparators(shop),
                                        QStringLiteral("[x] ") + QDir::toNativeSeparators(florist),
                                        QStringLiteral("[x] ") + QDir::toNativeSeparators(nursery)}));
    QCOMPARE(form.Count(), 3);
    QCOMPARE(form.CheckedFiles(), (QStringList{shop, florist, nursery}));
}

void tst_ImportHaldenWebsites::importedFilesAreOfferedUnticked_data()
{
    QTest::addColumn<QString>("recorded"); // the value name under "Imported Files", %1 the sources folder

    QTest::newRow("as listed") << QStringLiteral("%1/shop.qvs");
    QTest::newRow("other letter case") << QStringLiteral("%1/SHOP.qvs");
    // The recorded name is the same as in the first row; the doubled separator is put into the
    // history path below.
    QTest::newRow("with a doubled separator in the history") << QStringLiteral("%1/shop.qvs");
}

void tst_ImportHaldenWebsites::importedFilesAreOfferedUnticked()
{
    QFETCH(QString, recorded);
    const QString shop = Source(QStringLiteral("shop.qvs"));
    const QString other = Source(QStringLiteral("other.qvs"));
    const bool doubled = QByteArray(QTest::currentDataTag()).startsWith("with a doubled");
    const QString listed = doubled ? m_sources + QStringLiteral("//shop.qvs") : shop;
    WriteHistory(QStringLiteral("Quorvis"), {listed, other});
    // A file counts as imported when its path is a value name, with an empty value, under
    // "Imported Files".
    m_app->Settings().Write(QStringLiteral("Imported Files"), recorded.arg(m_sources), QString());

    TImportHaldenWebsitesForm form;
    // The entry is shown as the history spells it, doubled separator included, yet it still
    // matches the recorded path and starts unticked.
    QCOMPARE(Listed(form), (QStringList{QStringLiteral("[ ] ") + QDir::toNativeSeparators(listed),
                                        QStringLiteral("[x] ") + QDir::toNativeSeparators(other)}));
    // Without exec, Sources gives the ticked entries.
    QCOMPARE(form.Sources(), QStringList{other});
}

void tst_ImportHaldenWebsites::emptyOrMissingHistoryListsNothing()
{
    {
        TImportHaldenWebsitesForm form;
        QCOMPARE(form.Count(), 0);
        QVERIFY(form.btnBrowse->isEnabled());
    }
    // A history file that is no INI file at all, in another code page.
    WriteTestFile(HistoryFile(QStringLiteral("Quorvis")), QByteArray("\xff\xfe\x00garbage\x93\r\n=\r\n[history\r\n", 22));
    // A "[history]" section with no entries.
    WriteHistory(QStringLiteral("vyoTolvane"), {});
    TImportHaldenWebsitesForm form;
    QCOMPARE(form.Count(), 0);
    QVERIFY(form.Sources().isEmpty());
}

void tst_ImportHaldenWebsites::selectAllTicksEveryEntry()
{
    const QString a = Source(QStringLiteral("a.qvs"));
    const QString b = Source(QStringLiteral("b.qvs"));
    WriteHistory(QStringLiteral("vyoTolvane"), {a, b});
    m_app->Settings().Write(QStringLiteral("Imported Files"), a, QString());
    // Both entries are recorded as imported, so both start unticked; Select All must tick them and
    // leave the dialog open.
    m_app->Settings().Write(QStringLiteral("Imported Files"), b, QString());

    TImportHaldenWebsitesForm form;
    form.show();
    QVERIFY(form.CheckedFiles().isEmpty());
    form.btnSelectAll->click();
    QCOMPARE(form.CheckedFiles(), (QStringList{a, b}));
    QVERIFY(form.isVisible());
}

void tst_ImportHaldenWebsites::okGivesTheTickedEntriesInListOrder()
{
    const QString a = Source(QStringLiteral("a.qvs"));
    const QString b = Source(QStringLiteral("b.qvs"));
    const QString c = Source(QStringLiteral("c.qvs"));
    WriteHistory(QStringLiteral("Quorvis"), {c, a});
    WriteHistory(QStringLiteral("vyoTolvane"), {b});

    TImportHaldenWebsitesForm form;
    // The list holds the Quorvis history first, then vyoTolvane: c, a, b. Unticking row 1 unticks
    // a.
    form.lstFiles->item(1)->setCheckState(Qt::Unchecked);
    // Registered before exec, because exec blocks until the callback clicks OK.
    WhenShown(QStringLiteral("TImportHaldenWebsitesForm"), [](QWidget* w) {
        static_cast<TImportHaldenWebsitesForm*>(w)->btnOK->click();
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    // Accepting with OK leaves FileName empty.
    QVERIFY(form.FileName().isEmpty());
    QCOMPARE(form.Sources(), (QStringList{c, b}));
}

void tst_ImportHaldenWebsites::browseClosesWithTheChosenFile()
{
    const QString listed = Source(QStringLiteral("listed.qvs"));
    const QString chosen = Source(QStringLiteral("Chosen Shop.dat"));
    WriteHistory(QStringLiteral("Quorvis"), {listed});

    TImportHaldenWebsitesForm form;
    // Answers the file dialog with chosen; picking a file there closes the form as accepted.
    ChooseFile(QStringLiteral("dlgOpenWebsite"), chosen);
    WhenShown(QStringLiteral("TImportHaldenWebsitesForm"), [](QWidget* w) {
        static_cast<TImportHaldenWebsitesForm*>(w)->btnBrowse->click();
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    // Canonical paths are compared, so different spellings of the same file still match.
    QCOMPARE(QFileInfo(form.FileName()).canonicalFilePath(), QFileInfo(chosen).canonicalFilePath());
    // The chosen file alone, whatever is ticked.
    QCOMPARE(form.Sources(), QStringList{form.FileName()});
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_ImportHaldenWebsites::browseCancelledKeepsTheDialogOpen()
{
    const QString listed = Source(QStringLiteral("listed.qvs"));
    WriteHistory(QStringLiteral("Quorvis"), {listed});

    TImportHaldenWebsitesForm form;
    bool stillOpen = false;
    // An empty answer stands for cancelling the file dialog.
    ChooseFile(QStringLiteral("dlgOpenWebsite"), QString());
    WhenShown(QStringLiteral("TImportHaldenWebsitesForm"), [&stillOpen](QWidget* w) {
        auto* shown = static_cast<TImportHaldenWebsitesForm*>(w);
        shown->btnBrowse->click();
        // Checked inside the callback, while exec is still running.
        stillOpen = shown->isVisible() && shown->FileName().isEmpty();
        shown->btnOK->click();
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(stillOpen);
    QCOMPARE(form.Sources(), QStringList{listed});
}

void tst_ImportHaldenWebsites::captionsComeFromTheLanguageLibrary()
{
    TImportHaldenWebsitesForm form;
    auto captions = [&form] {
        return QStringList{form.windowTitle(), form.lblExplanation->text(), form.btnBrowse->text(),
                           form.btnSelectAll->text(), form.btnOK->text(), form.btnCancel->text()};
    };
    // Each caption is the LangStr of the current language. After the switch they must change too,
    // which shows the form follows a language change.
    QCOMPARE(captions(), (QStringList{LangStr(1542), LangStr(1541), LangStr(278), LangStr(1533), LangStr(8), LangStr(99)}));
    const QStringList english = captions();
    // The language is restored to the test's default in cleanup.
    TGlobalResourceManager::Instance().SetLanguage(1028);
    QCOMPARE(captions(), (QStringList{LangStr(1542), LangStr(1541), LangStr(278), LangStr(1533), LangStr(8), LangStr(99)}));
    for (int i = 0; i < english.size(); ++i)
        QVERIFY2(captions().at(i) != english.at(i), qPrintable(english.at(i)));
}

// An earlier release wrote its history in the Windows code page.
void tst_ImportHaldenWebsites::historyInWindows1252NamesItsFile()
{
    const QString shop = Source(QStringLiteral("Blumenläden – Café.qvs"));
    QByteArray text = "[History]\r\nLast=";
    // "ä" 0xE4, "–" 0x96, "é" 0xE9 in Windows-1252.
    text += QFile::encodeName(m_sources) + "/Blumenl\xe4" "den \x96 Caf\xe9.qvs\r\n";
    WriteTestFile(HistoryFile(QStringLiteral("Quorvis")), text);

    TImportHaldenWebsitesForm form;
    // The form must decode the name and find the existing file.
    QCOMPARE(form.CheckedFiles(), QStringList{shop});
}

void tst_ImportHaldenWebsites::eachOutcomeIsToldAsItsKind_data()
{
    using TResult = TWebsiteImport::TResult;
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QList<int>>("kinds");     // TMessenger::Kind of each message shown
    QTest::addColumn<QStringList>("expected"); // the texts shown

    // A failure is an error: the message, then "\n\r with ", then the source.
    QTest::newRow("failed") << int(TResult::Failed) << QStringLiteral("Import Failed: the disk is full") << 0 << QString()
                            << QList<int>{int(TMessenger::Kind::Error)}
                            << QStringList{QStringLiteral("Import Failed: the disk is full\n\r with /shops/old shop.qvs")};
    QTest::newRow("skipped") << int(TResult::Skipped) << QStringLiteral("Not a website.") << 0 << QString()
                             << QList<int>{int(TMessenger::Kind::Warning)} << QStringList{QStringLiteral("Not a website.")};
    // A skip without its own message shows LangStr(1543) instead.
    QTest::newRow("skipped without a reason") << int(TResult::Skipped) << QString() << 0 << QString()
                                              << QList<int>{int(TMessenger::Kind::Warning)} << QStringList{LangStr(1543)};
    // A clean import shows nothing.
    QTest::newRow("imported whole") << int(TResult::Imported) << QString() << 0 << QStringLiteral("/shops/1/Log.txt")
                                    << QList<int>{} << QStringList{};
    // With warnings, the text is LangStr(6050) with the name, a blank line, each warning, a blank
    // line, and LangStr(6052) with the log file.
    QTest::newRow("imported with warnings")
        << int(TResult::Imported) << QString() << 2 << QStringLiteral("/shops/1/Log.txt") << QList<int>{int(TMessenger::Kind::Information)}
        << QStringList{LangStr(6050).arg(QStringLiteral("Old Roses")) + QStringLiteral("\n\nwarning 1\nwarning 2\n\n")
                       + LangStr(6052).arg(QStringLiteral("/shops/1/Log.txt"))};
    QStringList many;
    for (int i = 1; i <= 20; ++i)
        many.append(QStringLiteral("warning %1").arg(i));
    // Only 20 warnings are listed, then LangStr(6051) gets the rest. With 23 warnings the argument
    // is 23 - 20 = 3, and the log line is absent because logFile is empty.
    QTest::newRow("more warnings than a box holds")
        << int(TResult::Imported) << QString() << 23 << QString() << QList<int>{int(TMessenger::Kind::Information)}
        << QStringList{LangStr(6050).arg(QStringLiteral("Old Roses")) + QStringLiteral("\n\n") + many.join(u'\n') + u'\n'
                       + LangStr(6051).arg(3)};
}

void tst_ImportHaldenWebsites::eachOutcomeIsToldAsItsKind()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(int, warnings);
    QFETCH(QString, logFile);
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, expected);

    TWebsiteImport::TOutcome outcome;
    outcome.source = QStringLiteral("/shops/old shop.qvs");
    outcome.result = TWebsiteImport::TResult(result);
    outcome.message = message;
    outcome.name = QStringLiteral("Old Roses");
    outcome.logFile = logFile;
    for (int i = 1; i <= warnings; ++i)
        outcome.warnings.append(QStringLiteral("warning %1").arg(i));
    // Called statically, with no form shown.
    TImportHaldenWebsitesForm::ShowOutcome(outcome);

    QList<int> shownKinds;
    QStringList shownTexts;
    // Each recorded message is a pair of kind and text.
    for (const auto& [kind, text] : m_messages->shown) {
        shownKinds.append(int(kind));
        shownTexts.append(text);
    }
    QCOMPARE(shownKinds, kinds);
    QCOMPARE(shownTexts, expected);
}

// ---- the website selection's Import

void tst_ImportHaldenWebsites::importButtonEnabledOnceTheFormIsRegistered()
{
    {
        TfrmSelectSite selection;
        // Before registration the button is disabled.
        QVERIFY(!selection.btnImport->isEnabled());
    }
    TImportExportWindows::RegisterImportExportWindows();
    TfrmSelectSite selection;
    selection.show();
    QVERIFY(selection.btnImport->isEnabled());
}

void tst_ImportHaldenWebsites::cancelImportsNothing()
{
    TImportExportWindows::RegisterImportExportWindows();
    // A plain text file is still listed and ticked; the form offers existing files whatever they
    // hold.
    WriteHistory(QStringLiteral("Quorvis"), {Source(QStringLiteral("notes.txt"), "just some notes\n")});
    TfrmSelectSite selection;
    selection.show();
    bool listed = false;
    WhenShown(QStringLiteral("TImportHaldenWebsitesForm"), [&listed](QWidget* w) {
        auto* form = static_cast<TImportHaldenWebsitesForm*>(w);
        listed = form->CheckedFiles().size() == 1;
        form->btnCancel->click();
    });
    // The click blocks until the callback cancels the dialog.
    selection.btnImport->click();
    QVERIFY(listed);
    QVERIFY(m_messages->shown.isEmpty());
    // Cancelling must leave no website row, no folder, and no database open.
    QVERIFY(TWebsites().List().isEmpty());
    QCOMPARE(WebsiteFolders(), QStringList{});
    QVERIFY(!m_app->IsOpen());
}

void tst_ImportHaldenWebsites::unknownSourceIsSkippedAndTheSelectionStaysUsable_data()
{
    QTest::addColumn<bool>("browse");
    QTest::addColumn<int>("ticked"); // entries of the history, all ticked
    QTest::newRow("ticked in the list") << false << 1;
    QTest::newRow("two ticked: the second is tried after the first") << false << 2;
    QTest::newRow("chosen with Browse") << true << 1;
}

// A file that is no website of an earlier release is turned away with a
// warning, and nothing of it is left: no entry, no folder, no website open.
void tst_ImportHaldenWebsites::unknownSourceIsSkippedAndTheSelectionStaysUsable()
{
    QFETCH(bool, browse);
    QFETCH(int, ticked);
    TImportExportWindows::RegisterImportExportWindows();
    const QString notes = Source(QStringLiteral("notes.txt"), "Roses: 12\r\nTulips: 30\r\n");
    const QString empty = Source(QStringLiteral("empty.qvs"), QByteArray());
    // With two ticked entries, the empty file is tried after the notes.
    WriteHistory(QStringLiteral("vyoTolvane"), ticked == 2 ? QStringList{notes, empty} : QStringList{notes});
    // The one website that exists beforehand; after the failed imports it must still be the only
    // one, both listed and selected.
    const qint64 existing = TWebsites().Create(QStringLiteral("Roses"), QString());

    TfrmSelectSite selection;
    selection.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selection));
    if (browse)
        ChooseFile(QStringLiteral("dlgOpenWebsite"), notes);
    WhenShown(QStringLiteral("TImportHaldenWebsitesForm"), [browse](QWidget* w) {
        auto* form = static_cast<TImportHaldenWebsitesForm*>(w);
        (browse ? form->btnBrowse : form->btnOK)->click();
    });
    selection.btnImport->click();

    // One warning for each source at least (the readers may have said more).
    int warnings = 0;
    for (const auto& [kind, text] : m_messages->shown) {
        QVERIFY2(kind != TMessenger::Kind::Error, qPrintable(text));
        // A bool adds as 0 or 1, counting the warnings.
        warnings += kind == TMessenger::Kind::Warning;
    }
    QVERIFY(warnings >= ticked);
    QCOMPARE(m_messages->shown.last().first, TMessenger::Kind::Warning);
    QCOMPARE(selection.lstWebsites->count(), 1);
    QCOMPARE(selection.SelectedID(), existing);
    QCOMPARE(WebsiteFolders().size(), 1);
    QVERIFY(!m_app->IsOpen());
    // Turned-away sources are not recorded, so they would be offered ticked again.
    QVERIFY(!m_app->Settings().KeyExists(QStringLiteral("Imported Files")));

    // Usable afterwards: every control as before, and Import once more.
    QVERIFY(selection.isEnabled());
    for (QPushButton* button : {selection.btnNew, selection.btnAddExisting, selection.btnEditInfo,
                                selection.btnDelete, selection.btnImport, selection.btnOK, selection.btnCancel})
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(selection.lstWebsites->isEnabled());
    // Cancel keeps the caption LangStr(285).
    QCOMPARE(selection.btnCancel->text(), LangStr(285));
    bool again = false;
    // A second Import must open the dialog again, which the flag records.
    WhenShown(QStringLiteral("TImportHaldenWebsitesForm"), [&again](QWidget* w) {
        again = true;
        static_cast<TImportHaldenWebsitesForm*>(w)->btnCancel->click();
    });
    selection.btnImport->click();
    QVERIFY(again);
}

// The whole way a merchant takes: the history offers the earlier websites,
// Import takes each ticked one over into a new website and lists it, a failed
// one is listed as such, and the next opening offers the imported ones unticked.
void tst_ImportHaldenWebsites::earlierWebsitesBecomeListedWebsites()
{
    TImportExportWindows::RegisterImportExportWindows();
    const QString tlv = TEarlierWebsites::VyoTolvane(m_env.NewFolder(QStringLiteral("tlv")));
    const QString r201 = TEarlierWebsites::Catalogue(m_env.NewFolder(QStringLiteral("r201")), false);
    // A vyoTolvane website whose last table is damaged fails late, after
    // everything before it was stored.
    const QString broken = TEarlierWebsites::VyoTolvane(m_env.NewFolder(QStringLiteral("broken")));
    // Overwrites WorkFlow.db in the copy's "WWWdb" folder with 3000 bytes of 'x'.
    WriteTestFile(QFileInfo(broken).absolutePath() + QStringLiteral("/WWWdb/WorkFlow.db"), QByteArray(3000, 'x'));
    const QString notes = Source(QStringLiteral("notes.txt"), "Roses: 12\r\nTulips: 30\r\n");
    WriteHistory(QStringLiteral("Quorvis"), {r201});
    // The list order is then r201, tlv, broken, notes.
    WriteHistory(QStringLiteral("vyoTolvane"), {tlv, broken, notes});

    TfrmSelectSite selection;
    selection.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selection));
    WhenShown(QStringLiteral("TImportHaldenWebsitesForm"), [](QWidget* w) {
        static_cast<TImportHaldenWebsitesForm*>(w)->btnOK->click();
    });
    selection.btnImport->click();

    QStringList rows;
    for (int i = 0; i < selection.lstWebsites->count(); ++i)
        rows.append(selection.lstWebsites->item(i)->text());
    const QString failed = QStringLiteral("Failed Import : ") + QFileInfo(broken).absoluteFilePath();
    // r201 and tlv come over under their own names, the broken one gets a "Failed Import : " row
    // with its path, and the notes add no row.
    QCOMPARE(rows, (QStringList{QStringLiteral("Rose Garden"), QStringLiteral("Rose Garden Tlv"), failed}));
    QCOMPARE(WebsiteFolders().size(), 3);
    QVERIFY(!m_app->IsOpen());

    // The failure told as an error naming the source; the text file turned away.
    int errors = 0;
    for (const auto& [kind, text] : m_messages->shown) {
        if (kind != TMessenger::Kind::Error)
            continue;
        ++errors;
        QVERIFY2(text.startsWith(QStringLiteral("Import Failed: ")), qPrintable(text));
        // The source may be named in absolute form or as listed.
        QVERIFY2(text.endsWith(QStringLiteral("\n\r with ") + QFileInfo(broken).absoluteFilePath())
                     || text.endsWith(QStringLiteral("\n\r with ") + broken),
                 qPrintable(text));
    }
    QCOMPARE(errors, 1);
    // The notes come last in the list, so the last message is the warning LangStr(1543).
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Warning, LangStr(1543)));

    // The failed website's store is as the template left it, and its Log.txt says why.
    const TWebsite failedSite = TWebsites().List().last();
    QCOMPARE(failedSite.name, failed);
    QVERIFY(TWebsites::ReadMerchant(failedSite.path).has_value());
    QFile log(failedSite.path + QStringLiteral("Log.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Import Failed: "));

    // The imported websites open, with what was taken over.
    QVERIFY(TWebsites::OpenFolder(TWebsites().List().at(1).path));
    {
        // The statement lives in its own scope, so it is gone before the database closes.
        TStatement count(*m_app->Database(), QStringLiteral("SELECT COUNT(*) FROM Products"));
        QVERIFY(count.Step());
        QCOMPARE(count.Value(0).toLongLong(), 2);
    }
    m_app->CloseDatabase();

    // Next time only what did not come over is offered ticked.
    TImportHaldenWebsitesForm form;
    // The imported entries are now recorded and start unticked; the broken website and the notes
    // are not, so they stay ticked.
    QCOMPARE(Listed(form), (QStringList{QStringLiteral("[ ] ") + QDir::toNativeSeparators(r201),
                                        QStringLiteral("[ ] ") + QDir::toNativeSeparators(tlv),
                                        QStringLiteral("[x] ") + QDir::toNativeSeparators(broken),
                                        QStringLiteral("[x] ") + QDir::toNativeSeparators(notes)}));
}

// Widgets are shown, so a full application is needed.
QTEST_MAIN(tst_ImportHaldenWebsites)
#include "tst_ImportHaldenWebsites.moc"
