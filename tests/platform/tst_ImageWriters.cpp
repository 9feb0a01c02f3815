/*
 * Tests the program's GIF writer and reader, its JPEG encoder and decoder, and its header-only
 * picture size probe. Small pictures are built in memory, encoded, and read back with both the
 * program's code and Qt's readers. Helpers in the anonymous namespace make the pictures and
 * animations, predict what a viewer should display (Composed) and measure per-channel colour error
 * (WorstError). Each *_data table feeds the slot of the same name, which QTest runs once per row.
 * initTestCase switches QStandardPaths to test mode and exports the path of a temporary folder
 * that lives as long as the test object; the size test writes its files there.
 */
#include "TGifReader.h"
#include "TGifWriter.h"
#include "TJpegImage.h"
#include "TPictureSize.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

// Four flat 32x24 quadrants that together cover the whole 64x48 canvas, so no pixel keeps QImage's
// uninitialised contents; the format parameter lets the JPEG test start from ARGB32.
QImage FourColours(QImage::Format format = QImage::Format_RGB32)
{
    QImage image(64, 48, format);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 24, QColor(200, 30, 40));
    painter.fillRect(32, 0, 32, 24, QColor(20, 160, 60));
    painter.fillRect(0, 24, 32, 24, QColor(30, 60, 210));
    painter.fillRect(32, 24, 32, 24, Qt::white);
    return image;
}

// 4096 different colours.
QImage Gradient()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    return image;
}

// Pixel i, counted in reading order across 16 columns, gets red i, so any count up to 256 gives
// that many distinct colours. The 16x17 canvas starts fully transparent, so up to 256 colours
// still leave transparent pixels. Without transparency it is cropped to whole rows: 256 gives
// (256+15)/16 = 16 full rows and no transparent pixel.
QImage DistinctColours(int count, bool withTransparency)
{
    QImage image(16, 17, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < count; ++i)
        image.setPixel(i % 16, i / 16, qRgb(i, 255 - i, (i * 7) % 256));
    if (!withTransparency)
        image = image.copy(0, 0, 16, (count + 15) / 16);
    return image;
}

QImage WithHoles(QImage image)
{
    // ARGB32 is needed to set alpha below; the loop then clears the 16x16 square from (8,8) to
    // (23,23).
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    // Just under and just over half opaque.
    for (int x = 0; x < image.width(); ++x) {
        // Alpha 127 must read back transparent and 128 opaque, because gifRoundTrip treats alpha
        // below 128 as transparent; these two rows sit on either side of that threshold.
        image.setPixel(x, 1, qRgba(10, 20, 30, 127));
        image.setPixel(x, 2, qRgba(200, 100, 50, 128));
    }
    return image;
}

// Anti-aliasing gives the disc's rim many partial alpha values, so the GIF alpha threshold is
// checked on edge pixels under a zero-tolerance comparison.
QImage SmoothDisc()
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 140, 30));
    painter.drawEllipse(QRectF(4.5, 4.5, 31, 31));
    return image;
}

// Pseudo-random texture, the same on every run.
QImage Detailed()
{
    QImage image(160, 120, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            // Masking with 63 keeps six bits, so noise runs from 0 to 63. It is added to smooth
            // ramps that wrap at 256, so neighbouring pixels differ enough to make JPEG quality
            // matter.
            const int noise = int((seed >> 16) & 63);
            image.setPixel(x, y, qRgb((x + noise) % 256, (y * 2 + noise) % 256, (x + y + noise) % 256));
        }
    }
    return image;
}

