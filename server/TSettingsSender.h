#pragma once

#include "TServerRequests.h"

#include <functional>

class TApp;
class TMessenger;
class TProgress;
class TServerPrompts;

// What SendSettingsToServer is handed: the merchant ID to send under (the
// settings window's, possibly typed in and not stored yet; 0 registers a new
// account) and the account fields of the settings window (empty from every
// other caller).
struct TSendSettingsRequest
{
    quint32 merchantId = 0;
    TServerCredentials newCredentials;
    TCardDetails card;
};

enum class TSendOutcome { Sent, Failed, Cancelled, Stopped };

// The sends that push the merchant's settings to the secure server, step by
// step with their progress: account, payment details, freight, promotion,
// workflow, payment methods, tax and the catalogue on sale; the catalogue
// alone after a publish; the search-site submission; the password reminder.
// Every request of a run is encoded before the first is sent; then strictly
// one step after the other, the first refused step or Cancel ends the run,
// and steps already done stay done.
class TSettingsSender
{
public:
    TSettingsSender(TApp& app, TServerRequests& requests, TServerPrompts& prompts, TProgress& progress, TMessenger& messenger);

    // Sent: every step accepted, the merchant record marked as up to date.
    // Failed: a step was refused (its reply shown). Cancelled: the merchant
    // pressed Cancel. Stopped: the login was cancelled or no account
    // credentials were given, and nothing was sent.
    TSendOutcome SendSettingsToServer(const TSendSettingsRequest& request);
    TSendOutcome SubmitSiteToSearchSites();
    // The products on sale, after the site was published, so that the
    // checkout sells at the prices the pages show.
    TSendOutcome SendCatalogue();
    // shownMerchantId: the number the settings window shows; the reminder is
    // asked for that account.
    bool RememberPassword(quint32 shownMerchantId);

    // True when the reply accepts the request; otherwise the reply is shown
    // to the merchant, unless the merchant cancelled and nothing came back.
    bool CheckServerReply(const QString& reply);

    // The steps a send of these arguments takes.
    static int StepCount(const TSendSettingsRequest& request);

private:
    using TStepRunner = std::function<void(int text, const std::function<QString()>& send)>;

    // Hands every step of the run to runStep, in order.
    void SettingsSteps(const TSendSettingsRequest& request, const TServerCredentials& login,
                       const TServerCredentials& newCredentials, const TStepRunner& runStep);
    // False, the reason shown, when a request of the run cannot be encoded.
    bool EncodesWhole(const TSendSettingsRequest& request, const TServerCredentials& login,
                      const TServerCredentials& newCredentials);
    TSendOutcome SendOneStep(int text, const std::function<QString(const TServerCredentials&)>& send);
    void ShowStep(int step, int steps, const QString& text);
    void MarkServerUpdated();

    TApp& m_app;
    TServerRequests& m_requests;
    TServerPrompts& m_prompts;
    TProgress& m_progress;
    TMessenger& m_messenger;
};
