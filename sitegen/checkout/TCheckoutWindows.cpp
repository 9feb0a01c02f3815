/*
 * Registers the checkout dialog as a command that opens it on a chosen page, and registers a
 * screenshot routine under "checkout". The routine first makes sure the store has one completion
 * action of each of four kinds. It then builds a fresh dialog for each of the five pages and
 * pictures it, adding one picture per payment kind on the payment page. Last, it pictures the
 * action-details dialog for actions 1 to 4. Each picture's name is a fixed stem followed by the
 * caller's suffix.
 */
#include "TCheckoutWindows.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TMessenger.h"
#include "TScreenshots.h"
#include "TSelectActionForm.h"
#include "TWorkFlows.h"
#include "TfrmModifyCheckout.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

// The order completion actions the pictures show: one of each kind, added
// to the store the pictures are taken of when it has none of that kind.
void FillActions()
{
    TRef<TWorkFlows> workflows = TApp::Instance().WorkFlows();
    // Collects the action kind of every stored workflow, so a kind already present is not added
    // again and repeated runs do not pile up duplicates.
    QList<int> present;
    for (int i = 0; i < workflows->Count(); ++i)
        present.append(workflows->Items(i)->Action());
    struct Example
    {
        int action;
        const char* subject;
        const char* message;
        const char* email;
        const char* page;
    };
    // An empty string is still passed to its setter below, so that field is written as empty
    // rather than skipped.
    const Example examples[] = {
        {TWorkFlow::Receipt, "Your order at our shop", "Thank you for your order. We will send it today.", "", ""},
        {TWorkFlow::Notification, "A new order", "A new order is waiting on the secure server.", "orders@example.com", ""},
        {TWorkFlow::DisplayMessage, "", "Thank you! Your flowers are on their way.", "", ""},
        {TWorkFlow::DisplayLink, "Delivery times", "", "", "https://www.example.com/delivery.htm"},
    };
    for (const Example& e : examples) {
        if (present.contains(e.action))
            continue;
        TRef<TWorkFlow> w = workflows->NewWorkflow();
        w->SetAction(e.action);
        w->SetSubject(QString::fromUtf8(e.subject));
        w->SetMessageBody(QString::fromUtf8(e.message));
        w->SetWhoEmail(QString::fromUtf8(e.email));
        w->SetWebPage(QString::fromUtf8(e.page));
        // Each example is stored by its own Save call as soon as it is filled.
        w->Save();
    }
}

void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    // Done once, before the first dialog is built.
    TMessenger::Run([] { FillActions(); });
    const char* pages[] = {"checkout-cart", "checkout-payment", "checkout-checkout", "checkout-completion", "checkout-freight"};
    for (int page = 0; page < 5; ++page) {
        // A new dialog for each page, so no picture carries state from an earlier one, such as the
        // payment ticks set below.
        TfrmModifyCheckout window(owner);
        window.ShowPage(page);
        TScreenshots::Picture(window, folder, QString::fromLatin1(pages[page]) + suffix);
        // PaymentPage is 1, matching pages[1]; only that page gets the extra pictures.
        if (page != TfrmModifyCheckout::PaymentPage)
            continue;
        // Each kind ticked and chosen, showing its own frame.
        const char* kinds[] = {"card", "cheque", "money-order", "cash-on-delivery", "account"};
        // Ticking fires itemChanged, which enables the kind's frame, and making the entry current
        // brings notebook page kind + 1 to the front. Ticks build up: nothing unticks earlier
        // entries, so by the fifth picture all five are ticked.
        for (int kind = 0; kind < 5; ++kind) {
            QTreeWidgetItem* entry = window.lstMethods->topLevelItem(kind);
            entry->setCheckState(0, Qt::Checked);
            window.lstMethods->setCurrentItem(entry);
            TScreenshots::Picture(window, folder, QStringLiteral("checkout-payment-") + QLatin1StringView(kinds[kind]) + suffix);
        }
    }
    // Every text field is filled whichever action is chosen, so each picture shows its own fields
    // with text in them.
    for (int action = 1; action <= 4; ++action) {
        TSelectActionForm dialog(owner);
        dialog.SetAction(action);
        dialog.edtReceiptSubject->setText(QStringLiteral("Your order at our shop"));
        dialog.edtReceiptMessage->setPlainText(QStringLiteral("Thank you for your order."));
        dialog.edtEmailAddress->setText(QStringLiteral("orders@example.com"));
        dialog.edtSubjectElse->setText(QStringLiteral("A new order"));
        dialog.edtMessageElse->setPlainText(QStringLiteral("A new order is waiting."));
        dialog.edtMessageDisplay->setPlainText(QStringLiteral("Thank you! Your flowers are on their way."));
        dialog.edtDescription->setText(QStringLiteral("Delivery times"));
        dialog.edtWebAddress->setText(QStringLiteral("https://www.example.com/delivery.htm"));
        // For example, action 3 with an empty suffix is saved as action-details-3.
        TScreenshots::Picture(dialog, folder, QStringLiteral("action-details-%1").arg(action) + suffix);
    }
}

} // namespace

void TCheckoutWindows::RegisterCheckoutWindows()
{
    // ShowPage clamps the page to 0..4, so any int is accepted; exec blocks until the dialog
    // closes, and every way of closing saves.
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::ModifyCheckout), [](QWidget* owner, int page) {
        TfrmModifyCheckout window(owner);
        window.ShowPage(page);
        window.exec();
    });
    TScreenshots::Register(QStringLiteral("checkout"), &GrabWindows);
}
