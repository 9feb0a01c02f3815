/*
 * Encodes one picture or an animation as GIF bytes through giflib, collected in a QByteArray by
 * AppendBytes; Write and WriteAnimation then save them with TFileWriter. EncodeFrames brings every
 * frame to ARGB32 and picks colours: one exact table when few enough, otherwise TMedianCut. It
 * then emits the screen descriptor, the optional looping extension and, per frame, an optional
 * control block, a full-canvas image descriptor and rows mapped to table indexes by TNearest.
 * Pixels less than half opaque take the entry just past the palette. Any failure yields empty
 * bytes, and the callers then write nothing.
 */
#include "TGifWriter.h"

#include "TFileWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// GIF has one-bit transparency; the usual rule of "at least half opaque is opaque".
constexpr int OpaqueFrom = 128;
// GIF stores canvas sizes in 16-bit fields.
constexpr int MaxDimension = 65535;

struct TRgb
{
    int r = 0, g = 0, b = 0;
};

// The 24 colour bits without alpha, so colours differing only in opacity count as one.
quint32 Key(QRgb c) { return c & 0xFFFFFFu; }

// Median-cut quantiser. Colours are gathered into a histogram of 6 bits per
// channel that also keeps the exact sums, so that the palette entries are the
// true means of the colours they stand for. A box is split along its axis of
// greatest spread at the point that leaves the least squared error on both sides;
// the box with the largest error is split next. Every choice is made on counts
// and sums alone, with fixed tie-breaks, so the result depends on the picture only.
class TMedianCut
{
public:
    std::vector<TRgb> Palette(const QImage& argb, int maxColours)
    {
        Gather(argb);
        if (m_bins.empty())
            return {};
        std::vector<TBox> boxes;
        boxes.push_back(MakeBox(0, int(m_bins.size())));
        while (int(boxes.size()) < maxColours) {
            // Splits the box with the largest error among those with two bins or more and some
            // error, the earlier box on ties; when none qualifies the palette stays smaller than
            // maxColours.
            int worst = -1;
            for (int i = 0; i < int(boxes.size()); ++i) {
                if (boxes[size_t(i)].end - boxes[size_t(i)].begin < 2 || boxes[size_t(i)].error <= 0.0)
                    continue;
                if (worst < 0 || boxes[size_t(i)].error > boxes[size_t(worst)].error)
                    worst = i;
            }
            if (worst < 0)
                break;
            // Copied because the slot is overwritten with the lower half before the upper half is
            // made from box.end.
            const TBox box = boxes[size_t(worst)];
            const int cut = Split(box);
            boxes[size_t(worst)] = MakeBox(box.begin, cut);
            boxes.push_back(MakeBox(cut, box.end));
        }
        std::vector<TRgb> palette;
        palette.reserve(boxes.size());
        for (const TBox& box : boxes) {
            std::array<double, 3> sum{};
            quint64 count = 0;
            for (int i = box.begin; i < box.end; ++i) {
                const TBin& bin = m_bins[size_t(i)];
                for (int a = 0; a < 3; ++a)
                    sum[size_t(a)] += double(bin.sum[size_t(a)]);
                count += bin.count;
            }
            // The rounded mean of the exact pixel sums, not of bin positions; count is never zero
            // because every bin holds at least one pixel.
            auto channel = [&](int a) { return std::clamp(int(std::lround(sum[size_t(a)] / double(count))), 0, 255); };
            palette.push_back({channel(0), channel(1), channel(2)});
        }
        return palette;
    }

private:
    // One non-empty histogram cell: key is its 18-bit index, sum the exact channel totals, mean
    // what split decisions use.
    struct TBin
    {
        quint32 key = 0;
        quint64 count = 0;
        std::array<quint64, 3> sum{};
        std::array<double, 3> mean{};
    };
    // A run [begin, end) of m_bins; error is its squared spread summed over the three channels,
    // axis the channel of widest spread.
    struct TBox
    {
        int begin = 0, end = 0;
        double error = 0.0;
        int axis = 0;
    };

