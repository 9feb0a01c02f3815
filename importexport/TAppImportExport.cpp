// The application object's shared import and export template collections.

#include "TApp.h"
#include "TImportTemplates.h"

TRef<TImportTemplates> TApp::ImportTemplates()
{
    return CachedCollection<TImportTemplates>(QStringLiteral("ImportTemplates"), QStringLiteral("ImportTemplate"));
}
