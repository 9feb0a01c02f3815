#pragma once

// The import and export subsystem as the windows run it.
namespace TImportExportWindows {

// Registers the import and export window under WindowNames::Import, the
// import of earlier websites under WindowNames::ImportHaldenWebsites, the
// accounts frame's import and the windows' pictures.
void RegisterImportExportWindows();

} // namespace TImportExportWindows
