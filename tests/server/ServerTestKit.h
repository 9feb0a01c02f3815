#pragma once

// What the tests of the secure-server requests share: prompts answered from
// a script, and a progress that records its steps and can cancel at one.

#include "TProgress.h"
#include "TRecordingProgress.h"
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