// Qt::transparent as colour fills with alpha 0.
QImage Filled(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Three frames of few colours: a green ground with a transparent corner, a red
// square drawn over it, then a blue square on a cleared canvas.
std::vector<TGifFrame> ThreeFrames()
{
    const QSize size(24, 16);
    QImage ground = Filled(size, QColor(40, 150, 70));
    {
        QPainter painter(&ground);
        // Source mode writes the transparent colour itself; the default source-over would leave
        // the green showing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 6, 4, Qt::transparent);
    }
    QImage red = Filled(size, Qt::transparent);
    // The temporary painter is destroyed at the end of the statement, which ends painting before
    // the image is copied into the frame list.
    QPainter(&red).fillRect(2, 6, 8, 8, QColor(210, 40, 50));
    QImage blue = Filled(size, Qt::transparent);
    QPainter(&blue).fillRect(14, 2, 8, 8, QColor(30, 60, 200));
    // The frames carry different delays and disposal methods, so the round trip checks that each
    // is kept per frame.
    return {
        {ground, 10, TGifDisposal::Keep, false, true},
        {red, 25, TGifDisposal::RestoreBackground, true, true},
        {blue, 150, TGifDisposal::RestorePrevious, false, true},
    };
}

// Two opaque frames of thousands of colours each, different enough that each
// needs its own colour table, then a transparent one.
std::vector<TGifFrame> ManyColourFrames()
{
    QImage first = Gradient();
    // Mirrored and turned a quarter, the 64x64 gradient stays 64x64, so all three frames share one
    // canvas size.
    QImage second = Gradient().mirrored(true, false).transformed(QTransform().rotate(90));
    QImage third = WithHoles(Gradient().mirrored(false, true));
    return {
        {first, 12, TGifDisposal::Unspecified, false, false},
        {second, 12, TGifDisposal::Keep, false, false},
        {third, 40, TGifDisposal::RestoreBackground, false, true},
    };
}

// What a viewer shows while each frame is up, for frames that cover the canvas.
std::vector<QImage> Composed(const std::vector<TGifFrame>& frames)
{
    std::vector<QImage> shown;
    // The canvas starts fully transparent at the first frame's size.
    QImage canvas = Filled(frames.front().image.size(), Qt::transparent);
    for (const TGifFrame& frame : frames) {
        const QImage before = canvas;
        const QImage source = frame.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb c = source.pixel(x, y);
                // A frame without the transparent flag draws every pixel. With the flag, only
                // pixels at least half opaque draw. Each drawn pixel is forced fully opaque,
                // matching the writer's threshold.
                if (!frame.transparent || qAlpha(c) >= 128)
                    canvas.setPixel(x, y, c | 0xFF000000u);
            }
        }
        // The frame is recorded before disposal, because disposal only changes what the next frame
        // is drawn over.
        shown.push_back(canvas);
        // RestoreBackground clears to transparent and RestorePrevious returns to the canvas as it
        // was before this frame; Keep and Unspecified leave it as drawn.
        if (frame.disposal == TGifDisposal::RestoreBackground)
            canvas.fill(Qt::transparent);
        else if (frame.disposal == TGifDisposal::RestorePrevious)
            canvas = before;
    }
    return shown;
}

// The largest channel difference over the opaque pixels; -1 when a pixel's
// transparency differs.
int WorstError(const QImage& want, const QImage& got, qint64* total = nullptr)
{
    // Dimensions come from want, so got must be at least as large. Pixels transparent in both
    // images are skipped, so their colour never counts.
    int worst = 0;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            const QRgb w = want.pixel(x, y);
            const QRgb g = got.pixel(x, y);
            if ((qAlpha(w) == 0) != (qAlpha(g) == 0))
                return -1;
            if (qAlpha(w) == 0)
                continue;
            const int error = std::max({std::abs(qRed(w) - qRed(g)), std::abs(qGreen(w) - qGreen(g)),
                                        std::abs(qBlue(w) - qBlue(g))});
            worst = std::max(worst, error);
            // total is only added to, never reset, so callers start it at zero.
            if (total)
                *total += error;
        }
    }
    return worst;
}

QStringList FilesIn(const QString& folder)
{
    // Every entry except . and .., hidden and system ones included, so a leftover temporary of any
    // name makes the list non-empty.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray EncodeAs(const QString& kind, const QImage& image)
{
    // JPEG quality 75 matches WriteAs, so bytes written to disk can be compared with these; any
    // kind other than gif goes to JPEG.
    return kind == QLatin1String("gif") ? TGifWriter::Encode(image) : TJpegImage::Encode(image, 75);
}

bool WriteAs(const QString& kind, const QImage& image, const QString& fileName)
{
    return kind == QLatin1String("gif") ? TGifWriter::Write(image, fileName) : TJpegImage::Write(image, fileName, 75);
}

} // namespace

// Lets QTest hold frame lists in data columns and QFETCH them.
Q_DECLARE_METATYPE(std::vector<TGifFrame>)

