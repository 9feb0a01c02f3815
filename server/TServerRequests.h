#pragma once

#include "TServerValues.h"

#include <QByteArray>
#include <QString>

#include <optional>

class TApp;
class TServerTransport;
struct TFormPost;

struct TServerCredentials
{
    QString userName;
    QString password;
};

// The card that pays for the merchant's account (registration and the
// payment details request).
struct TCardDetails
{
    QString nameOnCard;
    QString cardNumber;
    int expiryMonth = 0; // 1 to 12; 0 when none was chosen
    QString expiryYear;
};

// The requests of the secure server. Each builds its form post from the
// store's settings, sends it, and returns the reply text: the server's page,
// language string 1273 when another request is still running, or language
// string 1274 with the reason when the connection failed. Only one request
// runs at a time in the whole program.
class TServerRequests
{
public:
    static constexpr const char* Version = "aotAdz278";

    TServerRequests(TApp& app, TServerTransport& transport, const QString& host, TServerValues values = TServerValues());

    // Registers a new account with the new credentials and the card. A reply
    // with a "MerchantID=" line gives the account's number, which is stored
    // in the merchant record at once; a line whose number is not a decimal
    // account number, or an accepted registration without one, raises
    // EQuorvisError and stores nothing.
    QString RequestRegisterClient(const TServerCredentials& newCredentials, const TCardDetails& card);
    // Sends the business details under merchantId (possibly typed in and not
    // stored yet). When the server confirms that very number, it becomes the
    // stored one. Empty new credentials keep the login ones.
    QString RequestUpdateSettings(quint32 merchantId, const TServerCredentials& login, const TServerCredentials& newCredentials);
    QString RequestUpdatePaymentDetails(const TServerCredentials& login, const TCardDetails& card);
    QString RequestUpdateFreight(const TServerCredentials& login);
    QString RequestUpdatePromotions(const TServerCredentials& login);
    QString RequestUpdateWorkflow(const TServerCredentials& login);
    // Only the active payment methods; the collection's filter is off again afterwards.
    QString RequestUpdateShoppingCart(const TServerCredentials& login);
    QString RequestUpdateTax(const TServerCredentials& login);
    // The products on sale with their prices, tax rates and weights, from
    // which the server prices the shop's carts. Sent in UTF-8 whatever the
    // shop's language, so that no product name can hold it up.
    QString RequestUpdateCatalogue(const TServerCredentials& login);
    // Under the stored merchant ID, or under the one the settings window
    // shows (possibly typed in and not stored yet).
    QString RequestRememberPassword();
    QString RequestRememberPassword(quint32 merchantId);
    QString RequestSubmitToSearchSites(const TServerCredentials& login);

    const QString& LastReply() const { return m_reply; }

    // While on, every request is built and encoded but not sent, and reads
    // as accepted: a run of requests can so be checked whole before the
    // first of them leaves the program.
    void SetEncodeOnly(bool on) { m_encodeOnly = on; }

    // Whether the reply accepts the request: a line of its own that reads "Result=OK".
    static bool ReplyAccepted(const QString& reply);
    // A post of another subsystem's page (the order download) under the
    // same one-request-at-a-time mark, so that AbortRequest stops it too:
    // the reply body, or nothing (and nothing sent) while another request
    // runs. A failed connection raises EServerTransportError.
    static std::optional<QByteArray> PostAlone(TServerTransport& transport, const TFormPost& post);
    // A reply body as text: UTF-8 when the server declared it, otherwise in
    // the code page the post was sent in.
    static QString ReplyText(const QByteArray& body, const QByteArray& charset, int codePage);
    // Stops the request that is running, if any; its reply is then empty.
    static void AbortRequest();
    static bool RequestInProgress();

private:
    TFormPost NewPost(const QString& page, qint64 merchantId, const TServerCredentials& credentials) const;
    QString Send(const TFormPost& post);
    void AddCard(TFormPost& post, const TCardDetails& card) const;
    void AdoptRegisteredID(const QString& reply);

    TApp& m_app;
    TServerTransport& m_transport;
    QString m_host;
    TServerValues m_values;
    QString m_reply;
    bool m_encodeOnly = false;
};
