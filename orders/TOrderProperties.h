#pragma once

#include "TCollection.h"
#include "TOrderProperty.h"

// The payment details of one order.
class TOrderProperties : public TCollectionOf<TOrderProperty>
{
public:
    // The table is narrowed to the rows of that order before it is read.
    TOrderProperties(std::shared_ptr<TDataSet> table, quint32 orderNumber);

    quint32 OrderNumber() const { return m_orderNumber; }
    // A new property of the order, in insert state; the caller sets it and saves.
    TRef<TOrderProperty> Add();
    // Deletes every property of the order.
    void Clear() { DeleteAll(); }

private:
    quint32 m_orderNumber;
};
