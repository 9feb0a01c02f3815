#include "TCheckoutWindows.h"

#include "TCommandRegistry.h"
#include "TfrmModifyCheckout.h"

void TCheckoutWindows::RegisterCheckoutWindows()
{
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::ModifyCheckout), [](QWidget* owner, int page) {
        TfrmModifyCheckout window(owner);
        window.ShowPage(page);
        window.exec();
    });
}