    void Gather(const QImage& argb)
    {
        constexpr int Bins = 1 << 18;
        std::vector<quint64> count(Bins, 0);
        std::vector<std::array<quint64, 3>> sum(Bins, {0, 0, 0});
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb c = line[x];
                if (qAlpha(c) < OpaqueFrom)
                    continue;
                const int r = qRed(c), g = qGreen(c), b = qBlue(c);
                // Six bits of each channel: r 200, g 100, b 7 fall into (50 << 12) | (25 << 6) | 1
                // = 206401.
                const int index = ((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2);
                ++count[size_t(index)];
                sum[size_t(index)][0] += quint64(r);
                sum[size_t(index)][1] += quint64(g);
                sum[size_t(index)][2] += quint64(b);
            }
        }
        for (int i = 0; i < Bins; ++i) {
            if (count[size_t(i)] == 0)
                continue;
            TBin bin;
            bin.key = quint32(i);
            bin.count = count[size_t(i)];
            bin.sum = sum[size_t(i)];
            for (int a = 0; a < 3; ++a)
                bin.mean[size_t(a)] = double(bin.sum[size_t(a)]) / double(bin.count);
            m_bins.push_back(bin);
        }
    }

    TBox MakeBox(int begin, int end) const
    {
        TBox box{begin, end, 0.0, 0};
        double w = 0.0;
        std::array<double, 3> s{}, q{};
        for (int i = begin; i < end; ++i) {
            const TBin& bin = m_bins[size_t(i)];
            const double n = double(bin.count);
            w += n;
            for (int a = 0; a < 3; ++a) {
                s[size_t(a)] += n * bin.mean[size_t(a)];
                q[size_t(a)] += n * bin.mean[size_t(a)] * bin.mean[size_t(a)];
            }
        }
        double widest = -1.0;
        for (int a = 0; a < 3; ++a) {
            // Weighted squared spread q - s^2/w, taken between bin means, so spread inside one bin
            // is not counted; a strict > keeps the lower axis on ties.
            const double spread = q[size_t(a)] - s[size_t(a)] * s[size_t(a)] / w;
            box.error += spread;
            if (spread > widest) {
                widest = spread;
                box.axis = a;
            }
        }
        return box;
    }

    // Orders the box's bins along its widest axis and returns the first index of
    // the upper half.
    int Split(const TBox& box)
    {
        // Sorting only [begin, end) is sound because boxes never share bins; the other boxes' runs
        // keep their places.
        const size_t axis = size_t(box.axis);
        std::sort(m_bins.begin() + box.begin, m_bins.begin() + box.end, [axis](const TBin& l, const TBin& r) {
            if (l.mean[axis] != r.mean[axis])
                return l.mean[axis] < r.mean[axis];
            return l.key < r.key;
        });
        double totalW = 0.0;
        std::array<double, 3> totalS{}, totalQ{};
        for (int i = box.begin; i < box.end; ++i)
            Accumulate(m_bins[size_t(i)], totalW, totalS, totalQ);

        double w = 0.0;
        std::array<double, 3> s{}, q{};
        int best = box.begin + 1;
        double bestError = -1.0;
        // Tries every cut that leaves a bin on each side, so w and rw are never zero; the smallest
        // error over all three channels wins, the first cut on ties.
        for (int i = box.begin; i < box.end - 1; ++i) {
            Accumulate(m_bins[size_t(i)], w, s, q);
            double error = 0.0;
            for (size_t a = 0; a < 3; ++a) {
                const double rw = totalW - w, rs = totalS[a] - s[a], rq = totalQ[a] - q[a];
                error += (q[a] - s[a] * s[a] / w) + (rq - rs * rs / rw);
            }
            if (bestError < 0.0 || error < bestError) {
                bestError = error;
                best = i + 1;
            }
        }
        return best;
    }

    static void Accumulate(const TBin& bin, double& w, std::array<double, 3>& s, std::array<double, 3>& q)
    {
        const double n = double(bin.count);
        w += n;
        for (size_t a = 0; a < 3; ++a) {
            s[a] += n * bin.mean[a];
            q[a] += n * bin.mean[a] * bin.mean[a];
        }
    }

    std::vector<TBin> m_bins;
};

