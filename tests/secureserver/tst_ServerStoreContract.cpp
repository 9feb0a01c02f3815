// What every store of the secure server must do, run against each kind the
// server can keep: an SQLite file and a PostgreSQL database (a throwaway
// cluster started by this test). Also the copy of one store into the other
// through `quorvis-server migrate-store`, in both directions.

#include "TPostgresCluster.h"
#include "TPostgresStoreConnection.h"
#include "TSqlServerStore.h"
#include "TSqliteServerStore.h"
#include "TestSupport.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <thread>

// Each contract slot has a _data function that adds an "sqlite" row and a "postgresql" row, so the
// same assertions run against both kinds of store. PostgreSQL rows are skipped when no cluster
// could be started. Every store comes from NewStore or NewLocation, so no two tests share data.
class tst_ServerStoreContract : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The slot reads the row with QFETCH and skips the PostgreSQL one through REQUIRE_BACKEND.
    void accountsKeepTheirMerchantIDs_data() { Backends(); }
    void accountsKeepTheirMerchantIDs();
    void settingsAreKeptPerMerchantAndKind_data() { Backends(); }
    void settingsAreKeptPerMerchantAndKind();
    void ordersWaitAndAreConfirmedOnce_data() { Backends(); }
    void ordersWaitAndAreConfirmedOnce();
    void checkoutPlacesItsOrderOnce_data() { Backends(); }
    void checkoutPlacesItsOrderOnce();
    void mailsAreCommittedWithTheirOrder_data() { Backends(); }
    void mailsAreCommittedWithTheirOrder();
    void invitationsAreClaimedOnce_data() { Backends(); }
    void invitationsAreClaimedOnce();
    void passwordResetsAreUsedOnce_data() { Backends(); }
    void passwordResetsAreUsedOnce();
    void twoConnectionsWritingAtOnce_data() { Backends(); }
    void twoConnectionsWritingAtOnce();
    void storeKeepsItsDataWhenReopened_data() { Backends(); }
    void storeKeepsItsDataWhenReopened();
    // Cuts a PostgreSQL connection, so this slot has no SQLite row.
    void lostDatabaseConnectionIsReplaced();
    void storeThatCannotOpenIsAClearError_data();
    void storeThatCannotOpenIsAClearError();
    void storeWrittenByTheEarlierServerOpens();

    void migrateStoreCopiesEverythingBothWays();
    void migrateStoreRefusesAStoreInUse_data();
    void migrateStoreRefusesAStoreInUse();
    void failedMigrationLeavesTheTargetEmpty();
    void migrateStoreWrongUse_data();
    void migrateStoreWrongUse();

private:
    static void Backends();
    // A new, empty store of that kind; its location in `location`.
    std::unique_ptr<TSqlServerStore> NewStore(const QString& backend, QString* location = nullptr);
    QString NewLocation(const QString& backend);
    bool PostgresReady();
    static void Fill(TSqlServerStore& store);
    static void VerifyFilled(TSqlServerStore& store);
    // code stays -1 when the program did not finish in time or did not exit normally.
    struct TRun
    {
        int code = -1;
        QString out, err;
    };
    static TRun Server(const QStringList& arguments);

    TTestEnvironment m_env;
    // A throwaway PostgreSQL cluster for the whole run; each PostgreSQL store is a new database in
    // it.
    TPostgresCluster m_cluster;
    // Set by initTestCase and read through PostgresReady.
    bool m_clusterStarted = false;
    // Counts the locations handed out, so each one gets a unique name.
    int m_stores = 0;
};

// A cluster that is unavailable on this machine only leads to the PostgreSQL rows being skipped.
// One that is available but fails to start fails the whole run with its error.
void tst_ServerStoreContract::initTestCase()
{
    m_clusterStarted = m_cluster.Start();
    if (!m_clusterStarted && !m_cluster.Unavailable())
        QFAIL(qPrintable(m_cluster.ErrorString()));
}

void tst_ServerStoreContract::Backends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

bool tst_ServerStoreContract::PostgresReady()
{
    return m_clusterStarted;
}

// One counter is shared by both kinds: a first SQLite location is store-1/store.db, and a
// PostgreSQL location asked for next is database store_2.
QString tst_ServerStoreContract::NewLocation(const QString& backend)
{
    ++m_stores;
    if (backend == QLatin1StringView("postgresql"))
        return m_cluster.NewDatabase(QStringLiteral("store_%1").arg(m_stores));
    return m_env.NewFolder(QStringLiteral("store-%1").arg(m_stores)) + QStringLiteral("/store.db");
}

std::unique_ptr<TSqlServerStore> tst_ServerStoreContract::NewStore(const QString& backend, QString* location)
{
    const QString where = NewLocation(backend);
    if (location)
        *location = where;
    return TSqlServerStore::Open(where);
}

namespace {

// An order with its document only, as the tests of numbering need it.
quint32 Place(TServerStore& store, quint32 merchantId, const QString& key, qint64 total, const std::function<QByteArray(quint32)>& document)
{
    return store.PlaceOrder(merchantId, key, total, [&](quint32 n) { return TNewOrder{document(n), {}}; }, TReceiptLimits()).orderNumber;
}

} // namespace

// Skips the current row when it asks for PostgreSQL and no cluster was started, and gives the
// cluster's error as the reason.
#define REQUIRE_BACKEND(backend)                                                                                                           \
    if ((backend) == QLatin1StringView("postgresql") && !PostgresReady())                                                                  \
    QSKIP(qPrintable(QStringLiteral("no PostgreSQL cluster on this machine: ") + m_cluster.ErrorString()))

