/*
 * Resizes images one axis at a time: area averaging where a side shrinks, linear interpolation
 * between neighbouring samples where it grows. Weights lists, for each output sample, its first
 * source sample, how many follow and their integer weights over one shared denominator.
 * ResampleLine applies these to a line of numbers; the two passes apply them to 32-bit pixels,
 * horizontal first. Large pictures are split by rows over up to four threads. A TOneThread object
 * keeps work on the calling thread while it lives and restores the earlier choice when destroyed.
 */
#include "TSmoothResampler.h"

#include <algorithm>
#include <cstdint>
#include <thread>

namespace {

// Pictures smaller than this are not worth a second thread.
constexpr qint64 ParallelFromPixels = 512 * 1024;

// Set only through TOneThread. Each object saves the previous value, so nested objects unwind
// correctly.
thread_local bool t_oneThread = false;

int RoundedDivide(qint64 sum, int denominator)
{
    // Rounds halves up for the non-negative sums used here. Example: 7 over 2 gives (7 + 1) / 2 =
    // 4.
    return int((sum + denominator / 2) / denominator);
}

// Runs body(begin, end) over [0, rows), split across the machine's cores for
// large pictures. Each part writes only its own rows.
template <typename Body>
void ForRows(int rows, qint64 pixels, Body body)
{
    // At most four threads. The count is at least one even when hardware_concurrency reports 0 for
    // unknown.
    const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    if (cores == 1 || t_oneThread || pixels < ParallelFromPixels || rows < 2) {
        body(0, rows);
        return;
    }
    std::vector<std::thread> helpers;
    // Rows are split into equal blocks rounded up. Example: 10 rows on 4 cores gives blocks of 3,
    // covering 0-3, 3-6, 6-9 and 9-10. With 5 rows, blocks are 2 and the fourth part would start
    // past the end, so it is skipped.
    const int per = (rows + int(cores) - 1) / int(cores);
    for (unsigned part = 1; part < cores; ++part) {
        const int begin = int(part) * per;
        const int end = std::min(rows, begin + per);
        if (begin < end)
            helpers.emplace_back([=] { body(begin, end); });
    }
    // The calling thread works the first block while the helpers run, then joins them all, so
    // every target row is written before return.
    body(0, std::min(rows, per));
    for (std::thread& helper : helpers)
        helper.join();
}

QImage HorizontalPass(const QImage& source, int width)
{
    const TSmoothResampler::TWeights w = TSmoothResampler::Weights(source.width(), width);
    QImage target(width, source.height(), source.format());
    if (target.isNull())
        return target;
    // Each of a pixel's four bytes is weighted on its own, so the result does not depend on the
    // byte order within the 32-bit format.
    ForRows(source.height(), qint64(source.width()) * source.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uchar* in = source.constScanLine(y);
            uchar* out = target.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // 64-bit sums hold products of the weight denominator and byte values without
                // overflow for any line length the weights allow.
                qint64 sum[4] = {0, 0, 0, 0};
                const int* weight = w.weights.data() + w.offset[size_t(x)];
                const uchar* pixel = in + 4 * w.first[size_t(x)];
                for (int k = 0; k < w.count[size_t(x)]; ++k, pixel += 4) {
                    sum[0] += qint64(weight[k]) * pixel[0];
                    sum[1] += qint64(weight[k]) * pixel[1];
                    sum[2] += qint64(weight[k]) * pixel[2];
                    sum[3] += qint64(weight[k]) * pixel[3];
                }
                for (int c = 0; c < 4; ++c)
                    out[4 * x + c] = uchar(RoundedDivide(sum[c], w.denominator));
            }
        }
    });
    return target;
}

QImage VerticalPass(const QImage& source, int height)
{
    const TSmoothResampler::TWeights w = TSmoothResampler::Weights(source.height(), height);
    QImage target(source.width(), height, source.format());
    if (target.isNull())
        return target;
    const int bytes = 4 * source.width();
    ForRows(height, qint64(source.width()) * source.height(), [&](int begin, int end) {
        // Each thread keeps its own row of sums, one per byte, so the parts share nothing they
        // write.
        std::vector<qint64> sum(static_cast<size_t>(bytes));
        for (int y = begin; y < end; ++y) {
            std::fill(sum.begin(), sum.end(), 0);
            const int* weight = w.weights.data() + w.offset[size_t(y)];
            for (int k = 0; k < w.count[size_t(y)]; ++k) {
                const uchar* in = source.constScanLine(w.first[size_t(y)] + k);
                const qint64 factor = weight[k];
                for (int i = 0; i < bytes; ++i)
                    sum[size_t(i)] += factor * in[i];
            }
            uchar* out = target.scanLine(y);
            for (int i = 0; i < bytes; ++i)
                out[i] = uchar(RoundedDivide(sum[size_t(i)], w.denominator));
        }
    });
    return target;
}

} // namespace

