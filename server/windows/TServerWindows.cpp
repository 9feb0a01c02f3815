/*
 * Connects the secure-server sends to the windows. Each send builds a TWindowSend that wires the
 * connection settings, transport, requests, progress dialog and prompts into a TSettingsSender for
 * the length of one call. Prompts open over whichever modal window is active, so the login sits in
 * front of the progress dialog. RegisterServerWindows hands the send prompt and the merchant
 * settings window to the command registry and registers a screenshot set. That set pictures the
 * server dialogs, the merchant settings pages and the payment, freight and promotion frames with
 * sample values over the open website, saving nothing.
 */
#include "TServerWindows.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TScreenshots.h"
#include "TServerConnection.h"
#include "TServerPrompts.h"
#include "TfrmGetUsernamePassword.h"
#include "TfrmSendToServer.h"
#include "TfrmServerMsg.h"
#include "TfrmShowUpload.h"
#include "TAcceptedAccounts.h"
#include "TAcceptedCards.h"
#include "TAccountOptions.h"
#include "TCardGateways.h"
#include "TCashOnDeliveryOptions.h"
#include "TChequeOptions.h"
#include "TCreditCardOptions.h"
#include "TEnterRegIDForm.h"
#include "TFreightRanges.h"
#include "TMoneyOrderOptions.h"
#include "TPaymentMethods.h"
#include "TPromotion.h"
#include "TfraFreight.h"
#include "TfraPromotions.h"
#include "TfrmMerchantSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QWidget>

namespace {

// The prompts of a send as dialogs in front of the progress dialog.
class TWindowPrompts : public TServerPrompts
{
public:
    // m_owner is a QPointer, so an owner destroyed during the send reads as null instead of
    // dangling.
    explicit TWindowPrompts(QWidget* owner) : m_owner(owner) {}

    std::optional<TServerCredentials> Login() override
    {
        TServerCredentials c;
        // A cancelled dialog gives nullopt instead of empty credentials.
        if (!TfrmGetUsernamePassword::Execute(Owner(), c.userName, c.password))
            return std::nullopt;
        return c;
    }
    std::optional<TServerCredentials> NewAccount() override
    {
        TServerCredentials c;
        // As with Login, a cancelled dialog gives nullopt.
        if (!TfrmGetUsernamePassword::ExecuteNewAccount(Owner(), c.userName, c.password))
            return std::nullopt;
        return c;
    }
    void ShowServerMessage(const QString& reply) override { TfrmServerMsg::Execute(Owner(), reply); }

private:
    QWidget* Owner() const
    {
        // During a send the progress dialog is the active modal window, so prompts stack on it;
        // with no modal window active they fall back to the owner.
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        return m_owner;
    }
    QPointer<QWidget> m_owner;
};

// Everything one send needs, for as long as it runs. The progress dialog is
// modal: the owner takes no input until the send is over, and is brought to
// the front again afterwards.
class TWindowSend
{
public:
    // Members are built in declaration order, which this list follows. The transport needs the
    // connection's caFile, the requests need the transport and host, the prompts need the progress
    // dialog, and the sender needs all of them. Reordering the declarations would pass
    // uninitialised members along.
    explicit TWindowSend(QWidget* owner)
        : m_owner(owner)
        , m_connection(TServerConnection::FromSettings(TApp::Instance().Settings()))
        , m_transport(m_connection.caFile)
        , m_requests(TApp::Instance(), m_transport, m_connection.host)
        , m_progress(owner)
        , m_prompts(&m_progress)
        , m_sender(TApp::Instance(), m_requests, m_prompts, m_progress, TMessenger::Current())
    {
        // Application-modal so that no other window takes input while the send runs.
        m_progress.setWindowModality(Qt::ApplicationModal);
    }
    ~TWindowSend()
    {
        // Runs before the members are destroyed, so the progress dialog is finished while the
        // sender still exists. The owner comes forward only if it still exists.
        m_progress.Finish();
        if (m_owner) {
            m_owner->raise();
            m_owner->activateWindow();
        }
    }
    // Not copyable, because m_prompts holds the address of m_progress and a copy would point into
    // the original.
    TWindowSend(const TWindowSend&) = delete;
    TWindowSend& operator=(const TWindowSend&) = delete;

