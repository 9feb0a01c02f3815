/*
 * Reads a picture's display size from its header bytes without decoding pixels. Of reads the first
 * 16 KiB in one system call and passes them to OfBytes, falling back to reading the file through
 * QFile. Both paths end in SizeOf, which recognises JPEG, PNG, GIF and BMP by their signatures and
 * leaves other formats to QImageReader. JpegSize walks the segments up to the frame header,
 * consulting ExifOrientation on APP1 segments along the way.
 */
#include "TPictureSize.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <limits>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

quint32 Big(const uchar* p, int n)
{
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

quint32 Little(const uchar* p, int n)
{
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The orientation tag of an EXIF block ("Exif\0\0" and a TIFF header); 1
// (upright) when it has none or cannot be read.
int ExifOrientation(const QByteArray& exif)
{
    if (exif.size() < 14 || !exif.startsWith(QByteArray("Exif\0\0", 6)))
        return 1;
    const uchar* tiff = reinterpret_cast<const uchar*>(exif.constData()) + 6;
    const qsizetype size = exif.size() - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    // Offsets count from the TIFF header. Anything past the block reads as -1, which ends the walk
    // below.
    auto read = [&](qsizetype at, int n) -> qint64 {
        if (at < 0 || at + n > size)
            return -1;
        return little ? Little(tiff + at, n) : Big(tiff + at, n);
    };
    const qint64 ifd = read(4, 4);
    const qint64 entries = read(ifd, 2);
    // Entries are 12 bytes each, after a two-byte count. A two-byte value sits at the start of the
    // entry's value field, hence entry + 8.
    for (qint64 i = 0; ifd >= 0 && i < entries; ++i) {
        const qsizetype entry = ifd + 2 + i * 12;
        if (read(entry, 2) == 0x0112) {
            const qint64 orientation = read(entry + 8, 2);
            return orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
        }
        if (read(entry, 2) < 0)
            break;
    }
    return 1;
}

// Expects the device just past the FF D8 start marker. Each segment is FF, a kind byte and, for
// most kinds, a big-endian length that counts its own two bytes.
QSize JpegSize(QIODevice& file)
{
    int orientation = 1;
    uchar marker[4];
    while (file.read(reinterpret_cast<char*>(marker), 2) == 2) {
        if (marker[0] != 0xFF)
            return QSize();
        // Fill bytes before a marker.
        while (marker[1] == 0xFF)
            if (!file.getChar(reinterpret_cast<char*>(marker + 1)))
                return QSize();
        const uchar kind = marker[1];
        // TEM and RST0 to RST7 stand alone, with no length after them.
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7))
            continue;
        if (kind == 0xD9 || kind == 0xDA)
            return QSize(); // image data before any frame header
        if (file.read(reinterpret_cast<char*>(marker), 2) != 2)
            return QSize();
        const int length = int(Big(marker, 2));
        if (length < 2)
            return QSize();
        // SOF0 to SOF15 carry the size, but C4, C8 and CC in that range are other segments.
        const bool frame = kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
        if (frame) {
            const QByteArray header = file.read(5);
            if (header.size() != 5)
                return QSize();
            const uchar* h = reinterpret_cast<const uchar*>(header.constData());
            // The frame header is precision (one byte), then height (two bytes), then width (two
            // bytes).
            QSize size(int(Big(h + 3, 2)), int(Big(h + 1, 2)));
            if (size.isEmpty())
                return QSize();
            // Orientations 5 to 8 turn the picture a quarter turn, so width and height swap.
            return orientation >= 5 ? size.transposed() : size;
        }
        // APP1 segments are read while the orientation is still 1. Every other segment is skipped
        // by seeking, which is refused if its length would run past the end of the device.
        if (kind == 0xE1 && orientation == 1) {
            const QByteArray segment = file.read(length - 2);
            if (segment.size() != length - 2)
                return QSize();
            orientation = ExifOrientation(segment);
        } else if (file.pos() + length - 2 > file.size() || !file.seek(file.pos() + length - 2)) {
            return QSize();
        }
    }
    return QSize();
}

QSize SizeOf(QIODevice& device)
{
    const QByteArray head = device.peek(32);
    const uchar* p = reinterpret_cast<const uchar*>(head.constData());
    QSize size;
    // seek(2) is absolute, so the device must start at the picture's first byte, as the devices of
    // both callers do.
    if (head.size() >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
        device.seek(2);
        return JpegSize(device);
    }
    // PNG keeps width and height big-endian at 16 and 20 inside IHDR. GIF keeps its screen size
    // little-endian at 6 and 8.
    if (head.size() >= 24 && head.startsWith("\x89PNG\r\n\x1a\n") && head.mid(12, 4) == "IHDR")
        size = QSize(int(Big(p + 16, 4)), int(Big(p + 20, 4)));
    else if (head.size() >= 10 && (head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        size = QSize(int(Little(p + 6, 2)), int(Little(p + 8, 2)));
    else if (head.size() >= 26 && head.startsWith("BM")) {
        // A 12-byte header holds 16-bit sizes. Longer headers hold signed 32-bit sizes at 18 and
        // 22.
        if (Little(p + 14, 4) == 12)
            size = QSize(int(Little(p + 18, 2)), int(Little(p + 20, 2)));
        else {
            // A top-down bitmap gives its height as a negative number.
            const qint64 width = qAbs(qint64(qint32(Little(p + 18, 4))));
            const qint64 height = qAbs(qint64(qint32(Little(p + 22, 4))));
            // The values are widened before qAbs, so -2^31 becomes 2^31 and this check refuses it.
            if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
                return QSize();
            size = QSize(int(width), int(height));
        }
    } else {
        // Any other format the program can read says so itself.
        QImageReader reader(&device);
        reader.setAutoTransform(true);
        size = reader.size();
        // size() is the stored size. A transformation that includes a quarter turn means the
        // picture shows transposed.
        if (size.isValid() && reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
    }
    return size.isEmpty() || size.width() < 0 || size.height() < 0 ? QSize() : size;
}

} // namespace

QSize TPictureSize::Of(const QString& fileName)
{
    // A large shop's build asks for tens of thousands of pictures, and most
    // give their size in their first kilobytes: those are read in one call.
    // A file longer than that whose header goes on past it (a large EXIF
    // block) or of another kind is read through QFile as before.
    char head[16 * 1024];
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QSize();
    // The read is retried when a signal interrupts it. Only this one read is taken.
    ssize_t got = -1;
    do
        got = ::read(fd, head, sizeof head);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got < 0)
        return QSize();
    // fromRawData does not copy: bytes points into head and is used only before this function
    // returns.
    const QByteArray bytes = QByteArray::fromRawData(head, qsizetype(got));
    // A read shorter than the buffer means the whole file is in hand, so its answer stands even
    // when invalid; a 3 KiB PNG is settled here. A longer file with a known signature falls back
    // to QFile only when its head gave no valid size.
    const bool whole = size_t(got) < sizeof head;
    if (whole || bytes.startsWith("\xFF\xD8") || bytes.startsWith("\x89PNG") || bytes.startsWith("GIF8") || bytes.startsWith("BM")) {
        const QSize size = OfBytes(bytes);
        if (whole || size.isValid())
            return size;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    return SizeOf(file);
}

QSize TPictureSize::OfBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return SizeOf(buffer);
}
