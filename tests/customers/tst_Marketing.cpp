// The marketing lists as the common database holds them, the counter list's
// editing, and which addresses the marketing window may open.

#include "TApp.h"
#include "TDatabase.h"
#include "TProgramFolders.h"
#include "TUserSettings.h"
#include "TdmMarketing.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class tst_Marketing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsInTableOrder_data();
    void listsInTableOrder();
    void locateTakesTheExactName();
    void emptyTableListsNothing();
    void counterRowsAddedAndDeleted();
    void counterEditingOnlyWhenDebugIsOn_data();
    void counterEditingOnlyWhenDebugIsOn();
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();
    void submissionPageOverHttpsOnTheServersHost_data();
    void submissionPageOverHttpsOnTheServersHost();

private:
    // The names of a seed file's rows, in its order.
    static QStringList SeedNames(const QString& file);

    TTestEnvironment m_env;
    // Created in init and destroyed in cleanup, so each test gets its own app and its own open
    // common database.
    std::unique_ptr<TApp> m_app;
};

void tst_Marketing::init()
{
    // Each test starts with the CommonDB folder removed, so the TApp created next builds a new
    // common database.
    QDir(m_env.Home() + QStringLiteral("/CommonDB")).removeRecursively();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    QVERIFY(m_app->CommonDatabase());
}

void tst_Marketing::cleanup()
{
    m_app.reset();
}

QStringList tst_Marketing::SeedNames(const QString& file)
{
    // A missing or unreadable seed file gives an empty list, which the size check in
    // listsInTableOrder then catches.
    QFile f(TProgramFolders::ShippedData() + QStringLiteral("/commondb/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Starting at 1 skips the first line. Each name is the text up to the first tab of its line.
    for (qsizetype i = 1; i < lines.size(); ++i)
        names.append(lines[i].section(u'\t', 0, 0));
    return names;
}

void tst_Marketing::listsInTableOrder_data()
{
    QTest::addColumn<TMarketingList>("list");
    QTest::addColumn<QString>("file");
    QTest::newRow("search engines") << TMarketingList::SearchEngines << "searchengines.tsv";
    QTest::newRow("banner programs") << TMarketingList::BannerPrograms << "bannerprograms.tsv";
    QTest::newRow("counters") << TMarketingList::Counters << "counter.tsv";
}

void tst_Marketing::listsInTableOrder()
{
    QFETCH(TMarketingList, list);
    QFETCH(QString, file);
    const TdmMarketing marketing(*m_app->CommonDatabase());
    const QList<TMarketingEntry> entries = marketing.Entries(list);
    QStringList names;
    for (const TMarketingEntry& e : entries)
        names.append(e.name);
    // Requiring more than two names makes sure entries.at(1) exists and that a near-empty list
    // cannot pass the comparison.
    QVERIFY(names.size() > 2);
    QCOMPARE(names, SeedNames(file));
    // Each entry carries its own row's address and description.
    const TMarketingEntry& second = entries.at(1);
    // Locate with the second entry's name must return an entry equal to that whole entry, id,
    // address and description included.
    QCOMPARE(marketing.Locate(list, second.name), std::optional<TMarketingEntry>(second));
    QVERIFY(second.url.startsWith(QStringLiteral("https://")));
    QVERIFY(!second.description.isEmpty());
}

void tst_Marketing::locateTakesTheExactName()
{
    TDatabase& common = *m_app->CommonDatabase();
    // Emptying the table makes the row ids and the order depend only on the three rows added
    // below.
    common.Exec(QStringLiteral("DELETE FROM counter"));
    TdmMarketing marketing(common);
    const qint64 first = marketing.AddCounter({-1, QStringLiteral("Hits"), QStringLiteral("https://one.example/"), QStringLiteral("One")});
    marketing.AddCounter({-1, QStringLiteral("hits"), QStringLiteral("https://lower.example/"), QStringLiteral("Lower")});
    marketing.AddCounter({-1, QStringLiteral("Hits"), QStringLiteral("https://two.example/"), QStringLiteral("Two")});
    // Names match case-sensitively, and of two equal names the first added is found.
    QCOMPARE(marketing.Locate(TMarketingList::Counters, QStringLiteral("Hits"))->rowId, first);
    QCOMPARE(marketing.Locate(TMarketingList::Counters, QStringLiteral("hits"))->description, QStringLiteral("Lower"));
    // A trailing blank or a quoted SQL fragment must match nothing, so the name is compared
    // exactly and taken only as a value.
    QVERIFY(!marketing.Locate(TMarketingList::Counters, QStringLiteral("Hits ")));
    QVERIFY(!marketing.Locate(TMarketingList::Counters, QStringLiteral("x' OR '1'='1")));
    // Two entries of one name stay two entries, each with its own address.
    const QList<TMarketingEntry> entries = marketing.Entries(TMarketingList::Counters);
    // Entries keep insertion order, so the third entry is the second row named "Hits".
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(2).url, QStringLiteral("https://two.example/"));
}

void tst_Marketing::emptyTableListsNothing()
{
    m_app->CommonDatabase()->Exec(QStringLiteral("DELETE FROM BannerPrograms"));
    const TdmMarketing marketing(*m_app->CommonDatabase());
    QVERIFY(marketing.Entries(TMarketingList::BannerPrograms).isEmpty());
    // Locate on an empty table, even with an empty name, returns no entry.
    QVERIFY(!marketing.Locate(TMarketingList::BannerPrograms, QString()));
}

void tst_Marketing::counterRowsAddedAndDeleted()
{
    TdmMarketing marketing(*m_app->CommonDatabase());
    const QList<TMarketingEntry> before = marketing.Entries(TMarketingList::Counters);
    // The quotes, ampersands and query text must be stored and read back unchanged.
    const TMarketingEntry added{-1, QStringLiteral("Tally \"Pro\" & Co"), QStringLiteral("https://tally.example/?a=1&b=2"),
                                QStringLiteral("Counts 'every' visit")};
    const qint64 row = marketing.AddCounter(added);
    QList<TMarketingEntry> after = marketing.Entries(TMarketingList::Counters);
    QCOMPARE(after.size(), before.size() + 1);
    // The new row comes last and carries the row id that AddCounter returned.
    QCOMPARE(after.last(), (TMarketingEntry{row, added.name, added.url, added.description}));
    // Reopened, as the next window sees it.
    m_app->CloseCommonDatabase();
    TdmMarketing again(*m_app->CommonDatabase());
    QCOMPARE(again.Entries(TMarketingList::Counters).last().name, added.name);
    again.DeleteCounter(before.first().rowId);
    after = again.Entries(TMarketingList::Counters);
    QCOMPARE(after.size(), before.size());
    // After the first row is deleted, the old second row becomes first and the count is back to
    // where it started.
    QCOMPARE(after.first(), before.at(1));
    // The other lists are not touched.
    QCOMPARE(again.Entries(TMarketingList::SearchEngines).size(), SeedNames(QStringLiteral("searchengines.tsv")).size());
}

void tst_Marketing::counterEditingOnlyWhenDebugIsOn_data()
{
    QTest::addColumn<QString>("value"); // null: no value
    QTest::addColumn<bool>("enabled");
    // Only the exact value "on" turns editing on. A missing key, "off" and "1" leave it off.
    QTest::newRow("no value") << QString() << false;
    QTest::newRow("on") << "on" << true;
    QTest::newRow("off") << "off" << false;
    QTest::newRow("one") << "1" << false;
}

void tst_Marketing::counterEditingOnlyWhenDebugIsOn()
{
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    TUserSettings settings(m_env.NewFolder(QStringLiteral("debug")) + QStringLiteral("/settings.ini"));
    // A null value writes nothing, so the key is left absent.
    if (!value.isNull())
        settings.Write(QStringLiteral("Settings"), QStringLiteral("debug"), value);
    QCOMPARE(TdmMarketing::CounterEditingEnabled(settings), enabled);
}

void tst_Marketing::onlyWebAddressesOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opened"); // empty: nothing opens
    QTest::newRow("https") << "https://analytics.example/path?a=1" << "https://analytics.example/path?a=1";
    // The scheme and host are lowercased and the path is kept.
    QTest::newRow("http, any case") << "HTTP://Count.example/" << "http://count.example/";
    // Surrounding blanks are trimmed, and a bare host or host:port gets http.
    QTest::newRow("no scheme") << " www.count.example/start " << "http://www.count.example/start";
    QTest::newRow("host and port") << "count.example:8080/x" << "http://count.example:8080/x";
    // Any scheme but http or https, an empty text, or an address with no host gives an invalid
    // URL, which the test compares as an empty string.
    QTest::newRow("local file") << "file:///etc/passwd" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("mail") << "mailto:me@example.com" << "";
    QTest::newRow("program") << "ftp://files.example/" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no host") << "https://" << "";
}

