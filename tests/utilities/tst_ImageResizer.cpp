/*
 * Tests the picture resizer from its arithmetic up to whole batches. TPictureScaling fits sizes
 * into boxes, draws borders and cuts captions, and TSmoothResampler resamples single lines and
 * whole images. TImageResizer loads pictures, applying the orientation tag, and writes a thumbnail
 * and a large picture for one picture (Generate) or for each picture in a folder (Batch). Input
 * pictures are made in memory by Photo, written as JPEG or BMP by WritePicture, or built byte by
 * byte for the orientation and oversize cases. Several tests check that no source file is written
 * over, and the last checks how TResizerSettings clamps and keeps stored values.
 */
#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"
#include "TImageResizer.h"
#include "TJpegImage.h"
#include "TPictureScaling.h"
#include "TRecordingProgress.h"
#include "TResizerSettings.h"
#include "TSmoothResampler.h"
#include "TUserSettings.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QTest>

namespace {

// A picture whose every pixel differs from its neighbours, so that any
// sample read from the wrong place shows.
QImage Photo(int width, int height)
{
    // Each channel follows its own formula, so neighbouring pixels differ: blue is (3x + 11y) mod
    // 256, giving 0 at (0, 0), 3 at (1, 0) and 11 at (0, 1).
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * 3 + y * 11) % 256));
    return image;
}

void WritePicture(const QString& file, const QImage& image)
{
    // Only a .jpg suffix, in any case, gives a JPEG at quality 90; every other suffix gets BMP
    // bytes, so Tulip.Bmp and rose.bmp are real bitmaps.
    const QString suffix = QFileInfo(file).suffix().toLower();
    QByteArray bytes;
    if (suffix == u"jpg") {
        bytes = TJpegImage::Encode(image, 90);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A failing QVERIFY in this void helper returns only from the helper.
        QVERIFY(image.save(&buffer, "BMP"));
    }
    WriteTestFile(file, bytes);
}

// A JPEG carrying an orientation tag, as phones write them: the stored
// pixels lie on their side and the tag says how to turn them.
QByteArray JpegWithOrientation(const QImage& stored, quint16 orientation)
{
    // The encoded JPEG is expected to begin with the two-byte start-of-image marker, since the new
    // segment is placed directly after those two bytes.
    const QByteArray jpeg = TJpegImage::Encode(stored, 95);
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                          // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);        // Orientation, SHORT, 1
    // The orientation value is written low byte first, and two zero bytes then fill the entry's
    // four-byte value field.
    tiff += char(orientation & 0xFF);
    tiff += char(orientation >> 8);
    tiff += QByteArray("\0\0", 2);
    tiff += QByteArray("\0\0\0\0", 4);                        // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The segment length counts its own two bytes and the payload but not the marker, and it is
    // written high byte first.
    const int length = int(payload.size()) + 2;
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A JPEG whose frame header promises 30000 x 30000 pixels: a small picture
// with its size rewritten.
QByteArray ForgedHugeJpeg()
{
    QByteArray jpeg = TJpegImage::Encode(QImage(16, 16, QImage::Format_RGB32), 80);
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // Without the marker there is nothing to forge, so an empty array is returned.
    if (frame < 0)
        return QByteArray();
    // The two 16-bit fields at offsets 5 and 7 from the marker are both set to 30000, high byte
    // first.
    for (int at : {5, 7}) {
        jpeg[frame + at] = char(30000 >> 8);
        jpeg[frame + at + 1] = char(30000 & 0xFF);
    }
    return jpeg;
}

QSize ImageSize(const QString& file)
{
    // QImageReader reads the size from the file header without decoding the picture; an unreadable
    // file gives an invalid size.
    QImageReader reader(file);
    return reader.size();
}

// Default settings with both outputs set to JPEG, used where the overwrite cases need file names
// ending in .jpg.
TResizerSettings JpegBoth()
{
    TResizerSettings s;
    s.thumbnail.format = TPictureFormat::Jpeg;
    s.large.format = TPictureFormat::Jpeg;
    return s;
}

} // namespace

class tst_ImageResizer : public QObject
{
    Q_OBJECT

private:
    TTestEnvironment m_env;

private slots:
    void initTestCase() { TGlobalResourceManager::Instance().SetLanguage(3081); }

