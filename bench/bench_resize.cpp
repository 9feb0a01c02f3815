// Resizing a shop's worth of product photos, measured in one run beside
// ImageMagick and vipsthumbnail on the same pictures:
//   quorvis-cli resize FOLDER --dest OUT --thumb-size 200x150 --large-size 480x360 --quality 65
//   mogrify -path OUT -format jpg -resize '480x360>' -quality 65 (and 200x150), each file
//   vipsthumbnail -s '480x360>' -o OUT/%s.jpg[Q=65] (and 200x150)
// Quorvis writes both outputs in one run; each peer runs once per size, and
// its two runs are added up. For each: pictures per second, wall and CPU
// time, peak memory, bytes written, and the quality of the outputs on luma
// (PSNR and SSIM) against an exact area average of the source made here in
// double precision, for every tenth picture; and each tool against the others.
//
//   bench_resize [--count N] [--keep DIR]
//
// The pictures are made by the bench: photo-like (gradients, shapes, grain),
// up to 4032 x 3024 in both orientations, some below the boxes, every
// twentieth a GIF and every twentieth a BMP. Peers: Debian's "imagemagick"
// and "libvips-tools" (apt-get install imagemagick libvips-tools); a peer
// that is missing is left out.

#include "BenchProcess.h"
#include "TGifWriter.h"
#include "TJpegImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using BenchProcess::Spawn;
using BenchProcess::TRun;

// Builds a picture that depends only on its seed: per-column and per-row tables of sinusoids for
// each channel are added to 128, grain from a xorshift generator is added, then six coloured
// ellipses and eight black lines are painted over it with antialiasing.
QImage PhotoLike(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    // The pattern is separable, so the sines and cosines are evaluated once per column and once
    // per row rather than once per pixel.
    std::vector<float> col(size_t(w) * 3), row(size_t(h) * 3);
    const double f1 = 2 + random.bounded(5), f2 = 3 + random.bounded(7), p = random.bounded(6.28);
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
            col[size_t(x) * 3 + size_t(c)] = float(60 * std::sin(f1 * 6.28 * x / w + p + c) + 25 * std::sin(f2 * 25.0 * x / w + c * 2));
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < 3; ++c)
            row[size_t(y) * 3 + size_t(c)] = float(50 * std::cos(f2 * 6.28 * y / h + p * c) + 20 * std::sin(f1 * 31.0 * y / h));
    // A xorshift state of zero would stay zero forever; or-ing in 1 keeps it nonzero for any seed,
    // including 0.
    quint32 noise = seed | 1;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // The low four bits give grain from -8 to 7.
            const int grain = int(noise & 15) - 8;
            int v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(int(128 + col[size_t(x) * 3 + size_t(c)] + row[size_t(y) * 3 + size_t(c)]) + grain, 0, 255);
            line[x] = qRgb(v[0], v[1], v[2]);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 120 + int(random.bounded(120)), 90 + int(random.bounded(160))));
        painter.setPen(Qt::NoPen);
        const int s = std::min(w, h);
        // Each radius is 5 up to 25 percent of the shorter side, so about 151 to 756 pixels for a
        // 4032 x 3024 picture.
        painter.drawEllipse(QPointF(random.bounded(w), random.bounded(h)), s * (0.05 + random.bounded(0.2)), s * (0.05 + random.bounded(0.2)));
    }
    // Line width follows the shorter side: 10 pixels at 3024, and never below 1.
    painter.setPen(QPen(Qt::black, std::max(1, std::min(w, h) / 300)));
    for (int i = 0; i < 8; ++i)
        painter.drawLine(QPointF(random.bounded(w), random.bounded(h)), QPointF(random.bounded(w), random.bounded(h)));
    return image;
}

