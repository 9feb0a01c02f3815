#pragma once

#include <QByteArray>
#include <QString>

// Which earlier release made a website, told from its source file alone: the
// version codes the import works by, and how each is recognised.
namespace TEarlierRelease {

enum Code {
    Release201 = 0,
    Release203 = 1,
    Release204 = 2,
    Release302 = 3,
    VyoTolvane = 4,
    Unknown = 5,
};

// The release of the website whose source file is `sourcePath`. The source is
// tried as a component file whose root is a vyoTolvane, a 3.02 (read from the
// ".vyo" file of the same name) and a 2.04 root, in that order; the first
// root read without fault wins (faults in the sections after the root do not
// count). Failing all three, the catalogue mark after the signature tells
// 2.01 from 2.03. Anything else, a missing or unreadable file included, is
// Unknown. Nothing is shown to the merchant and nothing written.
Code Detect(const QString& sourcePath);
// The same from the bytes of the source and of the ".vyo" file beside it
// (nothing when there is none), strings in the code page given.
Code Detect(const QByteArray& source, const QByteArray* vyo, int codePage);

// "2.01", "2.03", "2.04", "3.02", "vyoTolvane" or "unknown".
QString Name(Code code);

// The root class whose object the release's source fills ("TQuorvis_201", ...);
// empty for Unknown.
QString RootClass(Code code);

} // namespace TEarlierRelease
