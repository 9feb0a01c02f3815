/*
 * Runs the picture-making tool once, in initTestCase, against an empty temporary folder, then
 * checks what it left there. Each expected GIF or JPEG must decode at its listed size and frame
 * count, and no other file may appear. The flower theme's animated button must have the listed
 * timing and transparency, and a second run must rewrite nothing. Expected is the one list of
 * pictures read by both the data-driven test and the file-list comparison. The later slots depend
 * on m_firstRun and on the files it wrote, and secondRunWritesNothing changes file times, so they
 * rely on QtTest running slots in declaration order.
 */
#include "TGifReader.h"
#include "TJpegImage.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

struct TRun
{
    int exitCode = -1;
    QString output;
};

// Starts the tool named by the build-time path macro, with the folder as its only argument, and
// waits up to two minutes. A timeout returns a default TRun (exit code -1, empty output), and a
// crash also gives -1, so callers only have to test for zero. Standard error is merged into the
// output, so failure messages show everything the tool printed.
TRun RunTool(const QString& folder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QUORVIS_THEMEART_TOOL), {folder});
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// Lists every file under the folder, hidden ones included and at any depth, as paths relative to
// it. The list is sorted, so it compares equal to ExpectedPaths only when exactly the same files
// exist.
QStringList AllFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

struct TExpected
{
    QString path;
    QSize size;
    int frames; // 0 for a JPEG picture
};

// Three themes with five pictures each, three buy buttons, three info buttons and two samples make
// 23 entries. Only FlowerTolvane's navoff.gif is expected to be animated, with 8 frames.
std::vector<TExpected> Expected()
{
    std::vector<TExpected> pictures;
    for (const char* theme : {"FlowerTolvane", "Harbour", "Ledger"}) {
        const QString folder = QStringLiteral("Themes/%1/").arg(QLatin1String(theme));
        const QString images = folder + "singlepage/images/";
        const bool flowers = QLatin1String(theme) == QLatin1String("FlowerTolvane");
        pictures.push_back({folder + "preview.jpg", {480, 320}, 0});
        pictures.push_back({images + "masthead.jpg", {1600, 320}, 0});
        pictures.push_back({images + "buy.gif", {132, 36}, 1});
        pictures.push_back({images + "navoff.gif", {160, 40}, flowers ? 8 : 1});
        pictures.push_back({images + "navon.gif", {160, 40}, 1});
    }
    for (const char* name : {"AddToCart", "BuyNow", "Basket"})
        pictures.push_back({QStringLiteral("Buttons/buy/%1.gif").arg(QLatin1String(name)), {132, 36}, 1});
    for (const char* name : {"Info", "Details", "MoreInfo"})
        pictures.push_back({QStringLiteral("Buttons/info/%1.gif").arg(QLatin1String(name)), {96, 30}, 1});
    pictures.push_back({"Sample.gif", {200, 200}, 1});
    pictures.push_back({"SampleLarge.gif", {320, 320}, 1});
    return pictures;
}

QStringList ExpectedPaths()
{
    QStringList paths;
    for (const TExpected& picture : Expected())
        paths << picture.path;
    paths.sort();
    return paths;
}

} // namespace

class tst_ThemeArt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyPictureDecodesAtItsSize_data();
    void everyPictureDecodesAtItsSize();
    void onlyThePicturesAreWritten();
    void flowerNavigationButtonIsAGentleLoop();
    void secondRunWritesNothing();
    void missingFolderIsAnError();

private:
    // m_home is handed to the tool as its home through the environment, keeping it away from the
    // user's real settings; m_data is the folder the tool writes into.
    QTemporaryDir m_home;
    QTemporaryDir m_data;
    TRun m_firstRun;
};

void tst_ThemeArt::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_home.isValid());
    QVERIFY(m_data.isValid());
    // QProcess starts the tool with this process's environment by default, so the variable set
    // here reaches it.
    qputenv("QUORVIS_HOME", m_home.path().toUtf8());
    m_firstRun = RunTool(m_data.path());
    QVERIFY2(m_firstRun.exitCode == 0, qPrintable(m_firstRun.output));
}

void tst_ThemeArt::everyPictureDecodesAtItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames"); // 0 for a JPEG picture

    for (const TExpected& picture : Expected())
        QTest::newRow(qPrintable(picture.path)) << picture.path << picture.size << picture.frames;
}

