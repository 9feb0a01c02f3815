#pragma once

#include "TPasswordHash.h"
#include "TServerReply.h"
#include "TServerRequest.h"

class TServerStore;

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
    };

    TSecureServerHandler(TServerStore& store, Options options);

    // The most body bytes the route takes; each route reads its body under
    // its own limit (a workflow with long messages, a cart of many lines),
    // instead of one blanket limit for every form.
    static qint64 BodyLimit(const QByteArray& path);

    // Never raises: a failure of the store is answered with a refusal page.
    TServerReply Handle(const TServerRequest& request);

    TServerStore& Store() { return m_store; }

private:
    TServerReply Answer(const TServerRequest& request, const TFormFields& fields);
    TServerReply Registration(const TFormFields& fields);
    TServerReply Update(const QString& page, const TFormFields& fields);
    TServerReply OrderPage(const QString& page, const TFormFields& fields);
    // The merchant ID when the account exists and the credentials are its own.
    std::optional<quint32> LoggedIn(const TFormFields& fields, const QString& idField, const QString& userField,
                                    const QString& passwordField);

    TServerStore& m_store;
    Options m_options;
};
