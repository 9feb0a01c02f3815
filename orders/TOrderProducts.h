#pragma once

#include "TCollection.h"
#include "TOrderProduct.h"

// The lines of one order.
class TOrderProducts : public TCollectionOf<TOrderProduct>
{
public:
    // The table is narrowed to the lines of that order before it is read.
    TOrderProducts(std::shared_ptr<TDataSet> table, quint32 orderNumber);

    quint32 OrderNumber() const { return m_orderNumber; }
    // A new line of the order, in insert state; the caller sets it and saves.
    TRef<TOrderProduct> Add();
    // Deletes every line of the order.
    void Clear() { DeleteAll(); }

private:
    quint32 m_orderNumber;
};