// Writes count pictures named photo0000 upward; a number whose JPEG, GIF or BMP already exists is
// skipped, so a folder kept with --keep is reused and only extended.
void MakePictures(const QString& folder, int count)
{
    const QSize sizes[] = {{4032, 3024}, {3024, 4032}, {4000, 3000}, {2048, 1536}, {1536, 2048}, {1280, 960}, {3000, 2000}, {2000, 3000}};
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString base = folder + QStringLiteral("/photo%1").arg(i, 4, 10, QLatin1Char('0'));
        if (QFileInfo::exists(base + QStringLiteral(".jpg")) || QFileInfo::exists(base + QStringLiteral(".gif"))
            || QFileInfo::exists(base + QStringLiteral(".bmp")))
            continue;
        // Numbers 0, 20, 40 and so on are GIFs, 800 x 600 except at multiples of 40, which are 600
        // x 800.
        if (i % 20 == 0) {
            TGifWriter::Write(PhotoLike(i % 40 ? 800 : 600, i % 40 ? 600 : 800, quint32(i)), base + QStringLiteral(".gif"));
        } else if (i % 20 == 1) {
            // Numbers 1, 21, 41 and so on are BMPs at 1600 x 1200.
            PhotoLike(1600, 1200, quint32(i)).save(base + QStringLiteral(".bmp"), "BMP");
        } else if (i % 10 == 2) {
            // Numbers 2, 22, 42 and so on are 320 x 240, and 12, 32, 52 and so on are 150 x 180;
            // both are smaller than the 480 x 360 box.
            const QSize s = i % 20 == 2 ? QSize(320, 240) : QSize(150, 180);
            TJpegImage::Write(PhotoLike(s.width(), s.height(), quint32(i)), base + QStringLiteral(".jpg"), 90);
        } else {
            // The rest cycle through the eight sizes, e.g. photo0007 takes sizes[7], 2000 x 3000.
            const QSize s = sizes[i % 8];
            TJpegImage::Write(PhotoLike(s.width(), s.height(), quint32(i)), base + QStringLiteral(".jpg"), 90);
        }
        if (i % 100 == 99)
            std::fprintf(stderr, "  made %d pictures\n", i + 1);
    }
}

// Adds the files lying directly in folder, not in subfolders, and their sizes to what the run
// already holds.
void CountOutputs(const QString& folder, TRun& run)
{
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        ++run.files;
        run.bytes += it.fileInfo().size();
    }
}

// Returns the first line of the tool's standard output, waiting at most ten seconds.
QString Version(const QString& tool, const QStringList& arguments)
{
    QProcess p;
    p.start(tool, arguments);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// Luma of a picture as doubles.
std::vector<double> Luma(const QImage& image)
{
    // Converting first lets the loop read any input format, such as an indexed GIF, as 32-bit
    // pixels.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<double> y(size_t(rgb.width()) * size_t(rgb.height()));
    for (int j = 0; j < rgb.height(); ++j) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(j));
        for (int i = 0; i < rgb.width(); ++i)
            y[size_t(j) * size_t(rgb.width()) + size_t(i)] = 0.299 * qRed(line[i]) + 0.587 * qGreen(line[i]) + 0.114 * qBlue(line[i]);
    }
    return y;
}

// The exact area average of the source luma at w x h, in double precision.
std::vector<double> AreaAverage(const std::vector<double>& src, int sw, int sh, int w, int h)
{
    // For each of m output positions, lists the source pixels its span of n / m overlaps and the
    // share of each; e.g. n = 5, m = 2 gives a step of 2.5, and output 0 takes pixels 0, 1 and 2
    // at 0.4, 0.4 and 0.2, which sum to 1.
    auto axis = [](int n, int m) {
        std::vector<std::vector<std::pair<int, double>>> weights(static_cast<size_t>(m));
        const double step = double(n) / m;
        for (int j = 0; j < m; ++j) {
            const double from = j * step, to = (j + 1) * step;
            // When the output is larger than the source the step is below 1, and each output takes
            // a single pixel at weight 1.
            for (int i = int(std::floor(from)); i < std::min(n, int(std::ceil(to))); ++i) {
                const double overlap = std::min(to, i + 1.0) - std::max(from, double(i));
                if (overlap > 0)
                    weights[size_t(j)].push_back({i, overlap / step});
            }
        }
        return weights;
    };
    const auto wx = axis(sw, w), wy = axis(sh, h);
    // Rows are filtered first into a w x sh buffer, then the columns of that buffer; because the
    // weights are separable, this equals the two-dimensional box average.
    std::vector<double> tmp(size_t(w) * size_t(sh));
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (const auto& [i, f] : wx[size_t(x)])
                s += f * src[size_t(y) * size_t(sw) + size_t(i)];
            tmp[size_t(y) * size_t(w) + size_t(x)] = s;
        }
    std::vector<double> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (const auto& [i, f] : wy[size_t(y)])
                s += f * tmp[size_t(i) * size_t(w) + size_t(x)];
            out[size_t(y) * size_t(w) + size_t(x)] = s;
        }
    return out;
}

