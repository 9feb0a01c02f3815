#pragma once

#include "TCheckout.h"
#include "TSecureServerHandler.h"
#include "TServerReply.h"
#include "TServerRequest.h"

class TServerStore;

// The shop's checkout on the secure server, the pages under
// "/Vadurizavozud/": the cart page posts to GetOrderInfoFwd.asp, which keeps
// the cart at the prices of the catalogue the desktop last published and
// sends the shopper to the checkout page; the checkout page posts to
// PlaceOrder.asp, which places the order once, however often it is posted,
// and sends the shopper to the completion page with the merchant's workflow
// messages and links. The workflow's receipts and notifications are stored
// with the order and then queued for the mail service.
class TCheckoutPages
{
public:
    TCheckoutPages(TServerStore& store, const TSecureServerHandler::Options& options) : m_store(store), m_options(options) {}

    TServerReply Cart(const TFormFields& fields);
    TServerReply CheckoutPage(const QString& key);
    // `client` is the shopper's address, for the limits on receipts.
    TServerReply PlaceOrder(const TFormFields& fields, const QString& client);
    TServerReply CompletionPage(const QString& key);

private:
    struct TCart
    {
        quint32 merchantId = 0;
        QList<TCheckout::TLine> lines;
    };
    std::optional<TCart> LoadCart(const QString& key);
    TFormFields Settings(quint32 merchantId, const QString& kind);
    QList<TCheckout::TGeography> AcceptedGeographies(quint32 merchantId);
    void Log(const QString& line) const;

    TServerStore& m_store;
    const TSecureServerHandler::Options& m_options;
};
