#include "TStoreRecordClasses.h"

#include "TCatalogueRecordClasses.h"
#include "TCommerceRecordClasses.h"
#include "TOrderRecordClasses.h"

void RegisterStoreRecordClasses()
{
    RegisterCatalogueRecordClasses();
    RegisterCommerceRecordClasses();
    RegisterOrderRecordClasses();
}
