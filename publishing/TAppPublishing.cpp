// The application object's accessors for the FTP sites and the upload records.

#include "TApp.h"

#include "TFTPSites.h"
#include "TUploadFiles.h"

TRef<TFTPSites> TApp::FTPSites()
{
    return CachedCollection<TFTPSites>(QStringLiteral("FTPSites"), QStringLiteral("FTPSites"));
}

TRef<TUploadFiles> TApp::UploadFiles()
{
    return CachedCollection<TUploadFiles>(QStringLiteral("UploadFiles"), QStringLiteral("UploadFile"));
}
