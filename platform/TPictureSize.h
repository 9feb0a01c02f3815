#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// The size a picture shows at, read from its header alone (a JPEG's frame
// header, a PNG's IHDR, a GIF's screen, a BMP's info header), so that a page
// can give every picture its width and height without decoding it. A JPEG
// whose EXIF orientation turns it on its side shows with width and height
// exchanged, as browsers show it. An invalid size when the file cannot be
// read or is no picture.
class TPictureSize
{
public:
    static QSize Of(const QString& fileName);
    static QSize OfBytes(const QByteArray& bytes);
};
