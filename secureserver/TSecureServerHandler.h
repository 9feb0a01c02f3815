#pragma once

#include "TPasswordHash.h"
#include "TServerReply.h"
#include "TServerRequest.h"
#include "TServerStore.h"

#include <functional>

// The secure server from request to reply, whichever front read the request:
// the account, settings and order pages the desktop posts to under
// "/Rav2Uvidaz/", and the checkout. It keeps no state of
// its own; everything lives in the store, so any number of fronts and
// threads may share one handler.
class TSecureServerHandler
{
public:
    struct Options
    {
        // Whether RegisterClient opens an account for any desktop. Closed on a
        // merchant's server (accounts come from `quorvis-server account add`);
        // open for `quorvis-server --try` and the tests' double.
        bool openRegistration = false;
        TPasswordHash::Cost passwordCost = TPasswordHash::Cost::Interactive;
        // Where receipts, notifications and password resets are queued for
        // quorvis-mailer, and the address they come from. Without a mail
        // root the mails wait in the store's outbox.
        QString mailRoot;
        QString sender;
        // The server's address as a merchant's browser reaches it
        // ("https://secure.example.com"), for the links of reset mails; the
        // request's own Host header is never used, since anyone can set it.
        QString publicAddress;
        TReceiptLimits receiptLimits;
        // Where the server tells what it did not do (a held receipt, a mail
        // that could not be queued). Never given a password. Standard error
        // when none is set.
        std::function<void(const QString& line)> log;
    };

    TSecureServerHandler(TServerStore& store, Options options);

    // The most body bytes the route takes; each route reads its body under
    // its own limit (a workflow with long messages, a cart of many lines),
    // instead of one blanket limit for every form.
    static qint64 BodyLimit(const QByteArray& path);

    // Never raises: a failure of the store is answered with a refusal page.
    TServerReply Handle(const TServerRequest& request);

    TServerStore& Store() { return m_store; }
    const Options& Settings() const { return m_options; }
    // For a server that learns its address only once it listens (--try).
    void SetPublicAddress(const QString& address) { m_options.publicAddress = address; }

    // Writes the outbox into the mail queue (at start-up, for mails a crash
    // left behind; after each order and reset request).
    int WriteOutbox();
    static int WriteOutbox(TServerStore& store, const Options& options);
    static void Log(const Options& options, const QString& line);

private:
    TServerReply Answer(const TServerRequest& request, const TFormFields& fields);
    TServerReply Registration(const TFormFields& fields);
    TServerReply RememberPassword(const TFormFields& fields);
    TServerReply ResetPasswordPage(const TServerRequest& request, const TFormFields& fields);
    TServerReply Update(const QString& page, const TFormFields& fields);
    TServerReply OrderPage(const QString& page, const TFormFields& fields);
    // The merchant ID when the account exists and the credentials are its own.
    std::optional<quint32> LoggedIn(const TFormFields& fields, const QString& idField, const QString& userField,
                                    const QString& passwordField);

    TServerStore& m_store;
    Options m_options;
};
