#include "TStoreRecordClasses.h"

#include "TCatalogueRecordClasses.h"
#include "TCommerceRecordClasses.h"
#include "TPublishingRecordClasses.h"

void RegisterStoreRecordClasses()
{
    RegisterCatalogueRecordClasses();
    RegisterCommerceRecordClasses();
    RegisterPublishingRecordClasses();
}
