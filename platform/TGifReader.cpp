/*
 * Turns GIF bytes into a TGifAnimation of composed frames. Decode first walks the raw blocks in
 * StructureIsSound, so damaged, truncated or oversized files are refused before giflib allocates
 * anything; giflib then reads from memory through ReadBytes and a TSource cursor. Each frame is
 * painted onto one running ARGB canvas and copied out as that frame's image. The canvas is then
 * cleared or restored as the frame's disposal asks, and the loop count is read last.
 */
#include "TGifReader.h"

#include <QFile>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A picture beyond these is refused rather than allocated: the canvas, and all
// composed frames together (four bytes a pixel).
constexpr qint64 MaxCanvasPixels = qint64(1) << 26;
// At four bytes a pixel the largest canvas, 8192 by 8192, is 256 MiB; two such frames fit the
// total, and a third makes ++frames * canvas exceed it.
constexpr qint64 MaxTotalPixels = qint64(1) << 27;

struct TSource
{
    const QByteArray* bytes;
    qsizetype offset;
};

int ReadBytes(GifFileType* gif, GifByteType* into, int wanted)
{
    auto* source = static_cast<TSource*>(gif->UserData);
    const qsizetype available = source->bytes->size() - source->offset;
    // Hands over at most what is left: asking for 10 with 4 left copies 4, and past the end it
    // copies 0.
    const int length = int(std::clamp<qsizetype>(available, 0, std::max(wanted, 0)));
    std::memcpy(into, source->bytes->constData() + source->offset, size_t(length));
    source->offset += length;
    return length;
}

struct TGifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Walks the blocks of the file without decoding pixels, so that a frame that
// claims an enormous size is refused before giflib allocates it, and a file cut
// short anywhere is recognised. False when the structure is broken or too large.
bool StructureIsSound(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 13 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return false;
    auto word = [&](qsizetype at) { return qint64(data[at] | (data[at + 1] << 8)); };
    const qint64 canvas = word(6) * word(8);
    if (canvas <= 0 || canvas > MaxCanvasPixels)
        return false;
    qsizetype at = 13;
    // A global colour table follows when the top flag bit is set, 3 bytes times 2^(n+1) entries,
    // so n = 7 skips 768 bytes.
    if (data[10] & 0x80)
        at += 3 * (qsizetype(2) << (data[10] & 7));
    // Skips length-prefixed sub-blocks up to the zero-length one; false when the bytes run out
    // first, which catches a file cut short.
    auto skipSubBlocks = [&]() {
        while (at < size) {
            const int length = data[at++];
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    qint64 frames = 0;
    while (at < size) {
        const unsigned char kind = data[at++];
        // The trailer ends a whole file, which must still hold at least one image.
        if (kind == 0x3B)
            return frames > 0;
        if (kind == 0x21) {
            if (at >= size)
                return false;
            ++at;
            if (!skipSubBlocks())
                return false;
        } else if (kind == 0x2C) {
            if (at + 9 > size)
                return false;
            const qint64 area = word(at + 4) * word(at + 6);
            // Each image counts as a full canvas, since Decode keeps every frame composed at
            // canvas size.
            if (area <= 0 || area > MaxCanvasPixels || ++frames * canvas > MaxTotalPixels)
                return false;
            const unsigned char flags = data[at + 8];
            at += 9;
            if (flags & 0x80)
                at += 3 * (qsizetype(2) << (flags & 7));
            ++at; // the smallest code size of the compressed pixels
            if (at > size || !skipSubBlocks())
                return false;
        } else {
            return false;
        }
    }
    return false;
}

// The looping extension is an 11-byte application name block followed by a continuation block
// whose first byte is 1 and next two the repeat count, little-endian: {1, 3, 0} gives 3, {1, 0, 0}
// gives 0, looping forever.
int LoopCountOf(const ExtensionBlock* blocks, int count)
{
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& block = blocks[i];
        if (block.Function != APPLICATION_EXT_FUNC_CODE || block.ByteCount != 11)
            continue;
        const char* name = reinterpret_cast<const char*>(block.Bytes);
        if (std::memcmp(name, "NETSCAPE2.0", 11) != 0 && std::memcmp(name, "ANIMEXTS1.0", 11) != 0)
            continue;
        const ExtensionBlock& data = blocks[i + 1];
        if (data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount >= 3 && data.Bytes[0] == 1)
            return data.Bytes[1] | (data.Bytes[2] << 8);
    }
    return TGifAnimation::NoLoop;
}

TGifDisposal DisposalOf(int value)
{
    switch (value) {
    case DISPOSE_DO_NOT: return TGifDisposal::Keep;
    case DISPOSE_BACKGROUND: return TGifDisposal::RestoreBackground;
    case DISPOSE_PREVIOUS: return TGifDisposal::RestorePrevious;
    default: return TGifDisposal::Unspecified;
    }
}

} // namespace

TGifAnimation TGifReader::Decode(const QByteArray& bytes)
{
    if (!StructureIsSound(bytes))
        return {};
    TSource source{&bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&source, ReadBytes, &error));
    if (!gif || DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1)
        return {};

    TGifAnimation animation;
    animation.canvas = QSize(gif->SWidth, gif->SHeight);
    // Starts transparent, so pixels no frame paints stay transparent in every frame.
    QImage canvas(animation.canvas, QImage::Format_ARGB32);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::transparent);

    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& desc = saved.ImageDesc;
        // A frame without its own table uses the global one; a frame with neither, or without
        // pixels, empties the whole result.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !saved.RasterBits)
            return {};
        // Starts from no disposal, no delay and no transparent colour; the call's result is not
        // checked.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), i, &control);

        // RestorePrevious needs the canvas as it was before this frame, so it is copied now and
        // put back after the frame's snapshot.
        const QImage before = control.DisposalMode == DISPOSE_PREVIOUS ? canvas.copy() : QImage();
        // Pixels outside the canvas are not shown; colour indexes beyond the
        // table are left unpainted.
        const QRect area = QRect(desc.Left, desc.Top, desc.Width, desc.Height).intersected(canvas.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // Raster rows are desc.Width wide and start at the frame's own corner: with Left 10,
            // canvas x 10 reads column 0 of the row.
            const GifByteType* row = saved.RasterBits + qsizetype(y - desc.Top) * desc.Width;
            QRgb* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                const int index = row[x - desc.Left];
                if (index == control.TransparentColor || index >= map->ColorCount)
                    continue;
                const GifColorType& c = map->Colors[index];
                line[x] = qRgb(c.Red, c.Green, c.Blue);
            }
        }

        TGifFrame frame;
        // A deep copy, so later painting on the shared canvas leaves frames already stored alone.
        frame.image = canvas.copy();
        frame.delayHundredths = control.DelayTime;
        frame.disposal = DisposalOf(control.DisposalMode);
        frame.userInput = control.UserInputFlag;
        frame.transparent = control.TransparentColor != NO_TRANSPARENT_COLOR;
        animation.frames.push_back(frame);

        // Disposal only shapes what the next frame is drawn over; Background clears just the
        // frame's clipped area to transparent.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
                std::fill(line + area.left(), line + area.right() + 1, QRgb(0));
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }

    // The looping extension comes before the first image, so giflib keeps it with image 0's
    // extension blocks.
    animation.loopCount = LoopCountOf(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
    return animation;
}

TGifAnimation TGifReader::Read(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Decode(file.readAll());
}
