#pragma once

#include "TCheckout.h"
#include "TServerReply.h"
#include "TServerRequest.h"

class TServerStore;

// The shop's checkout on the secure server, the pages under
// "/Vadurizavozud/": the cart page posts to GetOrderInfoFwd.asp, which keeps
// the cart at the prices of the catalogue the desktop last published and
// sends the shopper to the checkout page; the checkout page posts to
// PlaceOrder.asp, which places the order once, however often it is posted,
// and sends the shopper to the completion page with the merchant's workflow
// messages and links.
class TCheckoutPages
{
public:
    explicit TCheckoutPages(TServerStore& store) : m_store(store) {}

    TServerReply Cart(const TFormFields& fields);
    TServerReply CheckoutPage(const QString& key);
    TServerReply PlaceOrder(const TFormFields& fields);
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

    TServerStore& m_store;
};
