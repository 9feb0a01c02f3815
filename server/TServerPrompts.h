#pragma once

#include "TServerRequests.h"

#include <QString>

#include <optional>

// What a send to the secure server asks of the merchant and shows to them.
// The windows answer with their dialogs, quorvis-cli from its environment and
// standard output, tests from a script.
class TServerPrompts
{
public:
    virtual ~TServerPrompts() = default;
    // The user name and password of the account; nothing when cancelled.
    virtual std::optional<TServerCredentials> Login() = 0;
    // The user name and password that a new account is to have; nothing when cancelled.
    virtual std::optional<TServerCredentials> NewAccount() = 0;
    // A reply that did not accept a request: the server's page, or the
    // program's own words for a failed connection.
    virtual void ShowServerMessage(const QString& reply) = 0;
    // Every reply, as it arrives (quorvis-cli prints them).
    virtual void ReplyReceived(const QString& step, const QString& reply) {}
};