class tst_ImageWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void gifRoundTrip_data();
    void gifRoundTrip();
    void gifOfNullImageFails();

    void animationRoundTrip_data();
    void animationRoundTrip();
    void animationGivesTheSameBytesTwice();
    void animationOfUnequalFramesFails_data();
    void animationOfUnequalFramesFails();
    void stillGifReadsAsOneFrame_data();
    void stillGifReadsAsOneFrame();
    void gifReadOfOtherBytesGivesNothing_data();
    void gifReadOfOtherBytesGivesNothing();

    void jpegRoundTrip_data();
    void jpegRoundTrip();
    void jpegLowerQualityGivesSmallerFile();
    void jpegQualityOutsideRangeIsClamped();
    void jpegDecodeOfGarbageGivesNullImage_data();
    void jpegDecodeOfGarbageGivesNullImage();
    void pictureSizeFromTheHeader_data();
    void pictureSizeFromTheHeader();

    void writeReplacesFileAndLeavesNoTemporary_data();
    void writeReplacesFileAndLeavesNoTemporary();
    void writeIntoMissingFolderFailsCleanly_data();
    void writeIntoMissingFolderFailsCleanly();

private:
    // Kept for the whole run and removed when the test object is destroyed.
    QTemporaryDir m_home;
};

namespace {

// A flat blue picture in the named format. GIF comes through the program's writer and every other
// name through Qt's writer for it; a failed save leaves the bytes empty.
QByteArray Encoded(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    if (qstrcmp(format, "GIF") == 0)
        return TGifWriter::Encode(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG with an EXIF block before its frame, giving the orientation in the
// byte order given.
QByteArray WithOrientation(QByteArray jpeg, int orientation, bool little)
{
    QByteArray tiff = little ? QByteArray("II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18)
                             : QByteArray("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 18);
    // The orientation goes where the chosen byte order puts a small number's low byte: first in
    // little-endian, second in big-endian.
    tiff += little ? QByteArray(1, char(orientation)) + QByteArray(3, 0) : QByteArray(1, 0) + QByteArray(1, char(orientation)) + QByteArray(2, 0);
    tiff += QByteArray(4, 0);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The length counts its own two bytes plus the payload, high byte first. Inserting at 2 puts
    // the segment right after the start-of-image marker.
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
    return jpeg.insert(2, segment);
}

// A comment of `size` bytes put in front of everything else of a JPEG, so
// that its frame header (and any EXIF block) starts that far into the file.
QByteArray WithComment(QByteArray jpeg, int size)
{
    QByteArray segment("\xff\xfe", 2);
    // Length is size + 2, high byte first, so sizes up to 65533 fit. Inserting at 2 puts the
    // comment ahead of any segment already there, an EXIF one included.
    segment.append(char((size + 2) >> 8)).append(char((size + 2) & 0xff)).append(QByteArray(size, 'c'));
    return jpeg.insert(2, segment);
}

} // namespace

void tst_ImageWriters::pictureSizeFromTheHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // A 40x30 red JPEG from the program's encoder; most rows alter it.
    const QByteArray jpeg = TJpegImage::Encode([] { QImage i(40, 30, QImage::Format_RGB32); i.fill(Qt::red); return i; }(), 80);
    QTest::newRow("jpeg") << jpeg << QSize(40, 30);
    QTest::newRow("jpeg upright") << WithOrientation(jpeg, 1, false) << QSize(40, 30);
    // EXIF orientations 6 and 8 are quarter turns and swap width and height, 3 is a half turn and
    // keeps them, and 9 is outside the valid range and is ignored.
    QTest::newRow("jpeg turned right, big-endian") << WithOrientation(jpeg, 6, false) << QSize(30, 40);
    QTest::newRow("jpeg turned left, little-endian") << WithOrientation(jpeg, 8, true) << QSize(30, 40);
    QTest::newRow("jpeg upside down") << WithOrientation(jpeg, 3, true) << QSize(40, 30);
    QTest::newRow("jpeg orientation out of range") << WithOrientation(jpeg, 9, true) << QSize(40, 30);
    // The file is read in one go as far as 16 kB: a header that goes on past
    // that is read through from the file.
    QTest::newRow("jpeg frame 40 kB in") << WithComment(WithComment(jpeg, 20000), 20000) << QSize(40, 30);
    QTest::newRow("jpeg turned by an exif block 20 kB in") << WithComment(WithOrientation(jpeg, 6, false), 20000) << QSize(30, 40);
    // Its frame header's last byte the file's 16,384th: read in the one go.
    const int frame = int(jpeg.indexOf(QByteArray("\xff\xc0", 2)));
    // The comment segment adds 4 + size bytes, so the marker lands at 16384 - 9, and the nine
    // bytes from marker through width end at index 16383. With frame 100: size 16271, marker at
    // 16375.
    QTest::newRow("jpeg frame ending at 16 kB") << WithComment(jpeg, 16384 - 9 - 4 - frame) << QSize(40, 30);
    // A 30,000-byte comment cut at 20,000 leaves no frame header at all.
    QTest::newRow("jpeg cut 20 kB in") << WithComment(jpeg, 30000).left(20000) << QSize();
    QTest::newRow("png") << Encoded(17, 9, "PNG") << QSize(17, 9);
    QTest::newRow("gif") << Encoded(12, 5, "GIF") << QSize(12, 5);
    QTest::newRow("bmp") << Encoded(21, 13, "BMP") << QSize(21, 13);
    // A picture that cannot be read has no size, rather than a wrong one.
    QTest::newRow("jpeg cut before its frame") << jpeg.left(20) << QSize();
    // A segment whose stated length runs far past the ten bytes given.
    QTest::newRow("jpeg segment longer than the file") << QByteArray("\xff\xd8\xff\xe0\xff\xf0JFIF", 10) << QSize();
    // Damaged EXIF offsets are ignored, and the frame header's size stands unturned.
    QTest::newRow("exif that points past its end") << WithOrientation(jpeg, 6, false).replace(QByteArray("\0\0\0\x08\0\x01", 6), QByteArray("\x7f\0\0\x08\0\x01", 6)) << QSize(40, 30);
    // A malformed BMP header must give no size rather than a wrong one.
    QTest::newRow("bmp as tall as no picture can be") << QByteArray::fromBase64("Qk1HSUY4GgCMjIyMjIyMjIyMYa4AAAAAAIA=") << QSize();
    // Offset 22 holds the BMP height, and a negative height means rows are stored top down; the
    // size reported uses its absolute value, 13.
    QTest::newRow("bmp drawn top down") << [] { QByteArray b = Encoded(21, 13, "BMP"); qint32 h = -13; memcpy(b.data() + 22, &h, 4); return b; }() << QSize(21, 13);
    QTest::newRow("text") << QByteArray("not a picture at all") << QSize();
    QTest::newRow("nothing") << QByteArray() << QSize();
}

void tst_ImageWriters::pictureSizeFromTheHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    // Each row is checked from memory and again from a file, because files are read in a first 16
    // kB piece and then further.
    QCOMPARE(TPictureSize::OfBytes(bytes), size);
    const QString file = m_home.filePath(QStringLiteral("picture"));
    QFile out(file);
    // Truncate is needed because the same file name is reused by every row, and a longer earlier
    // row must not leave bytes behind.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    QCOMPARE(TPictureSize::Of(file), size);
    QCOMPARE(TPictureSize::Of(m_home.filePath(QStringLiteral("no such picture"))), QSize());
}

void tst_ImageWriters::initTestCase()
{
    // Test mode sends QStandardPaths to test locations instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_home.isValid());
    // Exported only after the folder is known to be valid, and before any test slot runs.
    qputenv("QUORVIS_HOME", m_home.path().toUtf8());
}

void tst_ImageWriters::gifRoundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("meanTolerance");

    QTest::newRow("four flat colours") << FourColours() << 0 << 0;
    // 256 colours exactly fill a GIF's largest colour table, so no error is allowed.
    QTest::newRow("exactly 256 colours") << DistinctColours(256, false) << 0 << 0;
    // 255 colours plus one transparent entry still make 256.
    QTest::newRow("255 colours and transparency") << DistinctColours(255, true) << 0 << 0;
    // 257 entries cannot fit, so colours must merge: small worst and mean errors are allowed.
    QTest::newRow("256 colours and transparency") << DistinctColours(256, true) << 8 << 1;
    // The tolerances are a worst channel error of 24 and a mean of 6 over opaque pixels.
    QTest::newRow("4096 colours") << Gradient() << 24 << 6;
    QTest::newRow("4096 colours with holes") << WithHoles(Gradient()) << 24 << 6;
    QTest::newRow("anti-aliased disc on transparent") << SmoothDisc() << 0 << 0;
    QTest::newRow("all transparent") << [] { QImage i(9, 5, QImage::Format_ARGB32); i.fill(Qt::transparent); return i; }() << 0 << 0;
    QTest::newRow("one pixel") << [] { QImage i(1, 1, QImage::Format_RGB32); i.fill(QColor(1, 2, 3)); return i; }() << 0 << 0;
    // An Indexed8 source must give the same pixels as its RGB original.
    QTest::newRow("indexed source") << FourColours().convertToFormat(QImage::Format_Indexed8) << 0 << 0;
}

// Reading back with Qt's own GIF reader: same size, every pixel that was at
// least half opaque comes back opaque and near its colour, every other pixel
// comes back transparent. The same picture always gives the same bytes.
void tst_ImageWriters::gifRoundTrip()
{
    QFETCH(QImage, image);
    QFETCH(int, tolerance);
    QFETCH(int, meanTolerance);

    const QByteArray bytes = TGifWriter::Encode(image);
    QVERIFY(bytes.startsWith("GIF89a"));
    // A copy must encode to identical bytes, so the output depends only on the pixels.
    QCOMPARE(TGifWriter::Encode(image.copy()), bytes);

    // Qt's reader gives an independent check; ARGB32 makes pixel() carry alpha for the comparisons
    // below.
    const QImage read = QImage::fromData(bytes, "GIF").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!read.isNull());
    QCOMPARE(read.size(), image.size());

    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    qint64 total = 0;
    qint64 opaque = 0;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb want = source.pixel(x, y);
            const QRgb got = read.pixel(x, y);
            // Alpha below 128 must read back as exactly 0, anything else as exactly 255.
            if (qAlpha(want) < 128) {
                if (qAlpha(got) != 0)
                    QFAIL(qPrintable(QString("pixel %1,%2 should be transparent").arg(x).arg(y)));
                continue;
            }
            if (qAlpha(got) != 255)
                QFAIL(qPrintable(QString("pixel %1,%2 should be opaque").arg(x).arg(y)));
            const int error = std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                                        std::abs(qBlue(want) - qBlue(got))});
            worst = std::max(worst, error);
            total += error;
            ++opaque;
        }
    }
    QVERIFY2(worst <= tolerance, qPrintable(QString("worst channel error %1").arg(worst)));
    // The mean is checked as total <= meanTolerance * opaque to stay in integers. It is skipped
    // for an all-transparent picture, where opaque is 0.
    if (opaque > 0)
        QVERIFY2(total <= meanTolerance * opaque, qPrintable(QString("mean error %1").arg(double(total) / double(opaque))));
}

