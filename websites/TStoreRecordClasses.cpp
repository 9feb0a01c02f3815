#include "TStoreRecordClasses.h"

#include "TCatalogueRecordClasses.h"
#include "TCommerceRecordClasses.h"
#include "TCustomerRecordClasses.h"

void RegisterStoreRecordClasses()
{
    RegisterCatalogueRecordClasses();
    RegisterCommerceRecordClasses();
    RegisterCustomerRecordClasses();
}