void tst_ServerStoreContract::accountsKeepTheirMerchantIDs()
{
    QFETCH(QString, backend);
    REQUIRE_BACKEND(backend);
    auto store = NewStore(backend);
    // An account added without an ID gets the first automatic one, 1001.
    QCOMPARE(store->AddAccount(std::nullopt, QStringLiteral("fern"), "$argon2id$fern"), 1001u);
    // An explicit ID is kept as given, and the Unicode name is stored unchanged.
    QCOMPARE(store->AddAccount(4242, QStringLiteral("Zoë 陳"), "$argon2id$zoe"), 4242u);
    // A taken ID is refused, and the store goes on working after the refusal.
    QVERIFY_THROWS_EXCEPTION(EServerStoreError, store->AddAccount(4242, QStringLiteral("again"), "$argon2id$x"));
    store->SetNextMerchantID(4241);
    // Lowering the next ID to 4241 is honoured.
    QCOMPARE(store->AddAccount(std::nullopt, QStringLiteral("moss"), "h"), 4241u);
    // 4242 is held: the next free one.
    QCOMPARE(store->AddAccount(std::nullopt, QStringLiteral("ivy"), "h"), 4243u);
    QCOMPARE(store->AddAccount(std::nullopt, QStringLiteral("reed"), "h"), 4244u);
    // The highest ID a merchant can have.
    QCOMPARE(store->AddAccount(4294967295u, QStringLiteral("last"), "h"), 4294967295u);
    QCOMPARE(store->FindAccount(4294967295u)->userName, QStringLiteral("last"));

    std::optional<TServerAccount> zoe = store->FindAccount(4242);
    QVERIFY(zoe);
    QCOMPARE(zoe->userName, QStringLiteral("Zoë 陳"));
    QCOMPARE(zoe->passwordHash, QByteArray("$argon2id$zoe"));
    store->UpdateAccount(4242, QStringLiteral("zoe"), "$argon2id$new");
    zoe = store->FindAccount(4242);
    QCOMPARE(zoe->userName, QStringLiteral("zoe"));
    QCOMPARE(zoe->passwordHash, QByteArray("$argon2id$new"));
    QVERIFY(!store->FindAccount(7));

    // Closing an account takes its settings, orders, shoppers' carts and the
    // mails to them, and nobody else's.
    const auto placeWithReceipt = [&](quint32 merchant, const QString& key) {
        store->SaveCheckout(key, merchant, "cart");
        TOutboxMail receipt;
        receipt.merchantId = merchant;
        receipt.name = QStringLiteral("receipt");
        receipt.to = QStringLiteral("shopper@example.com");
        receipt.subject = QStringLiteral("Your order");
        receipt.receipt = true;
        return store->PlaceOrder(merchant, key, 1, [&](quint32 n) {
            receipt.orderNumber = n;
            return TNewOrder{"<Order/>", {receipt}};
        }, TReceiptLimits()).orderNumber;
    };
    store->SaveSettings(4242, QStringLiteral("Tax"), "a=1");
    store->QueueOrder(4242, 1, "<Order/>");
    // Merchant 4242 gets settings, a queued order and a placed order with its mail. Merchant 1001
    // gets the same, so the removal can be checked against both.
    const quint32 closedOrder = placeWithReceipt(4242, QStringLiteral("cart-4242"));
    store->SaveSettings(1001, QStringLiteral("Tax"), "b=2");
    store->QueueOrder(1001, 1, "<Order/>");
    const quint32 keptOrder = placeWithReceipt(1001, QStringLiteral("cart-1001"));
    QCOMPARE(store->MailsOfOrder(4242, closedOrder).size(), 1);
    store->RemoveAccount(4242);
    QVERIFY(!store->Checkout(QStringLiteral("cart-4242")));
    QVERIFY(store->MailsOfOrder(4242, closedOrder).isEmpty());
    QVERIFY(store->Checkout(QStringLiteral("cart-1001")));
    QCOMPARE(store->MailsOfOrder(1001, keptOrder).size(), 1);
    QVERIFY(!store->FindAccount(4242));
    QVERIFY(!store->Settings(4242, QStringLiteral("Tax")));
    QCOMPARE(store->WaitingOrders(4242), 0);
    QCOMPARE(*store->Settings(1001, QStringLiteral("Tax")), QByteArray("b=2"));
    // Merchant 1001 has 2 waiting orders: the one queued directly and the one placed from
    // cart-1001.
    QCOMPARE(store->WaitingOrders(1001), 2);
    QVERIFY(store->FindAccount(1001));
}

void tst_ServerStoreContract::settingsAreKeptPerMerchantAndKind()
{
    QFETCH(QString, backend);
    REQUIRE_BACKEND(backend);
    auto store = NewStore(backend);
    store->SaveSettings(1001, QStringLiteral("Freight"), "FreightMode=1");
    // A second save for the same merchant and kind replaces the first.
    store->SaveSettings(1001, QStringLiteral("Freight"), "FreightMode=2&Name=Zo%C3%AB");
    store->SaveSettings(1001, QStringLiteral("Tax"), "");
    store->SaveSettings(1002, QStringLiteral("Freight"), "FreightMode=5");
    // About 300 KiB of text after its name, far more than a short field holds.
    const QByteArray workflow = "Message=" + QByteArray(300 * 1024, 'm');
    store->SaveSettings(1001, QStringLiteral("Workflow"), workflow);
    QCOMPARE(*store->Settings(1001, QStringLiteral("Freight")), QByteArray("FreightMode=2&Name=Zo%C3%AB"));
    QCOMPARE(*store->Settings(1002, QStringLiteral("Freight")), QByteArray("FreightMode=5"));
    // Sent empty is kept as empty, not as never sent.
    QVERIFY(store->Settings(1001, QStringLiteral("Tax")).has_value());
    QCOMPARE(*store->Settings(1001, QStringLiteral("Tax")), QByteArray());
    QVERIFY(!store->Settings(1001, QStringLiteral("Promotions")));
    // Kinds are matched by case: "freight" is not "Freight".
    QVERIFY(!store->Settings(1001, QStringLiteral("freight")));
    QCOMPARE(*store->Settings(1001, QStringLiteral("Workflow")), workflow);
}

void tst_ServerStoreContract::ordersWaitAndAreConfirmedOnce()
{
    QFETCH(QString, backend);
    REQUIRE_BACKEND(backend);
    auto store = NewStore(backend);
    // Bytes as they are: a NUL, bytes that are no UTF-8, an empty document.
    const QByteArray binary("<Order>\0\xff\xfe\x80</Order>", 19);
    store->QueueOrder(1001, 5001, binary);
    store->QueueOrder(7, 9999, "<Order>other</Order>");
    store->QueueOrder(1001, 5002, QByteArray());
    store->QueueOrder(1001, 5003, "<Order>third</Order>");
    // 3 orders for 1001; merchant 7's order is counted separately.
    QCOMPARE(store->WaitingOrders(1001), 3);
    // The first waiting order is the oldest one queued, and its document comes back byte for byte.
    QCOMPARE(store->FirstWaitingOrder(1001)->orderNumber, 5001u);
    QCOMPARE(store->FirstWaitingOrder(1001)->document, binary);
    // What the server's metrics count: every account's waiting orders.
    store->AddAccount(1001u, QStringLiteral("fern.frond"), QByteArray("hash"));
    store->AddAccount(7u, QStringLiteral("bramble"), QByteArray("hash"));
    // With both merchants holding accounts, the total covers both: 3 for 1001 plus 1 for 7.
    QCOMPARE(store->AllWaitingOrders(), std::optional<qint64>(4));

    QCOMPARE(store->ConfirmOrder(1001, 5002), TConfirmOutcome::Confirmed);
    // A second confirmation of the same number is reported as such, not performed again.
    QCOMPARE(store->ConfirmOrder(1001, 5002), TConfirmOutcome::AlreadyConfirmed);
    QCOMPARE(store->ConfirmOrder(1001, 1234), TConfirmOutcome::Unknown);
    // Confirming another merchant's order number gives Unknown, even though 5001 is waiting for
    // 1001.
    QCOMPARE(store->ConfirmOrder(7, 5001), TConfirmOutcome::Unknown);
    // Confirming 5002 out of turn leaves 5001 first in the queue.
    QCOMPARE(store->FirstWaitingOrder(1001)->orderNumber, 5001u);
    QCOMPARE(store->ConfirmOrder(1001, 5001), TConfirmOutcome::Confirmed);
    QCOMPARE(store->FirstWaitingOrder(1001)->orderNumber, 5003u);
    QCOMPARE(store->ConfirmOrder(1001, 5003), TConfirmOutcome::Confirmed);
    // Confirmed orders are listed in the order they were confirmed, not by number.
    QCOMPARE(store->ConfirmedOrders(1001), QList<quint32>({5002, 5001, 5003}));
    QCOMPARE(store->WaitingOrders(1001), 0);
    QVERIFY(!store->FirstWaitingOrder(1001));
    // Only merchant 7's order is still waiting.
    QCOMPARE(store->AllWaitingOrders(), std::optional<qint64>(1));

    // An order number queued twice is confirmed one at a time.
    store->QueueOrder(1001, 6000, "<Order>a</Order>");
    store->QueueOrder(1001, 6000, "<Order>b</Order>");
    QCOMPARE(store->ConfirmOrder(1001, 6000), TConfirmOutcome::Confirmed);
    // The first confirmation of 6000 took the earlier copy, so the later one is still waiting.
    QCOMPARE(store->FirstWaitingOrder(1001)->document, QByteArray("<Order>b</Order>"));

    // Drops only the waiting orders: confirmed ones stay listed, and other merchants' queues are
    // untouched.
    store->DropWaitingOrders(1001);
    QCOMPARE(store->WaitingOrders(1001), 0);
    QCOMPARE(store->ConfirmedOrders(1001), QList<quint32>({5002, 5001, 5003, 6000}));
    QCOMPARE(store->WaitingOrders(7), 1);
    QCOMPARE(store->ConfirmedOrders(7), QList<quint32>());
}