    void fitting_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QSize>("expected");
        // Keeping proportions, 1000 x 500 in a 200 x 150 box scales by the smaller ratio, 0.2, to
        // 200 x 100; without them, the picture is stretched to fill the box.
        QTest::newRow("wide, proportions kept") << QSize(1000, 500) << QSize(200, 150) << true << QSize(200, 100);
        QTest::newRow("wide, proportions off") << QSize(1000, 500) << QSize(200, 150) << false << QSize(200, 150);
        // A picture already inside the box is not enlarged while proportions are kept.
        QTest::newRow("smaller stays") << QSize(120, 90) << QSize(200, 150) << true << QSize(120, 90);
        QTest::newRow("smaller, proportions off is enlarged") << QSize(120, 90) << QSize(200, 150) << false << QSize(200, 150);
        // 400 x 245 scales by 0.5 to 200 x 122.5, and the half goes to the even 122.
        QTest::newRow("half rounds to even") << QSize(400, 245) << QSize(200, 150) << true << QSize(200, 122);
        // 10000 x 10 scales by 0.02 to a height of 0.2, which is raised to one pixel.
        QTest::newRow("never below one pixel") << QSize(10000, 10) << QSize(200, 150) << true << QSize(200, 1);
        // 3024 x 4032 scales by 360 / 4032, about 0.089, giving 270 x 360.
        QTest::newRow("tall") << QSize(3024, 4032) << QSize(480, 360) << true << QSize(270, 360);
        QTest::newRow("exactly the box") << QSize(200, 150) << QSize(200, 150) << true << QSize(200, 150);
        // 201 x 10 scales by 200 / 201, so the height of 10 becomes 9.95 and rounds back to 10.
        QTest::newRow("one side over") << QSize(201, 10) << QSize(200, 150) << true << QSize(200, 10);
    }
    void fitting()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(bool, keep);
        QFETCH(QSize, expected);
        QCOMPARE(TPictureScaling::FitSize(picture, box, keep), expected);
    }

    void resampleLine_data()
    {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<int>("m");
        QTest::addColumn<QList<int>>("expected");
        // Shrinking: each output is the exact average of the source it covers.
        QTest::newRow("3 to 2") << QList<int>{0, 90, 180} << 2 << QList<int>{30, 150};
        QTest::newRow("7 to 3") << QList<int>{0, 7, 14, 21, 28, 35, 42} << 3 << QList<int>{5, 21, 37};
        // The average of 10, 20, 30 and 41 is 25.25, kept as 25.
        QTest::newRow("4 to 1") << QList<int>{10, 20, 30, 41} << 1 << QList<int>{25};
        // Enlarging: the two nearest samples blended by distance, the ends repeated.
        QTest::newRow("2 to 4") << QList<int>{0, 200} << 4 << QList<int>{0, 50, 150, 200};
        QTest::newRow("1 to 5") << QList<int>{77} << 5 << QList<int>{77, 77, 77, 77, 77};
        QTest::newRow("3 to 6") << QList<int>{0, 120, 240} << 6 << QList<int>{0, 30, 90, 150, 210, 240};
        QTest::newRow("same length") << QList<int>{3, 1, 4, 1, 5} << 5 << QList<int>{3, 1, 4, 1, 5};
        // QList(n, v) holds n copies of v, so 97 samples of 255 become 13 samples of 255.
        QTest::newRow("constant shrinks constant") << QList<int>(97, 255) << 13 << QList<int>(13, 255);
        QTest::newRow("constant grows constant") << QList<int>(13, 200) << 97 << QList<int>(97, 200);
    }
    void resampleLine()
    {
        QFETCH(QList<int>, samples);
        QFETCH(int, m);
        QFETCH(QList<int>, expected);
        const std::vector<int> out = TSmoothResampler::ResampleLine(std::vector<int>(samples.begin(), samples.end()), m);
        QCOMPARE(QList<int>(out.begin(), out.end()), expected);
    }

    // Every weight table stays inside its line and sums to its denominator,
    // for lengths that do not divide each other in either direction.
    void weightsNeverLeaveTheLine()
    {
        // All 1600 pairs of lengths from 1 to 40 are checked: shrinking, enlarging and equal.
        for (int n = 1; n <= 40; ++n) {
            for (int m = 1; m <= 40; ++m) {
                const TSmoothResampler::TWeights w = TSmoothResampler::Weights(n, m);
                for (int j = 0; j < m; ++j) {
                    QVERIFY(w.first[size_t(j)] >= 0);
                    QVERIFY2(w.first[size_t(j)] + w.count[size_t(j)] <= n, qPrintable(QStringLiteral("%1 to %2").arg(n).arg(m)));
                    int sum = 0;
                    for (int k = 0; k < w.count[size_t(j)]; ++k)
                        sum += w.weights[size_t(w.offset[size_t(j)] + k)];
                    // Weights that sum to the denominator are what keep a flat colour unchanged,
                    // as the flat image in the next test checks.
                    QCOMPARE(sum, w.denominator);
                }
            }
        }
    }

    void resizeShrinksByAreaAverage()
    {
        const QImage photo = Photo(1000, 500);
        const QImage small = TSmoothResampler::Resize(photo, QSize(200, 100));
        QCOMPARE(small.size(), QSize(200, 100));
        // Output pixel (3, 7) covers source pixels 15..19 x 35..39.
        int sum = 0;
        for (int y = 35; y < 40; ++y)
            for (int x = 15; x < 20; ++x)
                sum += qBlue(photo.pixel(x, y));
        // The output is 5 times smaller each way, so each pixel averages 25 source pixels; a
        // difference of one is allowed for rounding.
        QVERIFY(qAbs(qBlue(small.pixel(3, 7)) - sum / 25) <= 1);

        QImage flat(333, 97, QImage::Format_RGB32);
        flat.fill(qRgb(12, 200, 77));
        // 333 to 41 shrinks and 97 to 250 enlarges, both by ratios that do not divide evenly, and
        // every pixel must still be exactly the fill colour.
        const QImage resized = TSmoothResampler::Resize(flat, QSize(41, 250));
        for (int y = 0; y < resized.height(); ++y)
            for (int x = 0; x < resized.width(); ++x)
                QCOMPARE(resized.pixel(x, y), qRgb(12, 200, 77));
    }

    void border()
    {
        QImage thumb(200, 100, QImage::Format_RGB32);
        thumb.fill(Qt::white);
        // With a 3-pixel border on 200 x 100, the middle of each edge is checked three pixels
        // deep, and the inside 194 x 94 from (3, 3) must stay white.
        TPictureScaling::DrawBorder(thumb, 3, qRgb(255, 0, 0));
        QCOMPARE(thumb.size(), QSize(200, 100));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(thumb.pixel(i, 50), qRgb(255, 0, 0));
            QCOMPARE(thumb.pixel(199 - i, 50), qRgb(255, 0, 0));
            QCOMPARE(thumb.pixel(100, i), qRgb(255, 0, 0));
            QCOMPARE(thumb.pixel(100, 99 - i), qRgb(255, 0, 0));
        }
        const QImage inside = thumb.copy(3, 3, 194, 94);
        QImage white(194, 94, QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(inside, white);

        // Wider than the picture: fills it and stops.
        QImage tiny(5, 3, QImage::Format_RGB32);
        tiny.fill(Qt::white);
        TPictureScaling::DrawBorder(tiny, 20, qRgb(0, 0, 255));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(tiny.pixel(x, y), qRgb(0, 0, 255));
    }

    void captionCutting()
    {
        // Each character counts as 10 pixels, so the widths are easy to follow.
        const auto width = [](const QString& text) { return int(text.size()) * 10; };
        QCOMPARE(TPictureScaling::FitCaption(QStringLiteral("short"), 100, width), QStringLiteral("short"));
        QCOMPARE(TPictureScaling::FitCaption(QStringLiteral("abcdefghijklmnop"), 128, width), QStringLiteral("abcdefgh..."));
        // Nothing fits: the cutting ends once the text is used up.
        QCOMPARE(TPictureScaling::FitCaption(QStringLiteral("abcdefghij"), 10, width), QStringLiteral("..."));
    }

    void outputNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << "rose" << 0 << QStringList{"rose_sml.jpg", "rose.jpg"};
        // Generate takes the name in lower case, while Batch keeps the source file's capitals.
        QTest::newRow("capitals taken in lower case") << "Red-Rose" << 0 << QStringList{"red-rose_sml.jpg", "red-rose.jpg"};
        QTest::newRow("a dot of its own") << "my.photo" << 0 << QStringList{"my.photo_sml.jpg", "my.photo.jpg"};
        QTest::newRow("gif") << "tulip" << 1 << QStringList{"tulip_sml.gif", "tulip.gif"};
        QTest::newRow("blank refused") << "red rose" << 0 << QStringList();
        QTest::newRow("empty refused") << "   " << 0 << QStringList();
        QTest::newRow("slash refused") << "../rose" << 0 << QStringList();
        QTest::newRow("star refused") << "rose*" << 0 << QStringList();
    }
    void outputNames()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(QStringList, expected);
        // The data tag names the folder, so each row writes into its own empty folder.
        const QString dest = m_env.NewFolder(QStringLiteral("names-%1").arg(QTest::currentDataTag()));
        TResizerSettings s;
        // Format 0 is JPEG and 1 is GIF in these rows, as the expected suffixes show.
        s.thumbnail.format = s.large.format = TPictureFormat(format);
        const TImageResizer resizer(s);
        // An empty expected list marks a name that Generate must refuse, with message 1334, before
        // writing anything.
        if (expected.isEmpty()) {
            try {
                // The source path points nowhere; the outputs are expected anyway, made from the
                // picture passed in.
                resizer.Generate(QStringLiteral("/nowhere/x.jpg"), Photo(600, 400), name, dest);
                QFAIL("the name was taken");
            } catch (const EQuorvisError& e) {
                QCOMPARE(e.Message(), LangStr(1334));
            }
            QCOMPARE(FilesUnder(dest), QStringList());
            return;
        }
        const QStringList written = resizer.Generate(QStringLiteral("/nowhere/x.jpg"), Photo(600, 400), name, dest);
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(FilesUnder(dest), sorted);
        QCOMPARE(written.size(), 2);
        // expected[0] is the thumbnail and expected[1] the large picture; 600 x 400 fits to 200 x
        // 133.3, kept as 133, and to 480 x 320.
        QCOMPARE(ImageSize(dest + u'/' + expected[0]), QSize(200, 133));
        QCOMPARE(ImageSize(dest + u'/' + expected[1]), QSize(480, 320));
    }

    void batchKeepsCapitals()
    {
        const QString src = m_env.NewFolder(QStringLiteral("caps-src"));
        const QString dest = m_env.NewFolder(QStringLiteral("caps-dest"));
        WritePicture(src + QStringLiteral("/ROSE.JPG"), Photo(800, 600));
        WritePicture(src + QStringLiteral("/Tulip.Bmp"), Photo(300, 500));
        WriteTestFile(src + QStringLiteral("/notes.txt"), "not a picture");
        TResizerSettings s;
        s.large.format = TPictureFormat::Gif;
        TRecordingProgress progress;
        // notes.txt is not a picture, so it is neither resized nor counted, and the progress
        // maximum is 2.
        const TResizeReport report = TImageResizer(s).Batch(src, dest, progress);
        QCOMPARE(report.resized, 2);
        QCOMPARE(report.failed, 0);
        // Large pictures come out as GIF and thumbnails keep the default JPEG; the source names
        // keep their capitals and only the suffix changes.
        QCOMPARE(FilesUnder(dest), (QStringList{"ROSE.gif", "ROSE_sml.jpg", "Tulip.gif", "Tulip_sml.jpg"}));
        QCOMPARE(progress.maximum, 2);
        QCOMPARE(progress.stepped, 2);
        // 300 x 500 in the 480 x 360 box scales by 0.72 to 216 x 360.
        QCOMPARE(ImageSize(dest + QStringLiteral("/Tulip.gif")), QSize(216, 360));
    }

    void gifHas256ColoursAtMost()
    {
        const QString dest = m_env.NewFolder(QStringLiteral("gif"));
        TResizerSettings s;
        // Without a thumbnail, only photo.gif is written.
        s.thumbnail.required = false;
        s.large.format = TPictureFormat::Gif;
        TImageResizer(s).Generate(QString(), Photo(480, 360), QStringLiteral("photo"), dest);
        QImageReader reader(dest + QStringLiteral("/photo.gif"));
        // The reader takes the format from the file's content, so this confirms a real GIF.
        QCOMPARE(reader.format(), QByteArray("gif"));
        const QImage back = reader.read();
        QCOMPARE(back.size(), QSize(480, 360));
        QSet<QRgb> colours;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                colours.insert(back.pixel(x, y));
        QVERIFY(colours.size() <= 256);
        // More than 64 colours shows the photo was reduced to a full palette rather than a coarse
        // one.
        QVERIFY(colours.size() > 64);
    }

    void orientationTagHonoured()
    {
        // Stored 60 x 20, red on the left; the tag says "turn a quarter clockwise".
        QImage stored(60, 20, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        QPainter(&stored).fillRect(0, 0, 20, 20, Qt::red);
        const QString src = m_env.NewFolder(QStringLiteral("exif-src"));
        const QString dest = m_env.NewFolder(QStringLiteral("exif-dest"));
        WriteTestFile(src + QStringLiteral("/phone.jpg"), JpegWithOrientation(stored, 6));
        // LoadPicture applies the tag, turning the 60 x 20 stored pixels into 20 x 60 with the red
        // square on top.
        const QImage shown = TImageResizer::LoadPicture(src + QStringLiteral("/phone.jpg"));
        QCOMPARE(shown.size(), QSize(20, 60));
        QVERIFY(qRed(shown.pixel(10, 5)) > 200);
        QVERIFY(qBlue(shown.pixel(10, 55)) > 200);

        TRecordingProgress progress;
        TImageResizer(TResizerSettings()).Batch(src, dest, progress);
        // The turned picture fits inside the large box, so Batch writes it at its turned size
        // without enlarging it.
        QCOMPARE(ImageSize(dest + QStringLiteral("/phone.jpg")), QSize(20, 60));
    }

    // Large photos are decoded at a fraction of their size; the outputs keep
    // the sizes fitted from the whole picture, and its orientation.
    void reducedDecodingKeepsSizesAndOrientation()
    {
        QImage stored(1600, 1000, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        QPainter(&stored).fillRect(0, 0, 400, 1000, Qt::red);
        const QString src = m_env.NewFolder(QStringLiteral("reduced-src"));
        const QString dest = m_env.NewFolder(QStringLiteral("reduced-dest"));
        // Shown upright, the tall picture is 1000 x 1600, and its 400 red columns become the top
        // 400 rows.
        WriteTestFile(src + QStringLiteral("/tall.jpg"), JpegWithOrientation(stored, 6));
        WriteTestFile(src + QStringLiteral("/wide.jpg"), TJpegImage::Encode(Photo(4000, 2450), 90));
        TRecordingProgress progress;
        const TResizeReport report = TImageResizer(TResizerSettings()).Batch(src, dest, progress);
        QCOMPARE(report.resized, 2);
        // 360 / 1600 = 0.225 gives 225 x 360; for the thumbnail, 150 / 1600 gives a width of
        // 93.75, rounded to 94.
        QCOMPARE(ImageSize(dest + QStringLiteral("/tall.jpg")), QSize(225, 360));
        QCOMPARE(ImageSize(dest + QStringLiteral("/tall_sml.jpg")), QSize(94, 150));
        // 480 / 4000 = 0.12 gives 480 x 294.
        QCOMPARE(ImageSize(dest + QStringLiteral("/wide.jpg")), QSize(480, 294));
        // 122.5 from the whole picture (decoded at a quarter it would be 122.6).
        QCOMPARE(ImageSize(dest + QStringLiteral("/wide_sml.jpg")), QSize(200, 122));
        const QImage tall(dest + QStringLiteral("/tall.jpg"));
        // The red band becomes the top 90 of the 360 rows (400 × 0.225), so row 20 is red and row
        // 340 is blue.
        QVERIFY(qRed(tall.pixel(112, 20)) > 200 && qBlue(tall.pixel(112, 20)) < 60);
        QVERIFY(qBlue(tall.pixel(112, 340)) > 200 && qRed(tall.pixel(112, 340)) < 60);
    }

    // Sources that would be written over: each case leaves every original as it was.
    void overwrites_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("large JPEG of rose.jpg into its own folder") << "own-folder";
        QTest::newRow("unscaled copy onto itself") << "copy-onto-itself";
        QTest::newRow("batch folder spelt with ./") << "dot-spelling";
        QTest::newRow("batch folder through a link") << "link";
        QTest::newRow("an output name that links to a source") << "output-link";
        QTest::newRow("sources with one output name") << "same-name";
    }
    void overwrites()
    {
        QFETCH(QString, kind);
        // Each row uses its own root, with a source folder b holding rose.jpg, whose bytes must be
        // unchanged after every case.
        const QString root = m_env.NewFolder(QStringLiteral("over-") + kind);
        const QString src = root + QStringLiteral("/b");
        QDir().mkpath(src);
        WritePicture(src + QStringLiteral("/rose.jpg"), Photo(900, 600));
        const QByteArray original = ReadTestFile(src + QStringLiteral("/rose.jpg"));
        TResizerSettings s = JpegBoth();
        TRecordingProgress progress;

        if (kind == u"own-folder") {
            const QImage picture = TImageResizer::LoadPicture(src + QStringLiteral("/rose.jpg"));
            // Generate lowers Rose to rose, and src/. is the source folder, so the large rose.jpg
            // would land on the source; the call must throw and write nothing, not even the
            // thumbnail.
            QVERIFY_THROWS_EXCEPTION(EQuorvisError, TImageResizer(s).Generate(src + QStringLiteral("/rose.jpg"), picture,
                                                                              QStringLiteral("Rose"), src + QStringLiteral("/.")));
            QCOMPARE(FilesUnder(src), QStringList{"rose.jpg"});
        } else if (kind == u"copy-onto-itself") {
            // Unscaled, the large output is a copy of the source file, here onto itself; that copy
            // is left out without an error, and only the thumbnail is written.
            s.largeSize = TResizerSettings::LargeSize::Unscaled;
            const QImage picture = TImageResizer::LoadPicture(src + QStringLiteral("/rose.jpg"));
            const QStringList written = TImageResizer(s).Generate(src + QStringLiteral("/rose.jpg"), picture,
                                                                  QStringLiteral("rose"), src);
            QCOMPARE(written, QStringList{src + QStringLiteral("/rose_sml.jpg")});
            QCOMPARE(FilesUnder(src), (QStringList{"rose.jpg", "rose_sml.jpg"}));
        } else if (kind == u"dot-spelling" || kind == u"link") {
            // Both root/./b and a link to b name the source folder, and Batch must refuse either
            // one with message 1336.
            QString other = root + QStringLiteral("/./b");
            if (kind == u"link") {
                QVERIFY(QFile::link(src, root + QStringLiteral("/alias")));
                other = root + QStringLiteral("/alias/");
            }
            try {
                TImageResizer(s).Batch(src, other, progress);
                QFAIL("the batch ran into its own folder");
            } catch (const EQuorvisError& e) {
                QCOMPARE(e.Message(), LangStr(1336));
            }
            QCOMPARE(FilesUnder(src), QStringList{"rose.jpg"});
        } else if (kind == u"output-link") {
            const QString dest = root + QStringLiteral("/out");
            QDir().mkpath(dest);
            // The output name rose.jpg is a link to the source, so the batch must report the
            // picture as failed and write none of its outputs.
            QVERIFY(QFile::link(src + QStringLiteral("/rose.jpg"), dest + QStringLiteral("/rose.jpg")));
            const TResizeReport report = TImageResizer(s).Batch(src, dest, progress);
            QCOMPARE(report.failed, 1);
            QCOMPARE(report.resized, 0);
            QVERIFY(report.problems.value(0).contains(QStringLiteral("source picture")));
            QVERIFY(!QFile::exists(dest + QStringLiteral("/rose_sml.jpg")));
        } else if (kind == u"same-name") {
            // rose.bmp and rose.gif, a copy of the bitmap bytes, would each give the outputs
            // rose.jpg and rose_sml.jpg, just as rose.jpg itself would.
            WritePicture(src + QStringLiteral("/rose.bmp"), Photo(300, 200));
            QFile::copy(src + QStringLiteral("/rose.bmp"), src + QStringLiteral("/rose.gif"));
            const QByteArray bmp = ReadTestFile(src + QStringLiteral("/rose.bmp"));
            const QString dest = root + QStringLiteral("/out");
            QDir().mkpath(dest);
            const TResizeReport report = TImageResizer(s).Batch(src, dest, progress);
            QCOMPARE(report.resized, 1);
            // Only the first name takes the outputs; the other two are skipped, each with a
            // problem line.
            QCOMPARE(report.skipped, 2);
            QCOMPARE(report.problems.size(), 2);
            QCOMPARE(FilesUnder(dest), (QStringList{"rose.jpg", "rose_sml.jpg"}));
            // The first in name order: rose.bmp, 300 x 200.
            QCOMPARE(ImageSize(dest + QStringLiteral("/rose.jpg")), QSize(300, 200));
            QCOMPARE(ReadTestFile(src + QStringLiteral("/rose.bmp")), bmp);
        }
        QCOMPARE(ReadTestFile(src + QStringLiteral("/rose.jpg")), original);
    }

    void unreadableAndOversizedPicturesReported()
    {
        const QString src = m_env.NewFolder(QStringLiteral("bad-src"));
        const QString dest = m_env.NewFolder(QStringLiteral("bad-dest"));
        // The names start with a-, b- and c- so that the problems come in that order.
        WriteTestFile(src + QStringLiteral("/a-text.jpg"), "Dear customer, this is no picture.");
        WriteTestFile(src + QStringLiteral("/b-huge.jpg"), ForgedHugeJpeg());
        WritePicture(src + QStringLiteral("/c-good.bmp"), Photo(640, 480));
        TRecordingProgress progress;
        const TResizeReport report = TImageResizer(TResizerSettings()).Batch(src, dest, progress);
        QCOMPARE(report.resized, 1);
        QCOMPARE(report.failed, 2);
        QVERIFY(report.problems.value(0).startsWith(QStringLiteral("a-text.jpg: ")));
        // The second problem names the size that the forged header claims.
        QVERIFY2(report.problems.value(1).contains(QStringLiteral("30000 x 30000")), qPrintable(report.problems.join(u'|')));
        QCOMPARE(FilesUnder(dest), (QStringList{"c-good.jpg", "c-good_sml.jpg"}));

        QString error;
        // LoadPicture refuses the forged size, returning a null image and filling in the error
        // text.
        QVERIFY(TImageResizer::LoadPicture(src + QStringLiteral("/b-huge.jpg"), &error).isNull());
        QVERIFY(error.contains(QStringLiteral("million")));
    }

    void failedCopyIsReported()
    {
        const QString dest = m_env.NewFolder(QStringLiteral("copy-dest"));
        TResizerSettings s;
        s.thumbnail.required = false;
        // Unscaled and with no thumbnail, the only output is a copy of the source file itself.
        s.largeSize = TResizerSettings::LargeSize::Unscaled;
        // The picture is in memory but its file has gone.
        QVERIFY_THROWS_EXCEPTION(EQuorvisError, TImageResizer(s).Generate(m_env.Home() + QStringLiteral("/gone.jpg"),
                                                                          Photo(50, 50), QStringLiteral("gone"), dest));
        // The failed copy leaves the destination empty.
        QCOMPARE(FilesUnder(dest), QStringList());

        // A destination that is missing, or a file, is refused before any work.
        try {
            // dest + /missing does not exist, so Generate must throw message 1332.
            TImageResizer(s).Generate(QString(), Photo(50, 50), QStringLiteral("x"), dest + QStringLiteral("/missing"));
            QFAIL("wrote into a missing folder");
        } catch (const EQuorvisError& e) {
            QCOMPARE(e.Message(), LangStr(1332));
        }
    }

    void cancelStopsBeforeTheNextPicture()
    {
        const QString src = m_env.NewFolder(QStringLiteral("cancel-src"));
        const QString dest = m_env.NewFolder(QStringLiteral("cancel-dest"));
        for (int i = 0; i < 4; ++i)
            WritePicture(src + QStringLiteral("/p%1.bmp").arg(i), Photo(100, 80));
        TRecordingProgress progress;
        // The cancel comes with the second progress text, yet two pictures are expected, so the
        // picture under way is finished and the next is not started.
        progress.onText = [&](int texts) {
            if (texts == 2)
                progress.Cancel();
        };
        TResizerSettings s;
        // No thumbnails, so each picture gives exactly one file.
        s.thumbnail.required = false;
        const TResizeReport report = TImageResizer(s).Batch(src, dest, progress);
        QVERIFY(report.cancelled);
        QCOMPARE(report.resized, 2);
        QCOMPARE(FilesUnder(dest), (QStringList{"p0.jpg", "p1.jpg"}));
    }

    void settingsClampedAndKept()
    {
        const QString file = m_env.Home() + QStringLiteral("/Resizer.ini");
        {
            // The raw values are written and synced in their own scope, so the file is complete
            // before TResizerSettings reads it.
            TUserSettings raw(file);
            const QString key = QStringLiteral("Software\\Halden\\Resizer");
            raw.Write(key, QStringLiteral("ThumbWidth"), QStringLiteral("5000"));
            raw.Write(key, QStringLiteral("ThumbHeight"), QStringLiteral("-3"));
            raw.Write(key, QStringLiteral("ThumbnailJPEGCompression"), QStringLiteral("0"));
            raw.Write(key, QStringLiteral("LargeJPEGCompression"), QStringLiteral("250"));
            raw.Write(key, QStringLiteral("LargeBorderThickness"), QStringLiteral("99"));
            raw.Write(key, QStringLiteral("ThumbNailFormat"), QStringLiteral("7"));
            raw.Write(key, QStringLiteral("LargeSize"), QStringLiteral("12"));
            raw.Write(key, QStringLiteral("LargeBorderColor"), QStringLiteral("255"));
            raw.Write(key, QStringLiteral("LargeRequired"), QStringLiteral("0"));
            raw.Sync();
        }
        TUserSettings settings(file);
        TResizerSettings s = TResizerSettings::Load(settings, QStringLiteral("/program"));
        // A width of 5000 is clamped to 260, and a height of -3 to 50.
        QCOMPARE(s.thumbBox, QSize(260, 50));
        // Compression 0 rises to 1, 250 falls to 100, and a border thickness of 99 falls to 20.
        QCOMPARE(s.thumbnail.quality, 1);
        QCOMPARE(s.large.quality, 100);
        QCOMPARE(s.large.borderThickness, 20);
        // The unknown format 7 and size choice 12 fall back to JPEG and the 480 x 360 box.
        QCOMPARE(s.thumbnail.format, TPictureFormat::Jpeg);
        QCOMPARE(s.largeSize, TResizerSettings::LargeSize::Box480x360);
        // The stored colour keeps red in its low byte, so 255 reads as pure red.
        QCOMPARE(s.large.borderColour, qRgb(255, 0, 0));
        QVERIFY(!s.large.required);
        // With no destination stored, the fallback passed to Load is used.
        QCOMPARE(s.destination, QStringLiteral("/program"));

        s.destination = QStringLiteral("/shop/pictures");
        s.thumbnail.format = TPictureFormat::Gif;
        s.large.borderColour = qRgb(0, 0, 255);
        s.Save(settings);
        TUserSettings again(file);
        // An empty fallback here shows that the destination read back comes from the file.
        const TResizerSettings back = TResizerSettings::Load(again, QString());
        QCOMPARE(back.destination, QStringLiteral("/shop/pictures"));
        QCOMPARE(back.thumbnail.format, TPictureFormat::Gif);
        QCOMPARE(back.large.borderColour, qRgb(0, 0, 255));
        // Blue is saved as 0xFF0000, with blue in the high byte, the reverse of qRgb's order.
        QCOMPARE(again.Read(QStringLiteral("Software\\Halden\\Resizer"), QStringLiteral("LargeBorderColor")),
                 QString::number(0xFF0000));
    }
};

QTEST_GUILESS_MAIN(tst_ImageResizer)
#include "tst_ImageResizer.moc"