void tst_Marketing::onlyWebAddressesOpen()
{
    QFETCH(QString, text);
    QFETCH(QString, opened);
    const QUrl url = TdmMarketing::WebAddress(text);
    // Mapping an invalid URL to an empty string lets a data row write "" for an address that is
    // refused.
    QCOMPARE(url.isValid() ? url.toString() : QString(), opened);
}

void tst_Marketing::submissionPageOverHttpsOnTheServersHost_data()
{
    QTest::addColumn<QString>("server"); // null: none set
    QTest::addColumn<QString>("page");   // empty: nothing opens
    // The page always uses https on the configured host and port, with the fixed MerchantAdmin
    // path.
    QTest::newRow("host") << "secure.example" << "https://secure.example/MerchantAdmin/SearchEngine.asp";
    QTest::newRow("host and port") << " secure.example:8443 " << "https://secure.example:8443/MerchantAdmin/SearchEngine.asp";
    // A scheme, path and query typed into the setting are dropped, and only the host and port are
    // kept.
    QTest::newRow("typed with scheme and path") << "http://secure.example:8443/admin/?x=1"
                                                << "https://secure.example:8443/MerchantAdmin/SearchEngine.asp";
    // Markup after the host name is cut off, and only the host goes into the URL.
    QTest::newRow("markup after the name") << "secure.example\"><script>" << "https://secure.example/MerchantAdmin/SearchEngine.asp";
    QTest::newRow("none set") << QString() << "";
    QTest::newRow("nothing of a host") << "/\"<>" << "";
}

void tst_Marketing::submissionPageOverHttpsOnTheServersHost()
{
    QFETCH(QString, server);
    QFETCH(QString, page);
    TUserSettings settings(m_env.NewFolder(QStringLiteral("server")) + QStringLiteral("/settings.ini"));
    // A null server leaves the setting unwritten, and then no page opens.
    if (!server.isNull())
        settings.Write(QStringLiteral("Settings"), QStringLiteral("Servername"), server);
    const QUrl url = TdmMarketing::SubmissionPage(settings);
    QCOMPARE(url.isValid() ? url.toString() : QString(), page);
}

QTEST_GUILESS_MAIN(tst_Marketing)
#include "tst_Marketing.moc"