void tst_ServerStoreContract::checkoutPlacesItsOrderOnce()
{
    QFETCH(QString, backend);
    REQUIRE_BACKEND(backend);
    auto store = NewStore(backend);
    // A cart with escaped quotes and non-ASCII text must come back unchanged.
    const QByteArray cart = R"([{"code":"GC \"01\"","name":"Grüße 陳","quantity":2}])";
    store->SaveCheckout(QStringLiteral("k1"), 1001, cart);
    QCOMPARE(store->Checkout(QStringLiteral("k1"))->first, 1001u);
    QCOMPARE(store->Checkout(QStringLiteral("k1"))->second, cart);
    QVERIFY(!store->Checkout(QStringLiteral("k2")));
    // A key is saved once only; a second save fails and leaves the first cart in place.
    QVERIFY_THROWS_EXCEPTION(EServerStoreError, store->SaveCheckout(QStringLiteral("k1"), 1001, "[]"));
    QCOMPARE(store->Checkout(QStringLiteral("k1"))->second, cart);

    // Counts calls to the document callback, to show it runs only for an order that is actually
    // placed.
    int documents = 0;
    auto document = [&](quint32 number) {
        ++documents;
        return "<Order><OrderNumber>" + QByteArray::number(number) + "</OrderNumber></Order>";
    };
    QVERIFY(!store->OrderOfCheckout(1001, QStringLiteral("k1")));
    QCOMPARE(Place(*store, 1001, QStringLiteral("k1"), 455000, document), 1u);
    // Placing the same checkout again returns its number without building a new document.
    QCOMPARE(Place(*store, 1001, QStringLiteral("k1"), 455000, document), 1u);
    QCOMPARE(documents, 1);
    QCOMPARE(*store->OrderOfCheckout(1001, QStringLiteral("k1")), 1u);
    // The checkout key is matched together with the merchant.
    QVERIFY(!store->OrderOfCheckout(7, QStringLiteral("k1")));
    // A total of 0 is accepted.
    QCOMPARE(Place(*store, 1001, QStringLiteral("k2"), 0, document), 2u);
    // Numbers go on from the highest, whoever queued it.
    store->QueueOrder(1001, 5000, "<Order/>");
    // 5000 was queued directly, so the next placed order gets 5001.
    QCOMPARE(Place(*store, 1001, QStringLiteral("k3"), 10000, document), 5001u);
    // Another merchant counts from 1.
    QCOMPARE(Place(*store, 7, QStringLiteral("k1"), 10000, document), 1u);

    // A document that cannot be made places nothing, and the checkout can
    // be placed afterwards.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Place(*store, 1001, QStringLiteral("k4"), 1, [](quint32) -> QByteArray {
        throw std::runtime_error("the order document does not read back");
    }));
    QVERIFY(!store->OrderOfCheckout(1001, QStringLiteral("k4")));
    // Still the same four: k1, k2, the queued 5000 and k3.
    QCOMPARE(store->WaitingOrders(1001), 4);
    // k4 now gets 5002, the number the failed attempt would have had, so the failure used up no
    // number.
    QCOMPARE(Place(*store, 1001, QStringLiteral("k4"), 1, document), 5002u);
    // The queue still starts with the first order placed.
    QCOMPARE(store->FirstWaitingOrder(1001)->document, QByteArray("<Order><OrderNumber>1</OrderNumber></Order>"));
}

