#pragma once

#include "TCollection.h"
#include "TOrder.h"

#include <QDate>

// The groups the orders window sorts orders into.
enum class TOrderGroup { All, Today, Incomplete, Completed };

// Orders: the application object's shared collection over "CustomerOrders",
// or a collection of the download's own.
class TOrders : public TCollectionOf<TOrder>
{
public:
    using TCollectionOf::TCollectionOf;

    // A new order in insert state with Status 0. No number is made here: it
    // comes from the secure server, and the caller sets it.
    TRef<TOrder> Add();
    // The order with that number; no order when there is none (ItemByID
    // raises 1278 instead).
    TRef<TOrder> FindByNumber(quint32 number);

    // Shows only the orders of the group. Today's orders are those placed
    // on `today` or later, compared as dates.
    void ShowGroup(TOrderGroup group, QDate today = QDate::currentDate());

protected:
    QString IdColumn() const override { return QStringLiteral("OrderNumber"); }
    bool IdIsText() const override { return true; }
};