void tst_ImageWriters::gifOfNullImageFails()
{
    // A null picture gives empty bytes, Write returns false, and nothing is created in the folder.
    QVERIFY(TGifWriter::Encode(QImage()).isEmpty());
    QTemporaryDir dir;
    QVERIFY(!TGifWriter::Write(QImage(), dir.filePath("null.gif")));
    QVERIFY(FilesIn(dir.path()).isEmpty());
}

void tst_ImageWriters::animationRoundTrip_data()
{
    QTest::addColumn<std::vector<TGifFrame>>("frames");
    QTest::addColumn<bool>("loopForever");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("meanTolerance");

    QTest::newRow("few colours, looping") << ThreeFrames() << true << 0 << 0;
    QTest::newRow("few colours, played once") << ThreeFrames() << false << 0 << 0;
    // Thousands of colours a frame force colour reduction per frame, so errors are allowed.
    QTest::newRow("thousands of colours a frame") << ManyColourFrames() << true << 24 << 6;
}

// Written, read back by the program's reader and by Qt's: every frame keeps
// its delay, disposal, user-input flag and transparency, and shows what a viewer
// composes from the frames.
void tst_ImageWriters::animationRoundTrip()
{
    QFETCH(std::vector<TGifFrame>, frames);
    QFETCH(bool, loopForever);
    QFETCH(int, tolerance);
    QFETCH(int, meanTolerance);

    QTemporaryDir dir;
    const QString fileName = dir.filePath("animation.gif");
    QVERIFY(TGifWriter::WriteAnimation(frames, loopForever, fileName));
    // The animation is the folder's only entry: no temporary file is left beside it.
    QCOMPARE(FilesIn(dir.path()), QStringList{"animation.gif"});

    const TGifAnimation read = TGifReader::Read(fileName);
    QCOMPARE(read.canvas, frames.front().image.size());
    QCOMPARE(read.frames.size(), frames.size());
    QCOMPARE(read.LoopsForever(), loopForever);
    // loopCount 0 means loop forever; an animation played once reads back as NoLoop.
    QCOMPARE(read.loopCount, loopForever ? 0 : TGifAnimation::NoLoop);

    // Expected pictures come from Composed, so the reader must return each frame already drawn
    // over the earlier ones, with disposal applied.
    const std::vector<QImage> shown = Composed(frames);
    for (size_t i = 0; i < frames.size(); ++i) {
        const TGifFrame& got = read.frames[i];
        QCOMPARE(got.delayHundredths, frames[i].delayHundredths);
        QCOMPARE(got.disposal, frames[i].disposal);
        QCOMPARE(got.userInput, frames[i].userInput);
        QCOMPARE(got.transparent, frames[i].transparent);
        QCOMPARE(got.image.format(), QImage::Format_ARGB32);
        qint64 total = 0;
        const int worst = WorstError(shown[i], got.image, &total);
        QVERIFY2(worst >= 0, qPrintable(QString("frame %1: transparency differs").arg(i)));
        QVERIFY2(worst <= tolerance, qPrintable(QString("frame %1: worst channel error %2").arg(i).arg(worst)));
        // Here the mean is over every pixel of the frame, transparent ones included.
        const qint64 pixels = qint64(got.image.width()) * got.image.height();
        QVERIFY2(total <= meanTolerance * pixels,
                 qPrintable(QString("frame %1: mean error %2").arg(i).arg(double(total) / double(pixels))));
    }

    // Qt's reader must also see every frame and the canvas size.
    QImageReader qt(fileName);
    QCOMPARE(qt.imageCount(), int(frames.size()));
    QCOMPARE(qt.read().size(), frames.front().image.size());
}