// Exact palette when the pictures together have few enough colours (icons,
// buttons, most drawn artwork); empty when they have more.
std::vector<TRgb> ExactPalette(const std::vector<const QImage*>& images, int maxColours)
{
    std::vector<quint32> seen;
    for (const QImage* argb : images) {
        bool first = true;
        quint32 previous = 0;
        for (int y = 0; y < argb->height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(argb->constScanLine(y));
            for (int x = 0; x < argb->width(); ++x) {
                if (qAlpha(line[x]) < OpaqueFrom)
                    continue;
                const quint32 key = Key(line[x]);
                // A pixel equal to the one before skips the search, which is cheap on flat areas;
                // previous restarts with each image.
                if (!first && key == previous)
                    continue;
                first = false;
                previous = key;
                const auto at = std::lower_bound(seen.begin(), seen.end(), key);
                if (at != seen.end() && *at == key)
                    continue;
                // A new colour with the table full means more than maxColours, and the empty
                // result sends callers to median cut.
                if (int(seen.size()) == maxColours)
                    return {};
                seen.insert(at, key);
            }
        }
    }
    std::vector<TRgb> palette;
    palette.reserve(seen.size());
    for (quint32 key : seen)
        palette.push_back({int((key >> 16) & 0xFF), int((key >> 8) & 0xFF), int(key & 0xFF)});
    return palette;
}

// Nearest palette entry by squared distance, searched outward from the entry
// closest in red so that most of the palette is never looked at. Ties go to the
// lower palette index.
class TNearest
{
public:
    explicit TNearest(const std::vector<TRgb>& palette) : m_palette(palette)
    {
        m_byRed.resize(palette.size());
        for (size_t i = 0; i < palette.size(); ++i)
            m_byRed[i] = int(i);
        std::sort(m_byRed.begin(), m_byRed.end(), [&](int l, int r) {
            if (palette[size_t(l)].r != palette[size_t(r)].r)
                return palette[size_t(l)].r < palette[size_t(r)].r;
            return l < r;
        });
        // 0xFFFFFFFF is no 24-bit key, so an unused slot never matches.
        m_cache.fill({0xFFFFFFFFu, 0});
    }

    int Find(QRgb colour)
    {
        const quint32 key = Key(colour);
        // The 32-bit product shifted right by 18 leaves 14 bits, one of 16384 slots; a colour
        // hashing to a taken slot replaces it.
        TCacheEntry& slot = m_cache[size_t((key * 2654435761u) >> 18) & (m_cache.size() - 1)];
        if (slot.key == key)
            return slot.index;
        const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
        // The first entry whose red is not below the colour's; the upward walk starts there, the
        // downward one just before it.
        const auto start = std::lower_bound(m_byRed.begin(), m_byRed.end(), r,
                                            [&](int i, int red) { return m_palette[size_t(i)].r < red; });
        int best = -1;
        int bestDistance = 0;
        auto consider = [&](int i) {
            const TRgb& p = m_palette[size_t(i)];
            const int d = (p.r - r) * (p.r - r) + (p.g - g) * (p.g - g) + (p.b - b) * (p.b - b);
            if (best < 0 || d < bestDistance || (d == bestDistance && i < best)) {
                best = i;
                bestDistance = d;
            }
        };
        for (auto it = start; it != m_byRed.end(); ++it) {
            const int dr = m_palette[size_t(*it)].r - r;
            // Entries are sorted by red, so once the red difference alone exceeds the best
            // distance no later entry can be nearer; the strict test still visits equally distant
            // entries for the tie rule.
            if (best >= 0 && dr * dr > bestDistance)
                break;
            consider(*it);
        }
        for (auto it = start; it != m_byRed.begin();) {
            --it;
            const int dr = m_palette[size_t(*it)].r - r;
            if (best >= 0 && dr * dr > bestDistance)
                break;
            consider(*it);
        }
        slot = {key, best};
        return best;
    }

private:
    struct TCacheEntry
    {
        quint32 key;
        int index;
    };
    // Held by reference: the palette must outlive this object, as it does within one pass of
    // EncodeFrames' frame loop.
    const std::vector<TRgb>& m_palette;
    std::vector<int> m_byRed;
    std::array<TCacheEntry, 1 << 14> m_cache;
};

int AppendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    // Reports every byte as written, since appending to the QByteArray does not fall short.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