void tst_ServerStoreContract::mailsAreCommittedWithTheirOrder()
{
    QFETCH(QString, backend);
    REQUIRE_BACKEND(backend);
    auto store = NewStore(backend);
    // Returns a document callback that builds, for the order number it is given, a receipt to the
    // given address from the given client and a notice to the merchant, both stored with the
    // order.
    auto mails = [](const QString& to, const QString& client) {
        return [to, client](quint32 n) {
            TOutboxMail receipt;
            receipt.name = QStringLiteral("receipt-1");
            receipt.from = QStringLiteral("orders@fern.example");
            receipt.to = to;
            receipt.subject = QStringLiteral("Your order %1 at Fern & Frond").arg(n);
            receipt.htmlBody = QStringLiteral("<p>Grüße, 陳</p>");
            receipt.receipt = true;
            receipt.clientAddress = client;
            TOutboxMail notice = receipt;
            notice.name = QStringLiteral("notify-2");
            notice.to = QStringLiteral("fern@fern.example");
            notice.receipt = false;
            return TNewOrder{"<Order>" + QByteArray::number(n) + "</Order>", {receipt, notice}};
        };
    };
    // Two receipts per recipient, three per client address, and an hour in microseconds (3600 ×
    // 1000 × 1000).
    const TReceiptLimits limits{2, 3, 3600LL * 1000 * 1000};
    TPlacedOrder placed = store->PlaceOrder(1001, QStringLiteral("k1"), 1, mails(QStringLiteral("isla@example.net"), QStringLiteral("203.0.113.5")), limits);
    // placedNow tells a new placement from a repeat; held lists the mails that were kept back.
    QVERIFY(placed.placedNow);
    QCOMPARE(placed.orderNumber, 1u);
    QVERIFY(placed.held.isEmpty());
    // Placed again: nothing new, no second mail.
    placed = store->PlaceOrder(1001, QStringLiteral("k1"), 1, mails(QStringLiteral("isla@example.net"), QStringLiteral("203.0.113.5")), limits);
    QVERIFY(!placed.placedNow);
    QCOMPARE(placed.orderNumber, 1u);
    // Mails come back in the order the callback gave them, with the merchant and order number
    // filled in by the store.
    QList<TOutboxMail> stored = store->MailsOfOrder(1001, 1);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).name, QStringLiteral("receipt-1"));
    QCOMPARE(stored.at(0).merchantId, 1001u);
    QCOMPARE(stored.at(0).orderNumber, 1u);
    QCOMPARE(stored.at(0).subject, QStringLiteral("Your order 1 at Fern & Frond"));
    QCOMPARE(stored.at(0).htmlBody, QStringLiteral("<p>Grüße, 陳</p>"));
    QVERIFY(stored.at(0).receipt);
    QVERIFY(!stored.at(1).receipt);
    QCOMPARE(stored.at(1).clientAddress, QStringLiteral("203.0.113.5"));
    // PendingMails returns no more than the number asked for.
    QCOMPARE(store->PendingMails(10).size(), 2);
    QCOMPARE(store->PendingMails(1).size(), 1);

    // A failed order leaves no mail behind.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, store->PlaceOrder(1001, QStringLiteral("k2"), 1, [](quint32) -> TNewOrder {
        throw std::runtime_error("the order document does not read back");
    }, limits));
    // Still only the two mails of k1.
    QCOMPARE(store->PendingMails(10).size(), 2);

    // The second receipt to one address (in any letter case) goes; the third is held.
    QVERIFY(store->PlaceOrder(1001, QStringLiteral("k2"), 1, mails(QStringLiteral("Isla@Example.NET"), QString()), limits).held.isEmpty());
    // k3's receipt is the third to that address, so it is held; its held field gives the reason,
    // and the stored mail carries the same reason.
    placed = store->PlaceOrder(1001, QStringLiteral("k3"), 1, mails(QStringLiteral("isla@example.net"), QString()), limits);
    QCOMPARE(placed.held.size(), 1);
    QVERIFY2(placed.held.at(0).held.contains(QStringLiteral("more than 2 receipts")), qPrintable(placed.held.at(0).held));
    QCOMPARE(store->MailsOfOrder(1001, 3).at(0).held, placed.held.at(0).held);
    // And from one client address, over three, whoever the recipients.
    for (const char* key : {"k4", "k5"})
        QVERIFY(store->PlaceOrder(7, QLatin1String(key), 1, mails(QLatin1String(key) + QStringLiteral("@example.net"), QStringLiteral("198.51.100.9")), limits)
                    .held.isEmpty());
    QVERIFY(store->PlaceOrder(7, QStringLiteral("k6"), 1, mails(QStringLiteral("k6@example.net"), QStringLiteral("198.51.100.9")), limits)
                .held.isEmpty());
    QCOMPARE(store->PlaceOrder(7, QStringLiteral("k7"), 1, mails(QStringLiteral("k7@example.net"), QStringLiteral("198.51.100.9")), limits).held.size(), 1);

    // Written into the mail queue once; the held receipt never is.
    QList<TOutboxMail> pending = store->PendingMails(100);
    // Seven orders with two mails each, less the two held receipts, gives 12.
    QCOMPARE(pending.size(), 2 * 7 - 2);
    // Pending mails come in the order they were stored.
    QVERIFY(pending.at(0).id < pending.at(1).id);
    for (const TOutboxMail& mail : pending) {
        QVERIFY(mail.held.isEmpty());
        store->MarkMailWritten(mail.id);
    }
    // Marking a mail as written a second time is accepted.
    store->MarkMailWritten(pending.at(0).id);
    QVERIFY(store->PendingMails(100).isEmpty());
    // Written mails still belong to their order.
    QCOMPARE(store->MailsOfOrder(1001, 1).size(), 2);
}

void tst_ServerStoreContract::invitationsAreClaimedOnce()
{
    QFETCH(QString, backend);
    REQUIRE_BACKEND(backend);
    QString location;
    auto store = NewStore(backend, &location);
    const qint64 hour = 3600LL * 1000 * 1000;
    const qint64 now = TServerStore::NowMicroseconds();
    // Expiry is in microseconds, on the same clock as NowMicroseconds.
    const qint64 bramble = store->AddInvitation(QStringLiteral("bramble"), "$argon2id$b", std::nullopt, now + hour);
    // An expired invitation under the same name, which OpenInvitations must leave out.
    store->AddInvitation(QStringLiteral("bramble"), "$argon2id$old", std::nullopt, now - 1);
    // An invitation can carry the merchant ID the new account will get.
    const qint64 fern = store->AddInvitation(QStringLiteral("fern"), "$argon2id$f", 4242, now + hour);
    QVERIFY(bramble != fern);
    const QList<TInvitation> open = store->OpenInvitations(QStringLiteral("bramble"));
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.at(0).id, bramble);
    QCOMPARE(open.at(0).passwordHash, QByteArray("$argon2id$b"));
    QVERIFY(store->OpenInvitations(QStringLiteral("nobody")).isEmpty());

    // Claimed from two connections at once: one account, once.
    auto second = TSqlServerStore::Open(location);
    std::optional<quint32> first, other;
    // Both threads claim the same invitation at once, and exactly one of them gets an account ID.
    std::thread one([&] { first = store->ClaimInvitation(bramble, QStringLiteral("Settings"), "MerchantName=Bramble"); });
    std::thread two([&] { other = second->ClaimInvitation(bramble, QStringLiteral("Settings"), "MerchantName=Bramble"); });
    one.join();
    two.join();
    QCOMPARE(int(first.has_value()) + int(other.has_value()), 1);
    const quint32 id = first ? *first : *other;
    // An invitation without an ID gets the first automatic one.
    QCOMPARE(id, 1001u);
    QCOMPARE(store->FindAccount(id)->userName, QStringLiteral("bramble"));
    QCOMPARE(store->FindAccount(id)->passwordHash, QByteArray("$argon2id$b"));
    // Claiming also saves the given settings under the new ID.
    QCOMPARE(*store->Settings(id, QStringLiteral("Settings")), QByteArray("MerchantName=Bramble"));
    QVERIFY(store->OpenInvitations(QStringLiteral("bramble")).isEmpty());
    QCOMPARE(*store->ClaimInvitation(fern, QStringLiteral("Settings"), ""), 4242u);
    // An invitation can be claimed only once.
    QVERIFY(!store->ClaimInvitation(fern, QStringLiteral("Settings"), ""));
    QVERIFY(!store->ClaimInvitation(bramble + fern + 100, QStringLiteral("Settings"), ""));
}

void tst_ServerStoreContract::passwordResetsAreUsedOnce()
{
    QFETCH(QString, backend);
    REQUIRE_BACKEND(backend);
    auto store = NewStore(backend);
    const qint64 hour = 3600LL * 1000 * 1000;
    const qint64 now = TServerStore::NowMicroseconds();
    store->AddAccount(1001, QStringLiteral("fern"), "$argon2id$old");
    store->AddAccount(1002, QStringLiteral("ivy"), "$argon2id$ivy");
    // The last two arguments allow 2 reminders per merchant within an hour.
    QVERIFY(store->AddPasswordReset(1001, "token-a", now + hour, 2, hour));
    // Already expired, yet it still takes the second place, so the next reminder is refused.
    QVERIFY(store->AddPasswordReset(1001, "token-expired", now - 1, 2, hour));
    // A third reminder within the hour is refused; another merchant's is not.
    QVERIFY(!store->AddPasswordReset(1001, "token-c", now + hour, 2, hour));
    QVERIFY(store->AddPasswordReset(1002, "token-ivy", now + hour, 2, hour));
    QCOMPARE(*store->PasswordResetMerchant("token-a"), 1001u);
    // A refused reminder leaves no token to look up.
    QVERIFY(!store->PasswordResetMerchant("token-c"));
    QVERIFY(!store->PasswordResetMerchant("token-expired"));
    QVERIFY(!store->UsePasswordReset("token-expired", "$argon2id$x"));
    // Using a token sets the new password hash and returns the merchant.
    QCOMPARE(*store->UsePasswordReset("token-a", "$argon2id$new"), 1001u);
    QCOMPARE(store->FindAccount(1001)->passwordHash, QByteArray("$argon2id$new"));
    // A used token cannot be used again, and the hash stays as it is.
    QVERIFY(!store->UsePasswordReset("token-a", "$argon2id$again"));
    QCOMPARE(store->FindAccount(1001)->passwordHash, QByteArray("$argon2id$new"));
    QCOMPARE(store->FindAccount(1002)->passwordHash, QByteArray("$argon2id$ivy"));
    // A closed account's reminders go with it.
    store->RemoveAccount(1002);
    QVERIFY(!store->PasswordResetMerchant("token-ivy"));
}

