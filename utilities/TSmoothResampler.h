#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// The resizer's smooth resampler. Shrinking takes the exact area average of
// the source samples each destination sample covers; enlarging blends the two
// nearest source samples linearly. All arithmetic is in whole units (1/m or
// 1/2m of a source sample), so no rounding error piles up along a line and no
// read ever goes past its end.
class TSmoothResampler
{
public:
    // The weights that make each of m destination samples from n source
    // samples: destination j is (sum of weight * sample) / denominator, rounded.
    struct TWeights
    {
        std::vector<int> first;   // first source sample of each destination sample
        std::vector<int> offset;  // where its weights begin in `weights`
        std::vector<int> count;
        std::vector<int> weights;
        int denominator = 1;
    };

    static TWeights Weights(int n, int m);

    // One channel of one line: n samples in, m out (m at least 1).
    static std::vector<int> ResampleLine(const std::vector<int>& samples, int m);

    // The picture at the given size (each side at least 1 pixel), in
    // Format_RGB32, or Format_ARGB32 when it has transparency (resampled
    // premultiplied, so transparent pixels lend no colour to their
    // neighbours). A same-sized picture comes back as a plain copy. Null when
    // the picture is null or the result cannot be allocated.
    static QImage Resize(const QImage& picture, QSize size);

    // While one lives, Resize on this thread uses no helper threads (for
    // callers that already keep every core busy).
    class TOneThread
    {
    public:
        TOneThread();
        ~TOneThread();
        TOneThread(const TOneThread&) = delete;
        TOneThread& operator=(const TOneThread&) = delete;

    private:
        bool m_previous;
    };
};
