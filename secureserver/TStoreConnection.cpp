/*
 * Holds the out-of-line destructors of the two store interfaces and the binding of a TStoreValue
 * according to its kind.
 */
#include "TStoreConnection.h"

TStoreStatement::~TStoreStatement() = default;

TStoreConnection::~TStoreConnection() = default;

TStoreStatement& TStoreStatement::Bind(int index, const TStoreValue& value)
{
    switch (value.kind) {
    case TStoreValue::Kind::Integer:
        return Bind(index, value.integer);
    case TStoreValue::Kind::Text:
        return BindText(index, value.bytes);
    case TStoreValue::Kind::Blob:
        return BindBlob(index, value.bytes);
    // Null, like any value outside the listed kinds, falls through to BindNull.
    case TStoreValue::Kind::Null:
        break;
    }
    return BindNull(index);
}