void tst_ServerStoreContract::twoConnectionsWritingAtOnce()
{
    QFETCH(QString, backend);
    REQUIRE_BACKEND(backend);
    QString location;
    auto first = NewStore(backend, &location);
    auto second = TSqlServerStore::Open(location);
    // Both place their own checkouts and ten they share (a shopper's double
    // click reaching two servers), and open accounts, all at once.
    constexpr int own = 30, shared = 10, accounts = 15;
    struct TPlaced
    {
        QMap<QString, quint32> numbers;
        QList<quint32> accounts;
        QString failure;
    };
    // Failures are kept as text and checked after both threads have joined, so the test's checks
    // run only on the main thread.
    auto work = [&](TSqlServerStore& store, const QString& prefix, TPlaced& placed) {
        try {
            for (int i = 0; i < own; ++i) {
                const QString key = prefix + QString::number(i);
                // Each document is just its order number, so documents can be matched to numbers
                // afterwards.
                placed.numbers[key] = Place(store, 1001, key, 1, [](quint32 n) { return QByteArray::number(n); });
                if (i < shared) {
                    const QString both = QStringLiteral("shared") + QString::number(i);
                    // Both connections place the same shared key and must get the same number for
                    // it.
                    placed.numbers[both] = Place(store, 1001, both, 1, [](quint32 n) { return QByteArray::number(n); });
                }
                if (i < accounts)
                    placed.accounts.append(store.AddAccount(std::nullopt, prefix, "h"));
            }
        } catch (const std::exception& e) {
            placed.failure = QString::fromUtf8(e.what());
        }
    };
    TPlaced a, b;
    std::thread one([&] { work(*first, QStringLiteral("a"), a); });
    std::thread two([&] { work(*second, QStringLiteral("b"), b); });
    one.join();
    two.join();
    QVERIFY2(a.failure.isEmpty(), qPrintable(a.failure));
    QVERIFY2(b.failure.isEmpty(), qPrintable(b.failure));

    QSet<quint32> numbers;
    for (int i = 0; i < shared; ++i) {
        const QString both = QStringLiteral("shared") + QString::number(i);
        QCOMPARE(a.numbers[both], b.numbers[both]);
    }
    for (const quint32 n : a.numbers)
        numbers.insert(n);
    for (const quint32 n : b.numbers)
        numbers.insert(n);
    constexpr int orders = 2 * own + shared;
    // 70 distinct numbers whose lowest is 1 and highest is 70: no number used twice and none
    // skipped.
    QCOMPARE(int(numbers.size()), orders);
    QCOMPARE(*std::min_element(numbers.begin(), numbers.end()), 1u);
    QCOMPARE(*std::max_element(numbers.begin(), numbers.end()), quint32(orders));
    QCOMPARE(first->WaitingOrders(1001), orders);
    // Empties the queue through the other connection, checking each document against its number.
    for (int i = 0; i < orders; ++i) {
        const std::optional<TWaitingOrder> order = second->FirstWaitingOrder(1001);
        QCOMPARE(order->document, QByteArray::number(order->orderNumber));
        QCOMPARE(second->ConfirmOrder(1001, order->orderNumber), TConfirmOutcome::Confirmed);
    }

    QSet<quint32> ids(a.accounts.begin(), a.accounts.end());
    ids.unite(QSet<quint32>(b.accounts.begin(), b.accounts.end()));
    QCOMPARE(int(ids.size()), 2 * accounts);
    // 30 distinct IDs ending at 1030, which means 1001 to 1030 with none given twice or skipped.
    QCOMPARE(*std::max_element(ids.begin(), ids.end()), quint32(1000 + 2 * accounts));
}

void tst_ServerStoreContract::storeKeepsItsDataWhenReopened()
{
    QFETCH(QString, backend);
    REQUIRE_BACKEND(backend);
    QString location;
    {
        // The store is closed when this block ends, before it is opened again.
        auto store = NewStore(backend, &location);
        store->AddAccount(std::nullopt, QStringLiteral("fern"), "h");
        store->QueueOrder(1001, 1, "<Order>1</Order>");
        Place(*store, 1001, QStringLiteral("k"), 1, [](quint32) { return QByteArray("<Order>2</Order>"); });
    }
    auto store = TSqlServerStore::Open(location);
    QCOMPARE(store->FindAccount(1001)->userName, QStringLiteral("fern"));
    // The ID counter survives the reopening: the next ID is 1002.
    QCOMPARE(store->AddAccount(std::nullopt, QStringLiteral("ivy"), "h"), 1002u);
    // The queued order and the placed one.
    QCOMPARE(store->WaitingOrders(1001), 2);
    // k was placed before, so its old number 2 comes back and the empty document is never used.
    QCOMPARE(Place(*store, 1001, QStringLiteral("k"), 1, [](quint32) { return QByteArray(); }), 2u);
    // New numbers continue from 2.
    QCOMPARE(Place(*store, 1001, QStringLiteral("k2"), 1, [](quint32) { return QByteArray("<Order>3</Order>"); }), 3u);
}

void tst_ServerStoreContract::lostDatabaseConnectionIsReplaced()
{
    REQUIRE_BACKEND(QStringLiteral("postgresql"));
    QString location;
    auto store = NewStore(QStringLiteral("postgresql"), &location);
    store->AddAccount(std::nullopt, QStringLiteral("fern"), "h");
    // The database ends the server's connection (a restart, an administrator).
    const QString database = location.section(u'/', 3).section(u'?', 0, 0);
    // A separate connection, to the cluster's postgres database, that ends the store's connection.
    TPostgresStoreConnection administrator(m_cluster.Url(QStringLiteral("postgres")));
    // Ends every backend connected to the store's database and counts them.
    auto cut = administrator.Prepare("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = ?");
    cut->Bind(1, database);
    QVERIFY(cut->Step());
    // Exactly one backend was ended: the store's own connection.
    QCOMPARE(cut->Int(0), qint64(1));
    // The request that meets the cut fails as a store error; the next one is
    // answered on a new connection.
    bool failedCleanly = false;
    try {
        // The first call meets the closed connection and must throw EServerStoreError, not any
        // other exception.
        store->FindAccount(1001);
    } catch (const EServerStoreError&) {
        failedCleanly = true;
    }
    QVERIFY(failedCleanly);
    QCOMPARE(store->FindAccount(1001)->userName, QStringLiteral("fern"));
    // The ID counter is still intact after the reconnection: the next ID is 1002.
    QCOMPARE(store->AddAccount(std::nullopt, QStringLiteral("ivy"), "h"), 1002u);
}