void tst_ImageWriters::animationGivesTheSameBytesTwice()
{
    const QByteArray bytes = TGifWriter::EncodeAnimation(ThreeFrames(), true);
    QVERIFY(bytes.startsWith("GIF89a"));
    // NETSCAPE2.0 names the application extension GIF viewers read for looping.
    QVERIFY(bytes.contains("NETSCAPE2.0"));
    // New frame lists each time, so equal bytes show the output depends only on the input.
    QCOMPARE(TGifWriter::EncodeAnimation(ThreeFrames(), true), bytes);

    const QByteArray many = TGifWriter::EncodeAnimation(ManyColourFrames(), true);
    QVERIFY(!many.isEmpty());
    QCOMPARE(TGifWriter::EncodeAnimation(ManyColourFrames(), true), many);
}

void tst_ImageWriters::animationOfUnequalFramesFails_data()
{
    QTest::addColumn<std::vector<TGifFrame>>("frames");

    // Each list breaks one rule in an otherwise valid animation: the second frame is cropped to
    // 10x10, the third is null, or the first delay is 70000, above the 65535 a GIF's 16-bit delay
    // field holds.
    std::vector<TGifFrame> sizes = ThreeFrames();
    sizes[1].image = sizes[1].image.copy(0, 0, 10, 10);
    std::vector<TGifFrame> null = ThreeFrames();
    null[2].image = QImage();
    std::vector<TGifFrame> delay = ThreeFrames();
    delay[0].delayHundredths = 70000;

    QTest::newRow("no frames") << std::vector<TGifFrame>();
    QTest::newRow("frames of different sizes") << sizes;
    QTest::newRow("a null frame") << null;
    QTest::newRow("a delay GIF cannot hold") << delay;
}

