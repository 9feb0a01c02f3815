/*
 * Registers the TFTPSite and TUploadFile record classes with TRecordClasses, one call each.
 */
#include "TPublishingRecordClasses.h"

#include "TFTPSite.h"
#include "TUploadFile.h"

void RegisterPublishingRecordClasses()
{
    TRecordClasses::Register(RecordClassOf<TFTPSite>());
    TRecordClasses::Register(RecordClassOf<TUploadFile>());
}
