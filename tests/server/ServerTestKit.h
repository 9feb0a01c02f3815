#pragma once

// What the tests of the secure-server requests share: prompts answered from
// a script, and a progress that records its steps and can cancel at one.

#include "TProgress.h"
#include "TServerPrompts.h"
#include "TServerRequests.h"

#include <QStringList>

#include <functional>
#include <optional>

class TScriptedPrompts : public TServerPrompts
{
public:
    std::optional<TServerCredentials> Login() override
    {
        ++logins;
        return login;
    }
    std::optional<TServerCredentials> NewAccount() override
    {
        ++newAccounts;
        return newAccount;
    }
    void ShowServerMessage(const QString& reply) override { shown.append(reply); }
    void ReplyReceived(const QString& step, const QString& reply) override { replies.append(reply); }

    std::optional<TServerCredentials> login = TServerCredentials{QStringLiteral("fern"), QStringLiteral("fronds&petals")};
    std::optional<TServerCredentials> newAccount;
    int logins = 0;
    int newAccounts = 0;
    QStringList shown;
    QStringList replies;
};

class TRecordingProgress : public TProgress
{
public:
    void Start(const QString& caption, int maximum, bool) override
    {
        started = true;
        this->maximum = maximum;
        cancelled = false;
    }
    void SetPosition(int value) override { position = value; }
    void SetText(const QString& text) override
    {
        texts.append(text);
        if (onText)
            onText(int(texts.size()));
    }
    bool Cancelled() const override { return cancelled; }
    void Finish() override { finished = true; }

    // Presses Cancel: the running request is aborted, as the progress dialog's button does.
    void Cancel()
    {
        cancelled = true;
        TServerRequests::AbortRequest();
    }

    bool started = false;
    bool finished = false;
    bool cancelled = false;
    int maximum = 0;
    int position = 0;
    QStringList texts;
    std::function<void(int step)> onText;
};
