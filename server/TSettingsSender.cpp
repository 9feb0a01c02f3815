#include "TSettingsSender.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TMerchantSettingsChecks.h"
#include "TMessenger.h"
#include "TProgress.h"
#include "TServerPrompts.h"

#include <functional>

namespace {

// The progress dialog is closed however the run ends.
class TProgressRun
{
public:
    TProgressRun(TProgress& progress, int steps) : m_progress(progress) { m_progress.Start(LangStr(296), steps, true); }
    ~TProgressRun() { m_progress.Finish(); }
    TProgressRun(const TProgressRun&) = delete;
    TProgressRun& operator=(const TProgressRun&) = delete;

private:
    TProgress& m_progress;
};

} // namespace

TSettingsSender::TSettingsSender(TApp& app, TServerRequests& requests, TServerPrompts& prompts, TProgress& progress,
                                 TMessenger& messenger)
    : m_app(app)
    , m_requests(requests)
    , m_prompts(prompts)
    , m_progress(progress)
    , m_messenger(messenger)
{
}

int TSettingsSender::StepCount(const TSendSettingsRequest& request)
{
    return request.card.nameOnCard.isEmpty() ? 7 : 8;
}

bool TSettingsSender::CheckServerReply(const QString& reply)
{
    if (TServerRequests::ReplyAccepted(reply))
        return true;
    if (!(m_progress.Cancelled() && reply.isEmpty()))
        m_prompts.ShowServerMessage(reply);
    return false;
}

void TSettingsSender::ShowStep(int step, int steps, const QString& text)
{
    m_progress.SetPosition(step);
    m_progress.SetText(LangStr(1267).arg(step).arg(steps).arg(text));
}

void TSettingsSender::MarkServerUpdated()
{
    TRef<TMerchant> merchant = m_app.Merchant();
    merchant->SetServerUpdated(true);
    merchant->Save();
}

void TSettingsSender::SettingsSteps(const TSendSettingsRequest& request, const TServerCredentials& login,
                                    const TServerCredentials& newCredentials, const TStepRunner& runStep)
{
    const bool registration = request.merchantId == 0;
    runStep(1257, [&] {
        return registration ? m_requests.RequestRegisterClient(newCredentials, request.card)
                            : m_requests.RequestUpdateSettings(request.merchantId, login, newCredentials);
    });
    // From here on the account's new credentials, where new ones were chosen.
    TServerCredentials current;
    current.userName = newCredentials.userName.isEmpty() ? login.userName : newCredentials.userName;
    current.password = newCredentials.password.isEmpty() ? login.password : newCredentials.password;
    if (!request.card.nameOnCard.isEmpty())
        runStep(1258, [&] { return m_requests.RequestUpdatePaymentDetails(current, request.card); });
    runStep(1259, [&] { return m_requests.RequestUpdateFreight(current); });
    runStep(1260, [&] { return m_requests.RequestUpdatePromotions(current); });
    runStep(1261, [&] { return m_requests.RequestUpdateWorkflow(current); });
    runStep(1262, [&] { return m_requests.RequestUpdateShoppingCart(current); });
    runStep(1263, [&] { return m_requests.RequestUpdateTax(current); });
    // Last, so that the checkout prices carts by the settings just sent.
    runStep(5307, [&] { return m_requests.RequestUpdateCatalogue(current); });
}

bool TSettingsSender::EncodesWhole(const TSendSettingsRequest& request, const TServerCredentials& login,
                                   const TServerCredentials& newCredentials)
{
    // Every request of the run is built and encoded before the first is
    // sent: a text the shop's code page cannot hold stops the run before the
    // server has taken any part of it.
    struct TEncodeOnly
    {
        TServerRequests& requests;
        explicit TEncodeOnly(TServerRequests& r) : requests(r) { requests.SetEncodeOnly(true); }
        ~TEncodeOnly() { requests.SetEncodeOnly(false); }
    } encodeOnly(m_requests);
    try {
        SettingsSteps(request, login, newCredentials, [](int, const std::function<QString()>& send) { send(); });
    } catch (const EQuorvisError& e) {
        m_messenger.Show(TMessenger::Kind::Error, e.Message());
        return false;
    }
    return true;
}

