/*
 * Passes the four customer record classes to TRecordClasses::Register, one RecordClassOf
 * descriptor each, in a fixed order.
 */
#include "TCustomerRecordClasses.h"

#include "TCustomer.h"
#include "TCustomerGroup.h"
#include "TEmailTemplate.h"
#include "TWorkFlow.h"

void RegisterCustomerRecordClasses()
{
    TRecordClasses::Register(RecordClassOf<TCustomer>());
    TRecordClasses::Register(RecordClassOf<TCustomerGroup>());
    TRecordClasses::Register(RecordClassOf<TEmailTemplate>());
    TRecordClasses::Register(RecordClassOf<TWorkFlow>());
}