void tst_ImageWriters::animationOfUnequalFramesFails()
{
    QFETCH(std::vector<TGifFrame>, frames);
    // Every case must fail both in memory and on disk, leaving the folder empty.
    QVERIFY(TGifWriter::EncodeAnimation(frames, true).isEmpty());
    QTemporaryDir dir;
    QVERIFY(!TGifWriter::WriteAnimation(frames, true, dir.filePath("bad.gif")));
    QVERIFY(FilesIn(dir.path()).isEmpty());
}

void tst_ImageWriters::stillGifReadsAsOneFrame_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("transparent");

    QTest::newRow("opaque") << FourColours() << false;
    QTest::newRow("with holes") << WithHoles(FourColours()) << true;
}

void tst_ImageWriters::stillGifReadsAsOneFrame()
{
    QFETCH(QImage, image);
    QFETCH(bool, transparent);

    const TGifAnimation read = TGifReader::Decode(TGifWriter::Encode(image));
    QCOMPARE(read.frames.size(), size_t(1));
    QCOMPARE(read.canvas, image.size());
    // A still picture reads back with defaults: no loop, delay 0, Unspecified disposal and no user
    // input.
    QCOMPARE(read.loopCount, TGifAnimation::NoLoop);
    const TGifFrame& frame = read.frames.front();
    QCOMPARE(frame.delayHundredths, 0);
    QCOMPARE(frame.disposal, TGifDisposal::Unspecified);
    QCOMPARE(frame.userInput, false);
    QCOMPARE(frame.transparent, transparent);
    // The one composed frame must match exactly, transparency included.
    QCOMPARE(WorstError(Composed({TGifFrame{image, 0, TGifDisposal::Unspecified, false, transparent}}).front(),
                        frame.image), 0);
}