    TSettingsSender& Sender() { return m_sender; }

private:
    QPointer<QWidget> m_owner;
    TServerConnection m_connection;
    THttpsTransport m_transport;
    TServerRequests m_requests;
    TfrmShowUpload m_progress;
    TWindowPrompts m_prompts;
    TSettingsSender m_sender;
};

// The merchant settings of the open website, each page, and the account
// page as a merchant without an account sees it; nothing is saved.
void GrabMerchantSettings(QWidget* owner, const QString& folder, const QString& suffix)
{
    // Without an open website there are no settings to show, so nothing is pictured.
    if (!TApp::Instance().IsOpen())
        return;
    static const char* const pages[] = {"merchant-settings-details", "merchant-settings-website", "merchant-settings-secure-server"};
    // The bound matches the three names, and page doubles as the start page index. For example,
    // page 1 gives the website page and the picture merchant-settings-website plus the suffix.
    for (int page = 0; page < 3; ++page) {
        TfrmMerchantSettings window(owner);
        window.SetStartPage(page);
        // Only the secure-server page gets sample card details, and the window is shown first so
        // its fields take them before the picture.
        if (page == 2) {
            window.show();
            window.edtNameOnCard->setText(QStringLiteral("Maren Ashcombe"));
            window.edtCardNumber->setText(QStringLiteral("4111 1111 1111 1111"));
            window.cmboExpiryMonth->setCurrentIndex(8);
            window.cmboExpiryYear->setCurrentIndex(2);
        }
        TScreenshots::Picture(window, folder, QLatin1StringView(pages[page]) + suffix);
    }

    TEnterRegIDForm enter(owner);
    // The dialog is pictured without being run, so btnOKClick never checks the sample text.
    enter.edtRegID->setText(QStringLiteral("1234"));
    TScreenshots::Picture(enter, folder, QStringLiteral("enter-merchant-id") + suffix);
}

// The frames that the catalogue and checkout windows embed, over the open
// website's freight, promotion and payment settings; nothing is saved.
void GrabFrames(const QString& folder, const QString& suffix)
{
    TApp& app = TApp::Instance();
    if (!app.IsOpen())
        return;
    {
        TfraFreight freight;
        freight.resize(620, 520);
        freight.Bind(app.Merchant(), app.FreightRanges());
        // Takes one picture per mode, named by the mode number, for example frame-freight-mode3.
        for (int mode : {1, 2, 3, 5}) {
            freight.SetFreightMode(mode);
            TScreenshots::Picture(freight, folder, QStringLiteral("frame-freight-mode%1").arg(mode) + suffix);
        }
    }
    {
        TfraPromotions promotion;
        promotion.resize(560, 360);
        promotion.Bind(app.Promotion());
        TScreenshots::Picture(promotion, folder, QStringLiteral("frame-promotion") + suffix);
    }

    TCreditCardOptions card;
    TChequeOptions cheque;
    TMoneyOrderOptions moneyOrder;
    TCashOnDeliveryOptions cashOnDelivery;
    TAccountOptions account;
    QList<TPaymentOptions*> frames{&card, &cheque, &moneyOrder, &cashOnDelivery, &account};
    for (TPaymentOptions* frame : frames) {
        frame->resize(520, 420);
        // Frames start enabled, so all of them are disabled first. Only the kinds found among the
        // stored methods get enabled below, and the rest report Method 0.
        frame->SetEnable(false);
    }
    TRef<TPaymentMethods> methods = app.PaymentMethods();
    for (int i = 0; i < methods->Count(); ++i) {
        TRef<TPaymentMethod> method = methods->Items(i);
        // Every frame sees every stored code, and each enables itself only for its own kind; the
        // card frame does so for any card-frame code. For example, a stored method with the cheque
        // code enables only the cheque frame, which then takes that method's instructions.
        for (TPaymentOptions* frame : frames) {
            frame->SetMethod(int(method->Method()));
            if (frame->Method() == int(method->Method()))
                frame->SetInstructions(method->Instruction());
        }
    }
    TRef<TAcceptedCards> cards = app.AcceptedCards();
    // Names are appended through Cards before Update, the order the card frame needs, so the
    // stored names come out ticked.
    for (int i = 0; i < cards->Count(); ++i)
        card.Cards().append(cards->Items(i)->CardName());
    card.Update();
    QStringList accounts;
    TRef<TAcceptedAccounts> accepted = app.AcceptedAccounts();
    for (int i = 0; i < accepted->Count(); ++i)
        accounts.append(accepted->Items(i)->AccountName());
    account.SetAccounts(accounts);
    // Sample text is put in only when cash on delivery is not among the stored methods.
    if (cashOnDelivery.Method() == 0)
        cashOnDelivery.SetInstructions(QStringLiteral("Pay the courier in cash when your flowers arrive."));

    // The first picture shows the stored choice. The same frame is then moved to a gateway with
    // sample identifier fields and pictured again.
    TScreenshots::Picture(card, folder, QStringLiteral("frame-credit-card") + suffix);
    card.SetMethod(TPaymentMethodCodes::Silkera);
    card.SetMerchantID(QStringLiteral("FT-20417"));
    card.SetPassword(QStringLiteral("not shown"));
    card.SetAuthID(QStringLiteral("AU-77"));
    TScreenshots::Picture(card, folder, QStringLiteral("frame-credit-card-gateway") + suffix);
    TScreenshots::Picture(cheque, folder, QStringLiteral("frame-cheque") + suffix);
    TScreenshots::Picture(moneyOrder, folder, QStringLiteral("frame-money-order") + suffix);
    TScreenshots::Picture(cashOnDelivery, folder, QStringLiteral("frame-cash-on-delivery") + suffix);
    TScreenshots::Picture(account, folder, QStringLiteral("frame-account") + suffix);
}

void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    // Each dialog below is built, filled with sample text and pictured without being run.
    TfrmSendToServer prompt(owner);
    TScreenshots::Picture(prompt, folder, QStringLiteral("send-to-server") + suffix);