TSendOutcome TSettingsSender::SendSettingsToServer(const TSendSettingsRequest& request)
{
    const int steps = StepCount(request);
    const bool registration = request.merchantId == 0;
    TServerCredentials login;
    TServerCredentials newCredentials = request.newCredentials;
    if (registration) {
        // A new account is never made without a user name and a password:
        // the merchant could not log in to it afterwards.
        if (newCredentials.userName.isEmpty() || newCredentials.password.isEmpty()) {
            const std::optional<TServerCredentials> chosen = m_prompts.NewAccount();
            if (!chosen)
                return TSendOutcome::Stopped;
            newCredentials = *chosen;
        }
        if (newCredentials.userName.trimmed().isEmpty() || newCredentials.password.isEmpty()) {
            m_messenger.Show(TMessenger::Kind::Warning, LangStr(5305));
            return TSendOutcome::Stopped;
        }
        // The checks of the settings window, wherever the credentials came
        // from: an account with a mistyped or too short name is never made.
        const auto failure = TMerchantSettingsChecks::CheckNewCredentials(newCredentials.userName, newCredentials.password,
                                                                         newCredentials.password);
        if (failure) {
            m_messenger.Show(TMessenger::Kind::Warning, failure->text);
            return TSendOutcome::Stopped;
        }
    }
    TProgressRun run(m_progress, steps);
    if (!registration) {
        const std::optional<TServerCredentials> typed = m_prompts.Login();
        if (!typed)
            return TSendOutcome::Stopped;
        login = *typed;
    }
    if (!EncodesWhole(request, login, newCredentials))
        return TSendOutcome::Failed;

    int step = 0;
    bool failed = false;
    SettingsSteps(request, login, newCredentials, [&](int text, const std::function<QString()>& send) {
        if (failed || m_progress.Cancelled())
            return;
        ++step;
        ShowStep(step, steps, LangStr(text));
        const QString reply = send();
        m_prompts.ReplyReceived(LangStr(text), reply);
        if (!CheckServerReply(reply))
            failed = true;
    });

    if (m_progress.Cancelled())
        return TSendOutcome::Cancelled;
    if (failed)
        return TSendOutcome::Failed;
    if (!registration)
        m_messenger.Show(TMessenger::Kind::Information, LangStr(870));
    MarkServerUpdated();
    return TSendOutcome::Sent;
}

TSendOutcome TSettingsSender::SendOneStep(int text, const std::function<QString(const TServerCredentials&)>& send)
{
    TProgressRun run(m_progress, 1);
    const std::optional<TServerCredentials> login = m_prompts.Login();
    if (!login)
        return TSendOutcome::Stopped;
    ShowStep(1, 1, LangStr(text));
    const QString reply = send(*login);
    m_prompts.ReplyReceived(LangStr(text), reply);
    const bool accepted = CheckServerReply(reply);
    if (m_progress.Cancelled())
        return TSendOutcome::Cancelled;
    return accepted ? TSendOutcome::Sent : TSendOutcome::Failed;
}

TSendOutcome TSettingsSender::SendCatalogue()
{
    return SendOneStep(5307, [this](const TServerCredentials& login) { return m_requests.RequestUpdateCatalogue(login); });
}

TSendOutcome TSettingsSender::SubmitSiteToSearchSites()
{
    const TSendOutcome outcome =
        SendOneStep(1264, [this](const TServerCredentials& login) { return m_requests.RequestSubmitToSearchSites(login); });
    if (outcome != TSendOutcome::Sent)
        return outcome;
    // A submission sends no settings: marking the record up to date would
    // silence the offer to send the settings that are still unsent.
    m_messenger.Show(TMessenger::Kind::Information, LangStr(1256));
    return TSendOutcome::Sent;
}

bool TSettingsSender::RememberPassword(quint32 shownMerchantId)
{
    if (shownMerchantId == 0) {
        m_messenger.Show(TMessenger::Kind::Warning, LangStr(1266));
        return false;
    }
    // The account the merchant sees and confirmed, which may be a typed-in
    // number the server has not confirmed yet: the reminder is for that account.
    const QString reply = m_requests.RequestRememberPassword(shownMerchantId);
    m_prompts.ReplyReceived(QString(), reply);
    if (TServerRequests::ReplyAccepted(reply)) {
        m_messenger.Show(TMessenger::Kind::Information, LangStr(353));
        return true;
    }
    m_prompts.ShowServerMessage(reply);
    return false;
}