void tst_ImageWriters::gifReadOfOtherBytesGivesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray animation = TGifWriter::EncodeAnimation(ThreeFrames(), true);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        FourColours().save(&buffer, "PNG");
    }
    QByteArray huge = TGifWriter::Encode(FourColours());
    // Bytes 6 to 9 of a GIF are the canvas width and height, 16 bits each; 0xFF in all four claims
    // 65535 x 65535 pixels, which the reader must refuse.
    huge[6] = char(0xFF);
    huge[7] = char(0xFF);
    huge[8] = char(0xFF);
    huge[9] = char(0xFF);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("GIF89a but nothing a picture needs");
    QTest::newRow("png picture") << png;
    QTest::newRow("jpeg picture") << TJpegImage::Encode(FourColours(), 80);
    // Ten bytes stop inside the 13 bytes of signature and screen descriptor.
    QTest::newRow("cut in the header") << animation.left(10);
    QTest::newRow("cut in the colour table") << animation.left(30);
    QTest::newRow("cut in the second frame") << animation.left(animation.size() * 2 / 3);
    // Dropping the last byte removes the GIF trailer, and the reader must reject that.
    QTest::newRow("trailer missing") << animation.left(animation.size() - 1);
    QTest::newRow("a canvas too large to hold") << huge;
}

void tst_ImageWriters::gifReadOfOtherBytesGivesNothing()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(TGifReader::Decode(bytes).IsEmpty());

    QTemporaryDir dir;
    QFile file(dir.filePath("bad.gif"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // A file with the same bytes, and a file that does not exist, must both give nothing.
    QVERIFY(TGifReader::Read(file.fileName()).IsEmpty());
    QVERIFY(TGifReader::Read(dir.filePath("missing.gif")).IsEmpty());
}

void tst_ImageWriters::jpegRoundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QImage>("expected");

    QTest::newRow("colour") << FourColours() << FourColours();

    QImage grey(64, 48, QImage::Format_Grayscale8);
    grey.fill(40);
    QPainter(&grey).fillRect(32, 0, 32, 48, QColor(220, 220, 220));
    // Grey input must decode as RGB32 with equal channels.
    QImage greyExpected(64, 48, QImage::Format_RGB32);
    greyExpected.fill(QColor(40, 40, 40));
    QPainter(&greyExpected).fillRect(32, 0, 32, 48, QColor(220, 220, 220));
    QTest::newRow("grey scale") << grey << greyExpected;

    QImage alpha = FourColours(QImage::Format_ARGB32);
    QPainter painter(&alpha);
    // Source mode writes transparent pixels instead of blending them away.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, 32, 48, Qt::transparent);
    // The painter must end before the image is copied into the data row.
    painter.end();
    QImage onWhite = FourColours();
    // JPEG holds no alpha, so transparent pixels are expected back as white.
    QPainter(&onWhite).fillRect(0, 0, 32, 48, Qt::white);
    QTest::newRow("transparency laid on white") << alpha << onWhite;
}

void tst_ImageWriters::jpegRoundTrip()
{
    QFETCH(QImage, image);
    QFETCH(QImage, expected);

    const QByteArray bytes = TJpegImage::Encode(image, 90);
    // A JPEG starts with the start-of-image marker followed by another marker.
    QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
    QCOMPARE(TJpegImage::Encode(image, 90), bytes);

    const QImage decoded = TJpegImage::Decode(bytes);
    QCOMPARE(decoded.size(), image.size());
    // Decode returns RGB32 for every input, grey included.
    QCOMPARE(decoded.format(), QImage::Format_RGB32);
    // Qt's own reader agrees on the size, so the file is a JPEG that others read.
    QCOMPARE(QImage::fromData(bytes, "JPEG").size(), image.size());

    // Samples the centre of each 32x24 quadrant, (16,12), (48,12), (16,36) and (48,36), away from
    // block edges where JPEG blurs colours.
    for (int y = 12; y < image.height(); y += 24) {
        for (int x = 16; x < image.width(); x += 32) {
            const QColor want = expected.pixelColor(x, y);
            const QColor got = decoded.pixelColor(x, y);
            const int error = std::max({std::abs(want.red() - got.red()), std::abs(want.green() - got.green()),
                                        std::abs(want.blue() - got.blue())});
            QVERIFY2(error <= 10, qPrintable(QString("at %1,%2 want %3 got %4").arg(x).arg(y).arg(want.name(), got.name())));
        }
    }
}

