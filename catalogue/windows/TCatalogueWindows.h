#pragma once

// The catalogue's windows as the program opens them.
namespace TCatalogueWindows {

// Registers the catalogue window under WindowNames::Categories (0 products,
// 1 promotions, 2 freight) and its pictures and those of its dialogs.
void RegisterCatalogueWindows();

} // namespace TCatalogueWindows