TSmoothResampler::TOneThread::TOneThread() : m_previous(t_oneThread)
{
    t_oneThread = true;
}

TSmoothResampler::TOneThread::~TOneThread()
{
    t_oneThread = m_previous;
}

TSmoothResampler::TWeights TSmoothResampler::Weights(int n, int m)
{
    TWeights w;
    // Both lengths are raised to at least 1, so even an empty line gets one output sample.
    n = std::max(1, n);
    m = std::max(1, m);
    w.first.resize(size_t(m));
    w.offset.resize(size_t(m));
    w.count.resize(size_t(m));
    if (m <= n) {
        // Counted in units of 1/m of a source sample: source i spans
        // [i*m, (i+1)*m), destination j spans [j*n, (j+1)*n), and each
        // source sample weighs what the two spans share.
        w.denominator = n;
        // Example shrinking 3 samples to 2: the denominator is 3. Output 0 spans [0,3) and takes
        // weights 2 and 1 from sources 0 and 1; output 1 spans [3,6) and takes 1 and 2 from
        // sources 1 and 2. Each output's weights add up to n.
        for (int j = 0; j < m; ++j) {
            const qint64 from = qint64(j) * n;
            const qint64 to = from + n;
            const int first = int(from / m);
            const int last = int((to - 1) / m);
            w.first[size_t(j)] = first;
            w.offset[size_t(j)] = int(w.weights.size());
            w.count[size_t(j)] = last - first + 1;
            for (int i = first; i <= last; ++i) {
                const qint64 overlap = std::min<qint64>(to, qint64(i + 1) * m) - std::max<qint64>(from, qint64(i) * m);
                w.weights.push_back(int(overlap));
            }
        }
    } else {
        // Counted in units of 1/(2m): the centre of destination j lies at
        // (2j+1)*n - m from the centre of source sample 0. Beyond the first
        // and last centres the end sample is repeated.
        const qint64 unit = 2 * qint64(m);
        w.denominator = int(unit);
        for (int j = 0; j < m; ++j) {
            // Example enlarging 2 samples to 4: the unit is 8 and the positions are 0, 2, 6 and
            // 10. The outputs take source 0 whole, then 6/8 and 2/8, then 2/8 and 6/8, then source
            // 1 whole, which the clamp to n-1 chooses.
            const qint64 position = std::max<qint64>(0, qint64(2 * j + 1) * n - m);
            const int i = int(std::min<qint64>(position / unit, n - 1));
            const int fraction = i == n - 1 ? 0 : int(position - qint64(i) * unit);
            w.first[size_t(j)] = i;
            w.offset[size_t(j)] = int(w.weights.size());
            if (fraction == 0) {
                w.count[size_t(j)] = 1;
                w.weights.push_back(int(unit));
            } else {
                w.count[size_t(j)] = 2;
                w.weights.push_back(int(unit) - fraction);
                w.weights.push_back(fraction);
            }
        }
    }
    return w;
}

std::vector<int> TSmoothResampler::ResampleLine(const std::vector<int>& samples, int m)
{
    // An empty input gives zeros of the requested length, at least one.
    if (samples.empty())
        return std::vector<int>(size_t(std::max(1, m)), 0);
    const TWeights w = Weights(int(samples.size()), m);
    std::vector<int> out(w.first.size());
    for (size_t j = 0; j < out.size(); ++j) {
        qint64 sum = 0;
        for (int k = 0; k < w.count[j]; ++k)
            sum += qint64(w.weights[size_t(w.offset[j] + k)]) * samples[size_t(w.first[j] + k)];
        out[j] = RoundedDivide(sum, w.denominator);
    }
    return out;
}

QImage TSmoothResampler::Resize(const QImage& picture, QSize size)
{
    if (picture.isNull())
        return QImage();
    size = size.expandedTo(QSize(1, 1));
    const bool alpha = picture.hasAlphaChannel();
    // Premultiplied alpha keeps the colour of transparent pixels from bleeding into visible
    // neighbours when averaged; pictures without alpha go to RGB32.
    QImage work = picture.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (work.isNull())
        return work;
    // A pass is skipped when that side already matches. A null image from a pass, meaning its
    // target could not be allocated, skips the rest and is returned.
    if (work.width() != size.width())
        work = HorizontalPass(work, size.width());
    if (!work.isNull() && work.height() != size.height())
        work = VerticalPass(work, size.height());
    if (work.isNull())
        return work;
    // Pictures with alpha are converted back to unpremultiplied ARGB32.
    return alpha ? work.convertToFormat(QImage::Format_ARGB32) : work;
}
