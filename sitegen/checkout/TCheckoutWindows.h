#pragma once

namespace TCheckoutWindows {
// Registers the checkout window under WindowNames::ModifyCheckout (pages 0
// cart, 1 payment, 2 checkout, 3 order completion, 4 freight).
void RegisterCheckoutWindows();
} // namespace TCheckoutWindows