bool operator==(const TRgb& l, const TRgb& r)
{
    return l.r == r.r && l.g == r.g && l.b == r.b;
}

// A frame made ready for encoding: Format_ARGB32, with every pixel opaque when
// the frame keeps no transparency.
struct TPreparedFrame
{
    QImage argb;
    const TGifFrame* frame = nullptr;
    std::vector<TRgb> palette;
    // palette and ownTable are set only when the frames share no exact table; ownTable means the
    // frame writes a local colour table.
    bool ownTable = false;
};

bool HasTransparentPixel(const QImage& argb)
{
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < OpaqueFrom)
                return true;
        }
    }
    return false;
}

QImage Prepared(const TGifFrame& frame)
{
    QImage argb = frame.image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to 255 so no pixel of an opaque frame is taken for transparent when colours
    // are gathered or rows written.
    if (!frame.transparent) {
        for (int y = 0; y < argb.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
    return argb;
}

std::vector<TRgb> FramePalette(const QImage& argb, bool transparent)
{
    // One slot stays free for the transparent colour, which always takes index palette.size().
    const int maxColours = transparent ? 255 : 256;
    std::vector<TRgb> palette = ExactPalette({&argb}, maxColours);
    if (palette.empty())
        palette = TMedianCut().Palette(argb, maxColours);
    return palette;
}

// The colour table of a palette, with one more entry for the transparent colour
// when it is needed, rounded up to the power of two GIF stores.
ColorMapObject* MakeMap(const std::vector<TRgb>& palette, bool transparent, int* bits)
{
    // 5 colours plus transparency need 6 entries, stored as 8, with index 5 as the transparent
    // one; the max keeps every table at two entries or more.
    const int used = int(palette.size()) + (transparent ? 1 : 0);
    *bits = std::max(1, GifBitSize(used));
    std::vector<GifColorType> colours(size_t(1) << *bits, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = {GifByteType(palette[i].r), GifByteType(palette[i].g), GifByteType(palette[i].b)};
    return GifMakeMapObject(int(colours.size()), colours.data());
}

bool PutLoopingExtension(GifFileType* gif)
{
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block 1 carries the repeat count, little-endian; 0 repeats forever.
    static const GifByteType repeatForever[] = {1, 0, 0};
    // Only forever looping is written; EncodeFrames puts it between the screen descriptor and the
    // first frame.
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(gif, int(sizeof application), application) == GIF_OK
        && EGifPutExtensionBlock(gif, int(sizeof repeatForever), repeatForever) == GIF_OK
        && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// The colours are chosen once for all frames when they share few enough, so
// that an animation of a drawn button needs one table; otherwise the first
// frame's table is the global one and a frame whose colours differ brings its
// own. A frame gets a control block only when it says something beyond the
// defaults, so a still picture stays as small as it can be.
QByteArray EncodeFrames(const std::vector<TGifFrame>& frames, bool loopForever)
{
    if (frames.empty())
        return QByteArray();
    // The first frame fixes the canvas; every later frame must match it, and delays must fit a
    // 16-bit field.
    const QSize canvas = frames.front().image.size();
    if (frames.front().image.isNull() || canvas.width() > MaxDimension || canvas.height() > MaxDimension)
        return QByteArray();

    std::vector<TPreparedFrame> prepared;
    prepared.reserve(frames.size());
    bool anyTransparent = false;
    for (const TGifFrame& frame : frames) {
        if (frame.image.size() != canvas || frame.delayHundredths < 0 || frame.delayHundredths > 0xFFFF)
            return QByteArray();
        prepared.push_back({Prepared(frame), &frame, {}, false});
        anyTransparent = anyTransparent || frame.transparent;
    }

    std::vector<const QImage*> all;
    for (const TPreparedFrame& p : prepared)
        all.push_back(&p.argb);
    // When all frames together have few enough colours this one table serves all of them and no
    // frame gets its own.
    std::vector<TRgb> global = ExactPalette(all, anyTransparent ? 255 : 256);
    bool globalTransparent = anyTransparent;
    if (global.empty()) {
        global = FramePalette(prepared.front().argb, frames.front().transparent);
        globalTransparent = frames.front().transparent;
        for (size_t i = 1; i < prepared.size(); ++i) {
            TPreparedFrame& p = prepared[i];
            p.palette = FramePalette(p.argb, p.frame->transparent);
            // A frame needs its own table when its colours differ, or when it is transparent but
            // the global table keeps no transparent slot.
            p.ownTable = !(p.palette == global) || (p.frame->transparent && !globalTransparent);
        }
    }

    int globalBits = 0;
    ColorMapObject* globalMap = MakeMap(global, globalTransparent, &globalBits);
    if (!globalMap)
        return QByteArray();

    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendBytes, &error);
    if (!gif) {
        GifFreeMapObject(globalMap);
        return QByteArray();
    }
    EGifSetGifVersion(gif, true);
    const int globalTransparentIndex = int(global.size());
    // The background index is the transparent slot when there is one, else entry 0.
    bool ok = EGifPutScreenDesc(gif, canvas.width(), canvas.height(), globalBits,
                                globalTransparent ? globalTransparentIndex : 0, globalMap) == GIF_OK;
    GifFreeMapObject(globalMap);
    if (ok && loopForever)
        ok = PutLoopingExtension(gif);

    for (size_t i = 0; i < prepared.size() && ok; ++i) {
        const TPreparedFrame& p = prepared[i];
        const TGifFrame& frame = *p.frame;
        const std::vector<TRgb>& palette = p.ownTable ? p.palette : global;
        // An opaque frame never writes NO_TRANSPARENT_COLOR as a pixel, since Prepared made all
        // its pixels opaque.
        const int transparentIndex = frame.transparent ? int(palette.size()) : NO_TRANSPARENT_COLOR;

        // A control block is written only when something differs from the defaults, so a plain
        // still picture has none.
        if (frame.transparent || frame.delayHundredths != 0 || frame.disposal != TGifDisposal::Unspecified
            || frame.userInput) {
            GraphicsControlBlock control{int(frame.disposal), frame.userInput, frame.delayHundredths, transparentIndex};
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&control, extension);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
        }
        ColorMapObject* localMap = nullptr;
        if (ok && p.ownTable) {
            int bits = 0;
            localMap = MakeMap(p.palette, frame.transparent, &bits);
            ok = localMap != nullptr;
        }
        if (ok)
            ok = EGifPutImageDesc(gif, 0, 0, canvas.width(), canvas.height(), false, localMap) == GIF_OK;
        if (localMap)
            GifFreeMapObject(localMap);
        if (ok) {
            // A fresh lookup per frame, because its cache maps colours to indexes of one table and
            // frames may differ.
            TNearest nearest(palette);
            std::vector<GifPixelType> row(static_cast<size_t>(canvas.width()));
            for (int y = 0; y < canvas.height() && ok; ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(p.argb.constScanLine(y));
                for (int x = 0; x < canvas.width(); ++x)
                    row[size_t(x)] = GifPixelType(qAlpha(line[x]) < OpaqueFrom ? transparentIndex : nearest.Find(line[x]));
                ok = EGifPutLine(gif, row.data(), canvas.width()) == GIF_OK;
            }
        }
    }
    // Closed on every path so giflib frees its state; a failing close also voids the bytes.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    return ok ? bytes : QByteArray();
}

} // namespace

QByteArray TGifWriter::Encode(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // A still picture: no delay, no loop extension, and a transparent colour only when some pixel
    // is less than half opaque.
    return EncodeFrames({TGifFrame{argb, 0, TGifDisposal::Unspecified, false, HasTransparentPixel(argb)}}, false);
}

bool TGifWriter::Write(const QImage& image, const QString& fileName)
{
    const QByteArray bytes = Encode(image);
    // Empty bytes mean encoding failed and the file is not touched.
    return !bytes.isEmpty() && TFileWriter::WriteAtomically(fileName, bytes);
}

QByteArray TGifWriter::EncodeAnimation(const std::vector<TGifFrame>& frames, bool loopForever)
{
    return EncodeFrames(frames, loopForever);
}

bool TGifWriter::WriteAnimation(const std::vector<TGifFrame>& frames, bool loopForever, const QString& fileName)
{
    const QByteArray bytes = EncodeAnimation(frames, loopForever);
    return !bytes.isEmpty() && TFileWriter::WriteAtomically(fileName, bytes);
}
