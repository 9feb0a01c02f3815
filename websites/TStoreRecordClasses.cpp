/*
 * Registers the record classes of the catalogue, commerce, order, publishing and customer areas,
 * in that order, through a single call.
 */
#include "TStoreRecordClasses.h"

#include "TCatalogueRecordClasses.h"
#include "TCommerceRecordClasses.h"
#include "TOrderRecordClasses.h"
#include "TPublishingRecordClasses.h"
#include "TCustomerRecordClasses.h"

void RegisterStoreRecordClasses()
{
    RegisterCatalogueRecordClasses();
    RegisterCommerceRecordClasses();
    RegisterOrderRecordClasses();
    RegisterPublishingRecordClasses();
    RegisterCustomerRecordClasses();
}