    TfrmGetUsernamePassword login(owner);
    login.edtUserName->setText(QStringLiteral("fernfrond"));
    login.edtPassword->setText(QStringLiteral("petals"));
    TScreenshots::Picture(login, folder, QStringLiteral("server-login") + suffix);

    TfrmGetUsernamePassword newAccount(owner);
    newAccount.AskForNewAccount();
    newAccount.edtUserName->setText(QStringLiteral("fernfrond"));
    newAccount.edtPassword->setText(QStringLiteral("petals66"));
    newAccount.edtPassword2->setText(QStringLiteral("petals66"));
    TScreenshots::Picture(newAccount, folder, QStringLiteral("server-new-account") + suffix);

    TfrmShowUpload progress(owner);
    // A sample mid-send state: step 3 of 6.
    progress.pbProgress->setRange(0, 6);
    progress.pbProgress->setValue(3);
    progress.lblStep->setText(LangStr(1267).arg(3).arg(6).arg(LangStr(1260)));
    TScreenshots::Picture(progress, folder, QStringLiteral("server-progress") + suffix);

    TfrmServerMsg message(owner);
    message.WebBrowser1->ShowReply(QStringLiteral(
        "<html><head><title>Secure Server</title><script>alert('never run')</script></head>"
        "<body><h1>Login failed</h1><p>The merchant ID, user name or password is not correct.</p>"
        "<img src=\"https://tracker.example/pixel.gif\"></body></html>"));
    TScreenshots::Picture(message, folder, QStringLiteral("server-message") + suffix);

    // Called last; both functions return early without an open website, by which point the dialogs
    // above are already pictured.
    GrabMerchantSettings(owner, folder, suffix);
    GrabFrames(folder, suffix);
}

} // namespace

void TServerWindows::RegisterServerWindows()
{
    // Each registered command receives the owner window and a page number.
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::SendToServer),
                                          [](QWidget* owner, int page) {
                                              // Page 2 sends the catalogue, page 1 asks first, and
                                              // page 0 or any other page sends at once. For
                                              // example, page 1 runs OfferSendToServer(owner,
                                              // true).
                                              if (page == 2)
                                                  SendPublishedCatalogue(owner);
                                              else
                                                  OfferSendToServer(owner, page == 1);
                                          });
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::MerchantSettings), &TfrmMerchantSettings::Execute);
    TScreenshots::Register(QStringLiteral("server"), &GrabWindows);
}

TSendOutcome TServerWindows::SendSettingsToServer(QWidget* owner, const TSendSettingsRequest& request)
{
    // TWindowSend lives only for this call; its destructor closes the progress dialog and brings
    // the owner forward once the send returns.
    TWindowSend send(owner);
    return send.Sender().SendSettingsToServer(request);
}

void TServerWindows::OfferSendToServer(QWidget* owner, bool ask)
{
    if (ask) {
        TfrmSendToServer prompt(owner);
        // Any result other than Accepted, closing the prompt included, skips the send.
        if (prompt.exec() != QDialog::Accepted)
            return;
    }
    TSendSettingsRequest request;
    // Only the stored merchant ID is filled in, and the other request fields keep their defaults.
    request.merchantId = TApp::Instance().Merchant()->ID();
    // The outcome is not used here.
    SendSettingsToServer(owner, request);
}

TSendOutcome TServerWindows::SubmitSiteToSearchSites(QWidget* owner)
{
    // Same one-call lifetime as in SendSettingsToServer.
    TWindowSend send(owner);
    return send.Sender().SubmitSiteToSearchSites();
}

void TServerWindows::SendPublishedCatalogue(QWidget* owner)
{
    TApp& app = TApp::Instance();
    // Without an account there is no checkout to price yet: registering
    // sends the catalogue with the rest of the settings.
    if (!app.IsOpen() || app.Merchant()->ID() == 0 || TServerConnection::FromSettings(app.Settings()).host.isEmpty())
        return;
    TSendOutcome outcome;
    {
        TWindowSend send(owner);
        outcome = send.Sender().SendCatalogue();
    }
    if (outcome != TSendOutcome::Sent)
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5308));
}

bool TServerWindows::RememberPassword(QWidget* owner, quint32 shownMerchantId)
{
    // The sender receives the ID the window shows, not the stored one.
    TWindowSend send(owner);
    return send.Sender().RememberPassword(shownMerchantId);
}
