/*
 * Hands the order, order line and order property record classes to TRecordClasses::Register, one
 * after another.
 */
#include "TOrderRecordClasses.h"

#include "TOrder.h"
#include "TOrderProduct.h"
#include "TOrderProperty.h"

void RegisterOrderRecordClasses()
{
    TRecordClasses::Register(RecordClassOf<TOrder>());
    TRecordClasses::Register(RecordClassOf<TOrderProduct>());
    TRecordClasses::Register(RecordClassOf<TOrderProperty>());
}