// Both vectors must have the same length; identical pictures give a mean error near zero and are
// reported as 99 dB instead of an infinite value.
double Psnr(const std::vector<double>& a, const std::vector<double>& b)
{
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i)
        se += (a[i] - b[i]) * (a[i] - b[i]);
    const double mse = se / double(a.size());
    return mse <= 1e-12 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Mean SSIM over 8 x 8 windows, every 4 pixels.
double Ssim(const std::vector<double>& a, const std::vector<double>& b, int w, int h)
{
    // The usual SSIM constants for 8-bit data, (0.01 * 255)^2 and (0.03 * 255)^2.
    const double c1 = 6.5025, c2 = 58.5225;
    double sum = 0;
    int windows = 0;
    for (int y = 0; y + 8 <= h; y += 4)
        for (int x = 0; x + 8 <= w; x += 4) {
            double ma = 0, mb = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    ma += a[size_t(y + j) * size_t(w) + size_t(x + i)];
                    mb += b[size_t(y + j) * size_t(w) + size_t(x + i)];
                }
            ma /= 64;
            mb /= 64;
            double va = 0, vb = 0, cov = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    const double da = a[size_t(y + j) * size_t(w) + size_t(x + i)] - ma;
                    const double db = b[size_t(y + j) * size_t(w) + size_t(x + i)] - mb;
                    va += da * da;
                    vb += db * db;
                    cov += da * db;
                }
            // Variances and covariance use the sample divisor 63 for the 64 pixels.
            va /= 63;
            vb /= 63;
            cov /= 63;
            sum += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    // A picture narrower or lower than 8 pixels has no window and scores 1.
    return windows ? sum / windows : 1.0;
}

