#include "TStoreRecordClasses.h"

#include "TCatalogueRecordClasses.h"
#include "TCommerceRecordClasses.h"
#include "TOrderRecordClasses.h"
#include "TPublishingRecordClasses.h"

void RegisterStoreRecordClasses()
{
    RegisterCatalogueRecordClasses();
    RegisterCommerceRecordClasses();
    RegisterOrderRecordClasses();
    RegisterPublishingRecordClasses();
}
