// The application object's shared import and export template collections.

#include "TApp.h"
#include "TExportTemplates.h"
#include "TImportTemplates.h"

TRef<TImportTemplates> TApp::ImportTemplates()
{
    return CachedCollection<TImportTemplates>(QStringLiteral("ImportTemplates"), QStringLiteral("ImportTemplate"));
}

TRef<TExportTemplates> TApp::ExportTemplates()
{
    return CachedCollection<TExportTemplates>(QStringLiteral("ExportTemplates"), QStringLiteral("ExportTemplate"));
}
