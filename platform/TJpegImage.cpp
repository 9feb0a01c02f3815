/*
 * Encodes QImage pictures to JPEG bytes and decodes JPEG bytes back through libjpeg, entirely in
 * memory. Encode reduces a picture to 8-bit grey or RGB888, flattening alpha onto white. Compress
 * then feeds its rows to libjpeg, whose output arrives in 16 KiB chunks appended to a QByteArray.
 * Decode runs Decompress, which reads the header, rejects pictures over MaxPixels and writes rows
 * straight into a QImage; CMYK and YCCK pictures come back as raw CMYK, which CmykToRgb converts.
 * Any libjpeg error long-jumps back to Compress or Decompress and ends as an empty array or a null
 * image.
 */
#include "TJpegImage.h"

#include "TFileWriter.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit, which must not return. It
// jumps back to the setjmp of the function below that began the work; those
// functions keep only C structures and plain values between setjmp and the end
// of the work, so that the jump skips no destructor.
struct TJpegError
{
    // Must stay first: libjpeg hands back a pointer to this manager, and JumpOnError casts it to
    // the whole struct to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info)
{
    // The value 1 makes setjmp return non-zero, so the caller takes its cleanup branch.
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

// Warnings (a truncated file, extra bytes) are not printed on the console: a
// damaged picture still shows what could be read.
void KeepQuiet(j_common_ptr) {}

constexpr int ChunkSize = 16384;

// manager is first for the same cast as in TJpegError.
struct TByteArrayDestination
{
    jpeg_destination_mgr manager;
    QByteArray* out;
    JOCTET chunk[ChunkSize];
};

void StartChunk(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<TByteArrayDestination*>(info->dest);
    dest->manager.next_output_byte = dest->chunk;
    dest->manager.free_in_buffer = ChunkSize;
}

// libjpeg calls this only when the chunk is completely full, so all ChunkSize bytes are appended;
// TRUE means it may keep writing without suspending.
boolean FlushChunk(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<TByteArrayDestination*>(info->dest);
    dest->out->append(reinterpret_cast<const char*>(dest->chunk), ChunkSize);
    StartChunk(info);
    return TRUE;
}

void FinishChunks(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<TByteArrayDestination*>(info->dest);
    // Only the used part is kept: 40000 output bytes make two full flushes of 16384 and leave
    // 16384 - 9152 = 7232 bytes here.
    dest->out->append(reinterpret_cast<const char*>(dest->chunk), qsizetype(ChunkSize - dest->manager.free_in_buffer));
}

// source: Format_RGB888 or Format_Grayscale8.
bool Compress(const QImage& source, int quality, QByteArray* out)
{
    jpeg_compress_struct info;
    TJpegError error;
    TByteArrayDestination destination;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOnError;
    error.manager.output_message = KeepQuiet;
    // setjmp returns 0 on the first pass; after a libjpeg error control comes back here with 1.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.manager.init_destination = StartChunk;
    destination.manager.empty_output_buffer = FlushChunk;
    destination.manager.term_destination = FinishChunks;
    destination.out = out;
    info.dest = &destination.manager;

    // Grey8 and RGB888 rows are packed as 1 or 3 bytes per pixel, the layout libjpeg reads, so
    // scanlines go in unchanged.
    const bool grey = source.format() == QImage::Format_Grayscale8;
    info.image_width = JDIMENSION(source.width());
    info.image_height = JDIMENSION(source.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Builds Huffman tables for this picture, which makes a smaller file at the cost of an extra
    // pass.
    info.optimize_coding = TRUE;
    // Dots per metre become dots per inch (unit 1): 3780 × 0.0254 = 96.01 rounds to 96, clamped to
    // the 16-bit field.
    if (source.dotsPerMeterX() > 0 && source.dotsPerMeterY() > 0) {
        info.density_unit = 1;
        info.X_density = UINT16(std::min(65535, qRound(source.dotsPerMeterX() * 0.0254)));
        info.Y_density = UINT16(std::min(65535, qRound(source.dotsPerMeterY() * 0.0254)));
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is non-const, though compression only reads the rows.
        JSAMPROW row = const_cast<JSAMPROW>(source.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

enum class TDecoded { Failed, Rgb, Cmyk, AdobeCmyk };

// Fills *out with Format_RGB32 pixels, or with raw CMYK in a 4-byte format.
TDecoded Decompress(const QByteArray& bytes, QImage* out, int denominator)
{
    jpeg_decompress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOnError;
    error.manager.output_message = KeepQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return TDecoded::Failed;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    // The product is taken in 64 bits so that huge dimensions cannot wrap, and the picture is
    // rejected before any pixel buffer exists.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK
        || qint64(info.image_width) * qint64(info.image_height) > TJpegImage::MaxPixels) {
        jpeg_destroy_decompress(&info);
        return TDecoded::Failed;
    }
    TDecoded kind = TDecoded::Rgb;
    // libjpeg scales by 1/2, 1/4 or 1/8 inside its inverse DCT, far faster than
    // decoding every pixel and scaling afterwards.
    info.scale_num = 1;
    // Any other denominator decodes at full size; libjpeg rounds scaled sizes up, so 1001 pixels
    // at 1/8 give 126.
    info.scale_denom = (denominator == 2 || denominator == 4 || denominator == 8) ? unsigned(denominator) : 1;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        info.out_color_space = JCS_CMYK;
        // libjpeg turns YCCK into CMYK; Adobe-written CMYK stores inverted values, which the
        // marker tells apart.
        kind = info.saw_Adobe_marker ? TDecoded::AdobeCmyk : TDecoded::Cmyk;
    } else {
        // Straight into QImage's own 32-bit layout, with the fourth byte 0xFF:
        // no second copy of the picture in another format.
        info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    }
    jpeg_start_decompress(&info);
    *out = QImage(int(info.output_width), int(info.output_height),
                  kind == TDecoded::Rgb ? QImage::Format_RGB32 : QImage::Format_RGBA8888);
    if (out->isNull()) {
        jpeg_destroy_decompress(&info);
        return TDecoded::Failed;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return kind;
}

QImage CmykToRgb(const QImage& cmyk, bool inverted)
{
    QImage rgb(cmyk.size(), QImage::Format_RGB32);
    if (rgb.isNull())
        return rgb;
    for (int y = 0; y < cmyk.height(); ++y) {
        const uchar* in = cmyk.constScanLine(y);
        QRgb* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < cmyk.width(); ++x, in += 4) {
            int c = in[0], m = in[1], ye = in[2], k = in[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                ye = 255 - ye;
                k = 255 - k;
            }
            // Each channel is ink-free amount × remaining light: inverted c = 128, m = y = k = 255
            // gives RGB(128, 255, 255).
            line[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
        }
    }
    return rgb;
}

} // namespace

QByteArray TJpegImage::Encode(const QImage& image, int quality)
{
    if (image.isNull())
        return QByteArray();
    QImage source;
    // Grey16 is cut to 8 bits because libjpeg is fed 8-bit samples here.
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16) {
        source = image.convertToFormat(QImage::Format_Grayscale8);
    } else if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        if (flat.isNull())
            return QByteArray();
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        source = flat.convertToFormat(QImage::Format_RGB888);
    } else {
        source = image.convertToFormat(QImage::Format_RGB888);
    }
    if (source.isNull())
        return QByteArray();
    // flat is a new image, so the original density is copied onto the source in every branch.
    source.setDotsPerMeterX(image.dotsPerMeterX());
    source.setDotsPerMeterY(image.dotsPerMeterY());

    QByteArray bytes;
    if (!Compress(source, std::clamp(quality, 1, 100), &bytes))
        return QByteArray();
    return bytes;
}

bool TJpegImage::Write(const QImage& image, const QString& fileName, int quality)
{
    const QByteArray bytes = Encode(image, quality);
    // An empty encoding counts as failure before the file is touched.
    return !bytes.isEmpty() && TFileWriter::WriteAtomically(fileName, bytes);
}

QImage TJpegImage::Decode(const QByteArray& bytes)
{
    return Decode(bytes, 1);
}

QImage TJpegImage::Decode(const QByteArray& bytes, int denominator)
{
    if (bytes.isEmpty())
        return QImage();
    QImage decoded;
    switch (Decompress(bytes, &decoded, denominator)) {
    case TDecoded::Failed:
        return QImage();
    case TDecoded::Rgb:
        return decoded;
    case TDecoded::Cmyk:
        return CmykToRgb(decoded, false);
    case TDecoded::AdobeCmyk:
        return CmykToRgb(decoded, true);
    }
    // Reached only if Decompress returned a value outside TDecoded.
    return QImage();
}

QImage TJpegImage::Read(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // The whole file is read into memory before decoding.
    return Decode(file.readAll());
}
