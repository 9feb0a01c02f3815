#pragma once

// Registers the publishing record classes (TFTPSite, TUploadFile) with
// TRecordClasses, for the import and export templates.
void RegisterPublishingRecordClasses();