void tst_ThemeArt::everyPictureDecodesAtItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, frames);

    const QString fileName = QDir(m_data.path()).filePath(path);
    QVERIFY2(QFileInfo::exists(fileName), qPrintable(path));
    // Frames of zero mark a JPEG, which has neither a canvas nor frames to count.
    if (frames == 0) {
        const QImage image = TJpegImage::Read(fileName);
        QCOMPARE(image.size(), size);
        return;
    }
    const TGifAnimation gif = TGifReader::Read(fileName);
    QCOMPARE(gif.canvas, size);
    QCOMPARE(int(gif.frames.size()), frames);
    // A picture that is one flat colour would mean the drawing went wrong.
    const QImage first = gif.frames.front().image;
    bool varied = false;
    // Every third pixel in each direction is compared with the centre pixel, and the loop stops at
    // the first difference, so only a frame whose sampled pixels all match the centre fails.
    for (int y = 0; y < first.height() && !varied; y += 3)
        for (int x = 0; x < first.width() && !varied; x += 3)
            varied = first.pixel(x, y) != first.pixel(size.width() / 2, size.height() / 2);
    QVERIFY(varied);
}

void tst_ThemeArt::onlyThePicturesAreWritten()
{
    QCOMPARE(AllFiles(m_data.path()), ExpectedPaths());
    // With the 23 expected pictures, this looks for "23 pictures written, 0 unchanged" in the
    // tool's output.
    const QString summary = QStringLiteral("%1 pictures written, 0 unchanged").arg(ExpectedPaths().size());
    QVERIFY2(m_firstRun.output.contains(summary), qPrintable(m_firstRun.output));
}

void tst_ThemeArt::flowerNavigationButtonIsAGentleLoop()
{
    const TGifAnimation gif =
        TGifReader::Read(QDir(m_data.path()).filePath("Themes/FlowerTolvane/singlepage/images/navoff.gif"));
    QVERIFY(gif.frames.size() >= 6 && gif.frames.size() <= 8);
    QVERIFY(gif.LoopsForever());
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        const TGifFrame& frame = gif.frames[i];
        // Each delay must lie between 10 and 15 hundredths of a second.
        QVERIFY2(frame.delayHundredths >= 10 && frame.delayHundredths <= 15, qPrintable(QString::number(i)));
        QVERIFY(frame.transparent);
        QCOMPARE(frame.disposal, TGifDisposal::RestoreBackground);
        // The rounded ends leave the corners transparent, so the page shows there.
        QCOMPARE(qAlpha(frame.image.pixel(0, 0)), 0);
        // (80, 20) is the centre of the 160 x 40 button and must be fully opaque.
        QCOMPARE(qAlpha(frame.image.pixel(80, 20)), 255);
        // Each frame must differ from the one before, so the animation actually moves.
        if (i > 0)
            QVERIFY2(frame.image != gif.frames[i - 1].image, qPrintable(QString("frame %1 does not move").arg(i)));
    }
}

void tst_ThemeArt::secondRunWritesNothing()
{
    // Dates set well into the past, so that a rewrite cannot hide within the
    // file system's time resolution.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-30);
    const QStringList files = AllFiles(m_data.path());
    for (const QString& path : files) {
        QFile file(QDir(m_data.path()).filePath(path));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    // The tool must find that each file already holds what it would write, since any rewrite would
    // replace the rewound modification times.
    const TRun second = RunTool(m_data.path());
    QCOMPARE(second.exitCode, 0);
    const QString summary = QStringLiteral("0 pictures written, %1 unchanged").arg(files.size());
    QVERIFY2(second.output.contains(summary), qPrintable(second.output));
    QCOMPARE(AllFiles(m_data.path()), files);
    for (const QString& path : files) {
        const QDateTime modified = QFileInfo(QDir(m_data.path()).filePath(path)).lastModified().toUTC();
        // A difference of up to one second allows for file systems that store times coarsely.
        QVERIFY2(std::abs(modified.secsTo(past)) <= 1, qPrintable(path));
    }
}

void tst_ThemeArt::missingFolderIsAnError()
{
    // The tool must fail for a folder that does not exist, and it must not create that folder.
    const TRun run = RunTool(QDir(m_data.path()).filePath("missing"));
    QVERIFY(run.exitCode != 0);
    QVERIFY(!QFileInfo::exists(QDir(m_data.path()).filePath("missing")));
}

QTEST_GUILESS_MAIN(tst_ThemeArt)

#include "tst_ThemeArt.moc"