// Sums over the compared pictures of one tool at one size, divided by compared when printed.
struct TQuality
{
    double psnr = 0, ssim = 0;
    int compared = 0, sizeDiffers = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    // Set unconditionally, so the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    int count = 1000;
    QString keep;
    // The index advances by one, so every neighbouring pair of arguments is tried as flag and
    // value.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--count")
            count = args[i + 1].toInt();
        if (args[i] == u"--keep")
            keep = args[i + 1];
    }
    QTemporaryDir work;
    const QString root = keep.isEmpty() ? work.path() : keep;
    const QString pictures = root + QStringLiteral("/pictures");
    std::fprintf(stderr, "making %d pictures in %s\n", count, qPrintable(pictures));
    MakePictures(pictures, count);
    qint64 sourceBytes = 0;
    QStringList sources;
    for (const QFileInfo& f : QDir(pictures).entryInfoList(QDir::Files, QDir::Name)) {
        // The number comes from the name after "photo", e.g. photo0007 gives 7, so a kept folder
        // holding more pictures from a larger run is cut back to count.
        const int n = f.completeBaseName().mid(5).toInt();
        if (n < count) {
            sources.append(f.filePath());
            sourceBytes += f.size();
        }
    }
    // The limit is in megabytes; raising it to 1024 lets QImage decode the largest sources for the
    // quality check.
    QImageReader::setAllocationLimit(1024);

    // The cli is looked for in ../cli, relative to the bench's own folder.
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../cli/quorvis-cli");
    const QString mogrify = QStandardPaths::findExecutable(QStringLiteral("mogrify"));
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    std::printf("pictures: %d (%.1f MB), to 200x150 and 480x360 at quality 65, on %d cores\n", int(sources.size()),
                sourceBytes / 1e6, QThread::idealThreadCount());
    std::printf("quorvis-cli: %s\n", qPrintable(QFileInfo(cli).canonicalFilePath()));
    std::printf("mogrify: %s (%s)\n", mogrify.isEmpty() ? "missing" : qPrintable(mogrify),
                qPrintable(mogrify.isEmpty() ? QString() : Version(mogrify, {QStringLiteral("-version")})));
    std::printf("vipsthumbnail: %s (%s)\n", vips.isEmpty() ? "missing" : qPrintable(vips),
                qPrintable(vips.isEmpty() ? QString() : Version(vips, {QStringLiteral("--vips-version")})));

    struct TTool
    {
        QString name;
        QString out200, out480;
        TRun total;
    };
    std::vector<TTool> tools;
    {
        // quorvis-cli writes both sizes into one folder, so out200 and out480 are the same path.
        TTool q{QStringLiteral("quorvis"), root + QStringLiteral("/quorvis"), root + QStringLiteral("/quorvis"), {}};
        QDir(q.out200).removeRecursively();
        QDir().mkpath(q.out200);
        const QString config = root + QStringLiteral("/config");
        QDir(config).removeRecursively();
        // XDG_CONFIG_HOME points at the config folder just removed, so the cli starts without
        // settings left from earlier runs or from the user.
        TRun r = Spawn(cli, {QStringLiteral("resize"), pictures, QStringLiteral("--dest"), q.out200, QStringLiteral("--thumb-size"),
                             QStringLiteral("200x150"), QStringLiteral("--large-size"), QStringLiteral("480x360"),
                             QStringLiteral("--thumb-format"), QStringLiteral("jpg"), QStringLiteral("--large-format"),
                             QStringLiteral("jpg"), QStringLiteral("--quality"), QStringLiteral("65")},
                       {QStringLiteral("XDG_CONFIG_HOME=") + config});
        CountOutputs(q.out200, r);
        q.total = r;
        tools.push_back(q);
    }
    // Runs a peer once per box, each into a folder of its own, and folds both runs into one total:
    // wall and CPU time, bytes and files add up, the peak is the larger of the two, and the exit
    // codes are or-ed so that either failure shows as nonzero.
    auto runPeer = [&](const QString& name, const std::function<TRun(const QString& box, const QString& out)>& one) {
        TTool t{name, root + u'/' + name + QStringLiteral("-200"), root + u'/' + name + QStringLiteral("-480"), {}};
        for (const auto& [box, out] : {std::pair{QStringLiteral("200x150"), t.out200}, std::pair{QStringLiteral("480x360"), t.out480}}) {
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            TRun r = one(box, out);
            CountOutputs(out, r);
            t.total.wall += r.wall;
            t.total.cpu += r.cpu;
            t.total.peakKb = std::max(t.total.peakKb, r.peakKb);
            t.total.bytes += r.bytes;
            t.total.files += r.files;
            t.total.exitCode |= r.exitCode;
        }
        tools.push_back(t);
    };
    if (!mogrify.isEmpty())
        runPeer(QStringLiteral("imagemagick"), [&](const QString& box, const QString& out) {
            // ImageMagick's '>' geometry flag shrinks only pictures larger than the box; all
            // sources go to one mogrify call.
            return Spawn(mogrify, QStringList{QStringLiteral("-path"), out, QStringLiteral("-format"), QStringLiteral("jpg"),
                                              QStringLiteral("-resize"), box + u'>', QStringLiteral("-quality"), QStringLiteral("65")}
                                      + sources);
        });
    if (!vips.isEmpty())
        runPeer(QStringLiteral("vipsthumbnail"), [&](const QString& box, const QString& out) {
            // In vipsthumbnail's output pattern, %s stands for the source's base name and [Q=65]
            // sets the JPEG quality.
            return Spawn(vips, QStringList{QStringLiteral("-s"), box + u'>', QStringLiteral("-o"), out + QStringLiteral("/%s.jpg[Q=65]")}
                                   + sources);
        });

    std::printf("\n%-14s %9s %9s %9s %10s %9s %8s %6s\n", "tool", "pics/s", "wall s", "cpu s", "peak MB", "out MB", "files", "exit");
    // Pictures per second divide the sources by the total wall time, which for a peer covers both
    // of its runs.
    for (const TTool& t : tools)
        std::printf("%-14s %9.1f %9.2f %9.2f %10.1f %9.2f %8d %6d\n", qPrintable(t.name), sources.size() / t.total.wall, t.total.wall,
                    t.total.cpu, t.total.peakKb / 1024.0, t.total.bytes / 1e6, t.total.files, t.total.exitCode);

    // Quality on every tenth picture.
    auto outputOf = [](const TTool& t, const QString& source, bool thumb) {
        const QString base = QFileInfo(source).completeBaseName();
        // Quorvis names the thumbnail with a _sml suffix beside the large picture in its one
        // folder; the peers use the plain name in a folder per size.
        if (t.name == u"quorvis")
            return t.out200 + u'/' + base + (thumb ? QStringLiteral("_sml.jpg") : QStringLiteral(".jpg"));
        return (thumb ? t.out200 : t.out480) + u'/' + base + QStringLiteral(".jpg");
    };
    // Index 0 holds the 480 x 360 figures and index 1 the 200 x 150 ones, following the thumb loop
    // below.
    std::vector<std::array<TQuality, 2>> quality(tools.size());
    std::vector<std::vector<double>> crossPsnr(tools.size(), std::vector<double>(tools.size(), 0));
    int crossCount = 0;
    // s steps through the sorted list of sources, so positions 0, 10, 20 and so on are checked
    // whatever their picture numbers.
    for (int s = 0; s < sources.size(); s += 10) {
        const QImage source = QImage(sources[s]);
        if (source.isNull())
            continue;
        const std::vector<double> luma = Luma(source);
        for (int thumb = 0; thumb < 2; ++thumb) {
            std::vector<std::vector<double>> outs(tools.size());
            QSize common;
            bool sameSize = true;
            for (size_t t = 0; t < tools.size(); ++t) {
                const QImage out(outputOf(tools[t], sources[s], thumb));
                // A missing or unreadable output is not scored and keeps this picture out of the
                // tool-against-tool comparison.
                if (out.isNull()) {
                    sameSize = false;
                    continue;
                }
                // The reference is built at the size each tool chose, so each tool is scored at
                // its own dimensions even when the tools disagree.
                const std::vector<double> ref = AreaAverage(luma, source.width(), source.height(), out.width(), out.height());
                outs[t] = Luma(out);
                TQuality& q = quality[t][size_t(thumb)];
                q.psnr += Psnr(ref, outs[t]);
                q.ssim += Ssim(ref, outs[t], out.width(), out.height());
                ++q.compared;
                if (common.isEmpty())
                    common = out.size();
                else if (common != out.size())
                    sameSize = false;
            }
            // Cross PSNR is summed only when every tool wrote an output and all the outputs have
            // one size; the diagonal, a tool against itself, collects 99 each time but is never
            // printed.
            if (sameSize) {
                ++crossCount;
                for (size_t a = 0; a < tools.size(); ++a)
                    for (size_t b = 0; b < tools.size(); ++b)
                        crossPsnr[a][b] += Psnr(outs[a], outs[b]);
            }
        }
    }
    std::printf("\nagainst an exact area average (luma), every tenth picture:\n%-14s %12s %12s %12s %12s\n", "tool",
                "PSNR 200", "SSIM 200", "PSNR 480", "SSIM 480");
    for (size_t t = 0; t < tools.size(); ++t) {
        // Index 1 is the thumbnail, printed under the 200 columns first.
        const TQuality& a = quality[t][1];
        const TQuality& b = quality[t][0];
        std::printf("%-14s %12.2f %12.4f %12.2f %12.4f\n", qPrintable(tools[t].name), a.compared ? a.psnr / a.compared : 0,
                    a.compared ? a.ssim / a.compared : 0, b.compared ? b.psnr / b.compared : 0, b.compared ? b.ssim / b.compared : 0);
    }
    if (crossCount > 0 && tools.size() > 1) {
        std::printf("\ntool against tool (PSNR, outputs of equal size, %d pairs):\n", crossCount);
        // Only pairs with a before b are printed, since PSNR is symmetric.
        for (size_t a = 0; a < tools.size(); ++a)
            for (size_t b = a + 1; b < tools.size(); ++b)
                std::printf("  %s / %s: %.2f dB\n", qPrintable(tools[a].name), qPrintable(tools[b].name), crossPsnr[a][b] / crossCount);
    }
    if (tools.size() > 1) {
        double best = 0;
        // tools[0] is always quorvis, pushed first, so the peers start at 1, and best is the
        // highest pictures per second among them.
        for (size_t t = 1; t < tools.size(); ++t)
            best = std::max(best, sources.size() / tools[t].total.wall);
        // A ratio above 1 means quorvis resized more pictures per second than the fastest peer.
        std::printf("\nquorvis / fastest peer, pictures per second: %.2f (goal: above 1)\n", (sources.size() / tools[0].total.wall) / best);
    }
    return 0;
}