void tst_ServerStoreContract::storeThatCannotOpenIsAClearError_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("message");
    // The URL carries a password, which must not appear in the message; the message names the
    // store without it.
    QTest::newRow("no such database server") << "postgresql://fern:s3cret@/store?host=/nonexistent/socket/folder"
                                             << "cannot open the store postgresql://fern@/store";
    QTest::newRow("other scheme") << "mysql://fern@localhost/store" << "an SQLite file name or a postgresql:// URL";
    QTest::newRow("folder missing") << "/nonexistent/folder/store.db" << "cannot open the store /nonexistent/folder/store.db";
}

void tst_ServerStoreContract::storeThatCannotOpenIsAClearError()
{
    QFETCH(QString, location);
    QFETCH(QString, message);
    try {
        // Open must throw; reaching QFAIL means the store opened.
        TSqlServerStore::Open(location);
        QFAIL("opened");
    } catch (const EServerStoreError& e) {
        const QString what = QString::fromUtf8(e.what());
        QVERIFY2(what.contains(message), qPrintable(what));
        // The password from the URL is never echoed.
        QVERIFY2(!what.contains(QStringLiteral("s3cret")), qPrintable(what));
    }
}

void tst_ServerStoreContract::storeWrittenByTheEarlierServerOpens()
{
    // The tables exactly as the first servers wrote them, with a merchant's data.
    const QString file = m_env.NewFolder(QStringLiteral("earlier")) + QStringLiteral("/store.db");
    sqlite3* db = nullptr;
    // The file is built with the SQLite library directly, not with the store class, so the tables
    // are exactly as written here.
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const char* const earlier = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE counters (name TEXT PRIMARY KEY, next INTEGER NOT NULL) STRICT;
INSERT OR IGNORE INTO counters (name, next) VALUES ('merchant_id', 1001);
CREATE TABLE accounts (merchant_id INTEGER PRIMARY KEY, user_name TEXT NOT NULL, password_hash TEXT NOT NULL,
  created_us INTEGER NOT NULL, updated_us INTEGER NOT NULL) STRICT;
CREATE TABLE merchant_settings (merchant_id INTEGER NOT NULL, kind TEXT NOT NULL, fields TEXT NOT NULL,
  updated_us INTEGER NOT NULL, PRIMARY KEY (merchant_id, kind)) STRICT;
CREATE TABLE orders (id INTEGER PRIMARY KEY, merchant_id INTEGER NOT NULL, order_number INTEGER NOT NULL, checkout_key TEXT,
  document BLOB NOT NULL, total INTEGER, placed_us INTEGER NOT NULL, confirmed_us INTEGER, UNIQUE (merchant_id, checkout_key)) STRICT;
CREATE INDEX orders_waiting ON orders (merchant_id, confirmed_us, id);
CREATE INDEX orders_by_number ON orders (merchant_id, order_number);
CREATE TABLE checkouts (checkout_key TEXT PRIMARY KEY, merchant_id INTEGER NOT NULL, cart TEXT NOT NULL, created_us INTEGER NOT NULL) STRICT;
UPDATE counters SET next = 1002;
INSERT INTO accounts VALUES (1001, 'fern', '$argon2id$fern', 1, 1);
INSERT INTO merchant_settings VALUES (1001, 'Freight', 'FreightMode=2', 1);
INSERT INTO orders VALUES (1, 1001, 7, 'key7', X'3C4F726465722F3E', 455000, 1, 2);
INSERT INTO orders VALUES (2, 1001, 8, 'key8', X'3C4F726465723E383C2F4F726465723E', 10000, 3, NULL);
INSERT INTO checkouts VALUES ('key8', 1001, '[]', 3);
)sql";
    // The whole script must run.
    QCOMPARE(sqlite3_exec(db, earlier, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // Opened with the current store class, every row must still be usable.
    TSqliteServerStore store(file);
    QCOMPARE(store.FindAccount(1001)->passwordHash, QByteArray("$argon2id$fern"));
    QCOMPARE(*store.Settings(1001, QStringLiteral("Freight")), QByteArray("FreightMode=2"));
    // The first order row has a confirmation time, so it counts as confirmed; the second has NULL
    // and is still waiting.
    QCOMPARE(store.ConfirmedOrders(1001), QList<quint32>({7}));
    QCOMPARE(store.FirstWaitingOrder(1001)->document, QByteArray("<Order>8</Order>"));
    QCOMPARE(store.Checkout(QStringLiteral("key8"))->first, 1001u);
    // key8's order is found through its checkout key.
    QCOMPARE(*store.OrderOfCheckout(1001, QStringLiteral("key8")), 8u);
    // Placing key8 again returns its existing number, 8.
    QCOMPARE(Place(store, 1001, QStringLiteral("key8"), 1, [](quint32) { return QByteArray(); }), 8u);
    // New numbers continue from the highest one stored, 8.
    QCOMPARE(Place(store, 1001, QStringLiteral("key9"), 1, [](quint32) { return QByteArray("<Order>9</Order>"); }), 9u);
    // The next ID comes from the counters table, where it stood at 1002.
    QCOMPARE(store.AddAccount(std::nullopt, QStringLiteral("ivy"), "h"), 1002u);
}

// ---- migrate-store

namespace {

// The receipt every copied order carries; its body has non-ASCII text, which a copy must keep
// intact.
TOutboxMail Receipt()
{
    TOutboxMail receipt;
    receipt.name = QStringLiteral("receipt-1");
    receipt.from = QStringLiteral("orders@fern.example");
    receipt.to = QStringLiteral("isla@example.net");
    receipt.subject = QStringLiteral("Your order");
    receipt.htmlBody = QStringLiteral("<p>Grüße, 陳</p>");
    receipt.receipt = true;
    receipt.clientAddress = QStringLiteral("203.0.113.5");
    return receipt;
}

} // namespace

// Fills accounts, settings, orders, checkouts, a mail, an invitation and a password reset, leaving
// known numbers: 3 is queued for 1001, k1 is placed as 4 with a receipt, 10 is queued for 4242 and
// 1 for 1001, then 4 and 3 are confirmed, so 1001 has only order 1 waiting.
void tst_ServerStoreContract::Fill(TSqlServerStore& store)
{
    store.AddAccount(std::nullopt, QStringLiteral("fern"), "$argon2id$fern");
    store.AddAccount(4242, QStringLiteral("Zoë 陳"), "$argon2id$zoe");
    // After two accounts, the next automatic ID is set to 5000; a copy must carry this over.
    store.SetNextMerchantID(5000);
    store.SaveSettings(1001, QStringLiteral("Freight"), "FreightMode=2&Name=Zo%C3%AB");
    store.SaveSettings(1001, QStringLiteral("Workflow"), "Message=" + QByteArray(20000, 'm'));
    store.SaveSettings(4242, QStringLiteral("Tax"), "");
    store.QueueOrder(1001, 3, QByteArray("<Order>\0\xff</Order>", 16));
    store.SaveCheckout(QStringLiteral("k1"), 1001, R"([{"name":"Grüße"}])");
    store.SaveCheckout(QStringLiteral("k2"), 4242, "[]");
    // The highest number so far is 3, so k1 becomes order 4.
    store.PlaceOrder(1001, QStringLiteral("k1"), 455000, [](quint32 n) { return TNewOrder{"<Order>" + QByteArray::number(n) + "</Order>", {Receipt()}}; },
                     TReceiptLimits());
    const qint64 now = TServerStore::NowMicroseconds();
    store.AddInvitation(QStringLiteral("bramble"), "$argon2id$b", std::nullopt, now + 3600LL * 1000 * 1000);
    QVERIFY(store.AddPasswordReset(1001, "token-a", now + 3600LL * 1000 * 1000, 3, 3600LL * 1000 * 1000));
    store.QueueOrder(4242, 10, "<Order>10</Order>");
    store.QueueOrder(1001, 1, "<Order>1</Order>");
    QCOMPARE(store.ConfirmOrder(1001, 4), TConfirmOutcome::Confirmed);
    QCOMPARE(store.ConfirmOrder(1001, 3), TConfirmOutcome::Confirmed);
}

// Checks everything Fill wrote, then places and confirms orders to show the store continues where
// the original stood.
void tst_ServerStoreContract::VerifyFilled(TSqlServerStore& store)
{
    QCOMPARE(store.FindAccount(1001)->userName, QStringLiteral("fern"));
    QCOMPARE(store.FindAccount(4242)->userName, QStringLiteral("Zoë 陳"));
    QCOMPARE(store.FindAccount(4242)->passwordHash, QByteArray("$argon2id$zoe"));
    QCOMPARE(*store.Settings(1001, QStringLiteral("Freight")), QByteArray("FreightMode=2&Name=Zo%C3%AB"));
    // "Message=" is 8 bytes, plus 20000 'm'.
    QCOMPARE(store.Settings(1001, QStringLiteral("Workflow"))->size(), 20008);
    QCOMPARE(*store.Settings(4242, QStringLiteral("Tax")), QByteArray());
    // The confirmation order is kept: 4, then 3.
    QCOMPARE(store.ConfirmedOrders(1001), QList<quint32>({4, 3}));
    QCOMPARE(store.WaitingOrders(1001), 1);
    QCOMPARE(store.FirstWaitingOrder(1001)->document, QByteArray("<Order>1</Order>"));
    QCOMPARE(store.FirstWaitingOrder(4242)->orderNumber, 10u);
    QCOMPARE(store.Checkout(QStringLiteral("k1"))->second, QByteArray(R"([{"name":"Grüße"}])"));
    QCOMPARE(store.Checkout(QStringLiteral("k2"))->first, 4242u);
    QCOMPARE(*store.OrderOfCheckout(1001, QStringLiteral("k1")), 4u);
    // The copy goes on where the original stood: the counters, the order
    // numbers, and new orders after the old ones in the queue.
    QCOMPARE(Place(store, 1001, QStringLiteral("k1"), 1, [](quint32) { return QByteArray(); }), 4u);
    QCOMPARE(store.MailsOfOrder(1001, 4).size(), 1);
    QCOMPARE(store.MailsOfOrder(1001, 4).at(0).htmlBody, QStringLiteral("<p>Grüße, 陳</p>"));
    QCOMPARE(store.OpenInvitations(QStringLiteral("bramble")).size(), 1);
    QCOMPARE(*store.PasswordResetMerchant("token-a"), 1001u);
    // 4242's highest number is 10, so its new order gets 11.
    QCOMPARE(store.PlaceOrder(4242, QStringLiteral("k2"), 1, [](quint32 n) { return TNewOrder{"<Order>" + QByteArray::number(n) + "</Order>", {Receipt()}}; },
                              TReceiptLimits())
                 .orderNumber,
             11u);
    const QList<TOutboxMail> pending = store.PendingMails(10);
    // The receipt of k1 and the receipt of this new order.
    QCOMPARE(pending.size(), 2);
    QCOMPARE(pending.at(1).orderNumber, 11u);
    QCOMPARE(store.ConfirmOrder(4242, 10), TConfirmOutcome::Confirmed);
    // With 10 confirmed, 11 comes first in 4242's queue.
    QCOMPARE(store.FirstWaitingOrder(4242)->orderNumber, 11u);
}

// Runs the server program with the arguments and collects its exit code and both output streams.
tst_ServerStoreContract::TRun tst_ServerStoreContract::Server(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QUORVIS_SERVER), arguments);
    TRun run;
    // After 120 s the process is killed, and the run is returned with code -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 rather than the exit code.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void tst_ServerStoreContract::migrateStoreCopiesEverythingBothWays()
{
    REQUIRE_BACKEND(QStringLiteral("postgresql"));
    const QString file = NewLocation(QStringLiteral("sqlite"));
    {
        // Closed at the end of the block, before migrate-store reads the file.
        TSqliteServerStore original(file);
        Fill(original);
    }
    const QString database = NewLocation(QStringLiteral("postgresql"));
    // Options are given as separate words here and as --name=value below; both forms must be
    // accepted.
    TRun run = Server({QStringLiteral("migrate-store"), QStringLiteral("--from"), file, QStringLiteral("--to"), database});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // One count line per copied table: 4 orders (3, 4, 10 and 1), 2 accounts, 3 settings, 1 mail,
    // and so on.
    QVERIFY2(run.out.contains(QStringLiteral("orders: 4\n")), qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral("accounts: 2\n")));
    QVERIFY(run.out.contains(QStringLiteral("checkouts: 2\n")));
    QVERIFY(run.out.contains(QStringLiteral("merchant_settings: 3\n")));
    QVERIFY(run.out.contains(QStringLiteral("outbox: 1\n")));
    QVERIFY(run.out.contains(QStringLiteral("invitations: 1\n")));
    QVERIFY(run.out.contains(QStringLiteral("password_resets: 1\n")));
    // The last line names the target by its database name, taken from the location as in
    // lostDatabaseConnectionIsReplaced.
    QVERIFY(run.out.endsWith(QStringLiteral("into postgresql://quorvis@/%1\n").arg(database.section(u'/', 3).section(u'?', 0, 0))));

    // And back again into a file of its own, from the store the first copy made.
    const QString back = m_env.NewFolder(QStringLiteral("back")) + QStringLiteral("/copy.db");
    run = Server({QStringLiteral("migrate-store"), QStringLiteral("--from=") + database, QStringLiteral("--to=") + back});
    QVERIFY2(run.code == 0, qPrintable(run.err));

    // Both copies are checked: the PostgreSQL one, and the SQLite one made back from it.
    for (const QString& copy : {database, back}) {
        auto store = TSqlServerStore::Open(copy);
        VerifyFilled(*store);
        // Each copy keeps the next ID that Fill set, 5000.
        QCOMPARE(store->AddAccount(std::nullopt, QStringLiteral("ivy"), "h"), 5000u);
        // A failing QCOMPARE inside VerifyFilled returns only from VerifyFilled, so the failure is
        // checked here and reported with the copy's location.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("in the copy at ") + copy));
    }
    // The source is read, never changed.
    TSqliteServerStore original(file);
    QCOMPARE(original.WaitingOrders(4242), 1);
    // The ID 5000 given out in the copies never reaches the source.
    QVERIFY(!original.FindAccount(5000));
}