void tst_ImageWriters::jpegLowerQualityGivesSmallerFile()
{
    const QImage image = Detailed();
    const QByteArray low = TJpegImage::Encode(image, 10);
    const QByteArray high = TJpegImage::Encode(image, 90);
    QVERIFY(!low.isEmpty());
    // The noisy texture makes size depend on quality: quality 10 must give fewer bytes than 90 and
    // still decode at full size.
    QVERIFY2(low.size() < high.size(), qPrintable(QString("%1 >= %2").arg(low.size()).arg(high.size())));
    QCOMPARE(TJpegImage::Decode(low).size(), image.size());
}

void tst_ImageWriters::jpegQualityOutsideRangeIsClamped()
{
    const QImage image = Detailed();
    // Equal bytes show that quality is clamped to 1..100: 0 and -5 act as 1, and 250 as 100.
    QCOMPARE(TJpegImage::Encode(image, 0), TJpegImage::Encode(image, 1));
    QCOMPARE(TJpegImage::Encode(image, -5), TJpegImage::Encode(image, 1));
    QCOMPARE(TJpegImage::Encode(image, 250), TJpegImage::Encode(image, 100));
}

void tst_ImageWriters::jpegDecodeOfGarbageGivesNullImage_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray jpeg = TJpegImage::Encode(FourColours(), 80);
    QByteArray noise("\xFF\xD8\xFF", 3);
    quint32 seed = 7;
    // The noise is the same every run; each step takes the top byte of the seed.
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.append(char(seed >> 24));
    }

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("this is not a picture at all");
    QTest::newRow("gif picture") << TGifWriter::Encode(FourColours());
    QTest::newRow("jpeg cut in its header") << jpeg.left(40);
    QTest::newRow("jpeg signature then noise") << noise;

    // A small picture whose frame header claims 20,000 x 6,000 pixels: refused
    // before 480 MB are asked for.
    QByteArray huge = jpeg;
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    QVERIFY(frame > 0);
    // Height then width, high byte first, sit five bytes after the SOF0 marker, past the length
    // and precision.
    const char claimed[] = {char(6000 >> 8), char(6000 & 0xFF), char(20000 >> 8), char(20000 & 0xFF)};
    huge.replace(frame + 5, 4, claimed, 4);
    QTest::newRow("jpeg header claiming 120 megapixels") << huge;
}

void tst_ImageWriters::jpegDecodeOfGarbageGivesNullImage()
{
    QFETCH(QByteArray, bytes);
    // Null must come from the bytes and from a file holding them.
    QVERIFY(TJpegImage::Decode(bytes).isNull());

    QTemporaryDir dir;
    QFile file(dir.filePath("bad.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QVERIFY(TJpegImage::Read(file.fileName()).isNull());
}

void tst_ImageWriters::writeReplacesFileAndLeavesNoTemporary_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("gif") << QString("gif");
    QTest::newRow("jpeg") << QString("jpg");
}

void tst_ImageWriters::writeReplacesFileAndLeavesNoTemporary()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString fileName = dir.filePath("picture." + kind);
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The existing file with other contents must be replaced, not appended to.
        old.write("old contents");
    }
    const QImage image = FourColours();
    QVERIFY(WriteAs(kind, image, fileName));

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes equal the in-memory encoding at the same quality.
    QCOMPARE(file.readAll(), EncodeAs(kind, image));
    // Only the picture remains: no temporary file beside it.
    QCOMPARE(FilesIn(dir.path()), QStringList{"picture." + kind});
    if (kind == QLatin1String("jpg"))
        QCOMPARE(TJpegImage::Read(fileName).size(), image.size());
}

void tst_ImageWriters::writeIntoMissingFolderFailsCleanly_data()
{
    // Reuses the gif and jpg rows.
    writeReplacesFileAndLeavesNoTemporary_data();
}

void tst_ImageWriters::writeIntoMissingFolderFailsCleanly()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString fileName = dir.filePath("missing/picture." + kind);
    // These writers do not make missing folders: the write fails, no folder is created and the
    // temporary folder stays empty.
    QVERIFY(!WriteAs(kind, FourColours(), fileName));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    QVERIFY(FilesIn(dir.path()).isEmpty());
    QVERIFY(TJpegImage::Read(fileName).isNull());
}

QTEST_MAIN(tst_ImageWriters)

#include "tst_ImageWriters.moc"
