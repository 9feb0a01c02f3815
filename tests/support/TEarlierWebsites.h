#pragma once

#include <QString>

// Small websites of each earlier release, written at test time into a folder
// by TEarlierFileWriter (and, for the vyoTolvane edition, its "wwwDB" tables
// by TParadoxFixture, encrypted, with memos). Each function returns the path
// of the website's source file, the one the merchant picks.
namespace TEarlierWebsites {

// Release 2.01 or 2.03: "shop.qvs" (the catalogue), "shop.IPD", "shop.DAT"
// with two products.
QString Catalogue(const QString& folder, bool release203);
// Release 2.04: "shop.qvs" with a products file of mark 29523.
QString Release204(const QString& folder);
// Release 3.02: the source "shop.qvs" is a catalogue of no known mark; its
// component file is "SHOP.VYO" (in other letter case on purpose), with a
// products file of mark 29524.
QString Release302(const QString& folder);
// The vyoTolvane edition: "shop.vto" and the folder "WWWdb" (letter case on
// purpose) with every table the import reads.
QString VyoTolvane(const QString& folder);
// The tables of "wwwDB" alone, into `wwwDbFolder`.
void VyoTolvaneTables(const QString& wwwDbFolder);

} // namespace TEarlierWebsites