// Two ways a target counts as in use: it holds an account, or only its next merchant ID has been
// changed.
void tst_ServerStoreContract::migrateStoreRefusesAStoreInUse_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("onlyCounter");
    QTest::newRow("sqlite with an account") << "sqlite" << false;
    QTest::newRow("postgresql with an account") << "postgresql" << false;
    QTest::newRow("sqlite with its next merchant ID set") << "sqlite" << true;
    QTest::newRow("postgresql with its next merchant ID set") << "postgresql" << true;
}

void tst_ServerStoreContract::migrateStoreRefusesAStoreInUse()
{
    QFETCH(QString, backend);
    QFETCH(bool, onlyCounter);
    REQUIRE_BACKEND(backend);
    const QString source = NewLocation(QStringLiteral("sqlite"));
    // The temporary store is closed at the end of the statement, before the program reads the
    // file.
    Fill(*TSqlServerStore::Open(source));
    QString target;
    auto store = NewStore(backend, &target);
    if (onlyCounter)
        store->SetNextMerchantID(9000);
    else
        store->AddAccount(4242, QStringLiteral("other"), "h");
    const TRun run = Server({QStringLiteral("migrate-store"), QStringLiteral("--from"), source, QStringLiteral("--to"), target});
    QCOMPARE(run.code, 1);
    // Nothing is printed on standard output when the target is refused.
    QVERIFY2(run.err.contains(QStringLiteral("is not empty")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // Left as it was.
    QCOMPARE(store->WaitingOrders(1001), 0);
    QVERIFY(!store->Settings(1001, QStringLiteral("Freight")));
    QCOMPARE(store->FindAccount(4242).has_value(), !onlyCounter);
    // The target's own counter is untouched: 9000 if it was set, otherwise still 1001.
    QCOMPARE(store->AddAccount(std::nullopt, QStringLiteral("next"), "h"), onlyCounter ? 9000u : 1001u);
}

void tst_ServerStoreContract::failedMigrationLeavesTheTargetEmpty()
{
    REQUIRE_BACKEND(QStringLiteral("postgresql"));
    // A text PostgreSQL will not hold (a NUL), written into an SQLite store
    // by some other program, in the last table copied.
    const QString source = NewLocation(QStringLiteral("sqlite"));
    Fill(*TSqlServerStore::Open(source));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO checkouts VALUES ('k3', 1001, ?, 1)", -1, &insert, nullptr);
    // The length of 3 is given so that SQLite stores the NUL inside the text, between '[' and ']'.
    sqlite3_bind_text(insert, 1, "[\0]", 3, SQLITE_STATIC);
    QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);

    QString target;
    // Creates an empty PostgreSQL database as the target; the returned store is discarded at once.
    NewStore(QStringLiteral("postgresql"), &target);
    TRun run = Server({QStringLiteral("migrate-store"), QStringLiteral("--from"), source, QStringLiteral("--to"), target});
    QCOMPARE(run.code, 1);
    // The error names the NUL byte as 0x00.
    QVERIFY2(run.err.contains(QStringLiteral("0x00")), qPrintable(run.err));
    auto store = TSqlServerStore::Open(target);
    // None of the tables copied before the failure leaves rows in the target.
    QVERIFY(!store->FindAccount(1001));
    QCOMPARE(store->WaitingOrders(1001), 0);

    // Mended, the copy goes through into the same target.
    QCOMPARE(sqlite3_exec(db, "DELETE FROM checkouts WHERE checkout_key = 'k3'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The same target, empty again, now takes the copy.
    run = Server({QStringLiteral("migrate-store"), QStringLiteral("--from"), source, QStringLiteral("--to"), target});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // The store opened before the second run sees the copied data.
    VerifyFilled(*store);
}

// Exit code 2 is for wrong arguments, 1 for a store that cannot be used. Words in capitals are
// replaced by paths in the test.
void tst_ServerStoreContract::migrateStoreWrongUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no target") << QStringList{"migrate-store", "--from", "a.db"} << 2 << "needs --from and --to";
    QTest::newRow("no value") << QStringList{"migrate-store", "--from", "a.db", "--to"} << 2 << "lacks its value";
    QTest::newRow("same file") << QStringList{"migrate-store", "--from", "SOURCE", "--to", "SOURCE"} << 2 << "the same store";
    QTest::newRow("source missing") << QStringList{"migrate-store", "--from", "MISSING", "--to", "TARGET"} << 1 << "there is no store file";
    QTest::newRow("not a store") << QStringList{"migrate-store", "--from", "OTHER", "--to", "TARGET"} << 1
                                 << "is not a store of quorvis-server";
    QTest::newRow("not a database") << QStringList{"migrate-store", "--from", "TEXT", "--to", "TARGET"} << 1 << "file is not a database";
    // A password in the target URL must be left out of the message.
    QTest::newRow("database unreachable") << QStringList{"migrate-store", "--from", "SOURCE", "--to", "postgresql://fern:s3cret@/x?host=/nonexistent"}
                                          << 1 << "cannot open the store postgresql://fern@/x";
}

void tst_ServerStoreContract::migrateStoreWrongUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString folder = m_env.NewFolder(QStringLiteral("wrong"));
    const QString source = folder + QStringLiteral("/source.db");
    // The source holds one account, 1001, which must still be there afterwards.
    TSqliteServerStore(source).AddAccount(std::nullopt, QStringLiteral("fern"), "h");
    arguments.replaceInStrings(QStringLiteral("SOURCE"), source);
    arguments.replaceInStrings(QStringLiteral("MISSING"), folder + QStringLiteral("/missing.db"));
    arguments.replaceInStrings(QStringLiteral("TARGET"), folder + QStringLiteral("/target.db"));
    // Another program's database (the desktop's store given by mistake), and a text file.
    const QString other = folder + QStringLiteral("/other.db");
    // An SQLite file holding another program's table, copied in as a source of the wrong kind.
    CreateStoreFile(folder + QStringLiteral("/desktop"), {QStringLiteral("CREATE TABLE Products (ProductID INTEGER)")});
    QVERIFY(QFile::copy(folder + QStringLiteral("/desktop/store.db"), other));
    arguments.replaceInStrings(QStringLiteral("OTHER"), other);
    WriteTestFile(folder + QStringLiteral("/orders.txt"), "Order 1\tIsla Penrose\t45.50\n");
    arguments.replaceInStrings(QStringLiteral("TEXT"), folder + QStringLiteral("/orders.txt"));
    const TRun run = Server(arguments);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!run.err.contains(QStringLiteral("s3cret")));
    // Nothing made on the way: no empty store under the missing name, no target.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/missing.db")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/target.db")));
    QCOMPARE(TSqliteServerStore(source).FindAccount(1001)->userName, QStringLiteral("fern"));
    QCOMPARE(ReadTestFile(folder + QStringLiteral("/orders.txt")), QByteArray("Order 1\tIsla Penrose\t45.50\n"));
    // Opened read-only, so the check itself cannot change the file.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(other).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT group_concat(name) FROM sqlite_schema WHERE type = 'table'", -1, &tables, nullptr);
    QCOMPARE(sqlite3_step(tables), SQLITE_ROW);
    // Its only table is still Products, so the program added no tables to it.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0))), QByteArray("Products"));
    sqlite3_finalize(tables);
    sqlite3_close(db);
}

// Runs with a QCoreApplication; nothing here needs a window.
QTEST_GUILESS_MAIN(tst_ServerStoreContract)
#include "tst_ServerStoreContract.moc"
