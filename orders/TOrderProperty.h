#pragma once

#include "TRecordDeclaration.h"

// One named payment detail of an order (a row of "OrderProperties"), for
// example the key "Card Type" with its value.
class TOrderProperty : public TRecord<TOrderProperty>
{
public:
    using TRecord::TRecord;

    QString Key() const { return Read(Cols().Key); }
    void SetKey(const QString& value) { Write(Cols().Key, value); }
    QString Value() const { return Read(Cols().Value); }
    void SetValue(const QString& value) { Write(Cols().Value, value); }

    // Set once, by the order's property collection when it adds the property.
    void SetOrderNumber(quint32 number) { Write(Cols().OrderID, qint64(number)); }

    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TOrderProperty", "OrderProperties") {}
        TColumn<qint64> OrderID{this, "OrderID", "intOrderId", P::Integer, Unpublished};
        TColumn<QString> Key{this, "Key", "vchKey", P::String};
        TColumn<QString> Value{this, "Value", "vchValue", P::String};
    };
    static const Columns& Cols();
};
