#include "TImportExportWindows.h"

#include "TAccountOptions.h"
#include "TCommandRegistry.h"
#include "TfrmImport.h"

void TImportExportWindows::RegisterImportExportWindows()
{
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::Import),
                                          TCommandRegistry::RequestOpener(&TfrmImport::Execute));
    // The accounts frame refills its list only after an import that ran.
    TAccountOptions::SetImportWindow([](QWidget* owner) {
        TOpenRequest request;
        request.page = 0;
        request.kind = 4;
        return TCommandRegistry::Instance().Open(QString::fromLatin1(WindowNames::Import), owner, request)
               && request.accepted;
    });
}
