/*
 * Drives the image resizer window as a user would, then checks the files written, their sizes and
 * the messages shown. The picture and folder dialogs are swapped for lambdas that return a fixed
 * answer, and a recorder catches every message. Each test gets its own settings file, picture
 * folder and output folder. The stored resizer settings are deleted before each test, so every
 * window opens from defaults. The last two tests exercise the picture control itself: cutting the
 * caption, the zoom corner, and how a picture is fitted.
 */
#include "TAdvancedImage.h"
#include "TAdvancedPanelImage.h"
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TGlobalResourceManager.h"
#include "TImageResizerForm.h"
#include "TResizerSettings.h"
#include "TUserSettings.h"
#include "TUtilitiesWindows.h"
#include "TfrmStatusMsg.h"
#include "TestSupport.h"
#include "WindowTestKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

using namespace WindowTestKit;

class tst_ImageResizerForm : public QObject
{
    Q_OBJECT

private:
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TMessageRecorder> m_messages;
    QString m_pictures;
    QString m_output;
    int m_pictureDialogs = 0;

    // Builds a gradient with red following x and green following y, so the picture is not uniform
    // and a smooth scale gives different pixels from a plain stretch.
    static QImage Photo(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb((x * 255) / width, (y * 255) / height, (x + y) % 256));
        return image;
    }
    void SavePhoto(const QString& file, int width, int height)
    {
        // The folder is created first, because saving into a missing folder fails and would fail
        // the test.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(Photo(width, height).save(file));
    }
    // The window's picture dialog answers with this file (empty: Cancel).
    void AnswerPictureDialog(const QString& file)
    {
        // The chooser is static on the form, so it stays set across windows until cleanup clears
        // it, and every call is counted in m_pictureDialogs.
        TImageResizerForm::SetPictureChooser([this, file](QWidget*, const QString&) {
            ++m_pictureDialogs;
            return file;
        });
    }
    void AnswerFolderDialog(const QString& folder)
    {
        TImageResizerForm::SetFolderChooser([folder](QWidget*, const QString&) { return folder; });
    }
    // Reads only the image header, so an unreadable file gives an invalid size instead of a
    // decode.
    static QSize SizeOf(const QString& file) { return QImageReader(file).size(); }
    // Gives an empty string when nothing was shown, so a comparison with a language string fails
    // instead of calling last() on an empty list.
    QString LastMessage() const { return m_messages->shown.isEmpty() ? QString() : m_messages->shown.last().second; }

private slots:
    void initTestCase()
    {
        // Closing a test window must not end the application between tests.
        QApplication::setQuitOnLastWindowClosed(false);
        TGlobalResourceManager::Instance().SetLanguage(3081);
        TUtilitiesWindows::RegisterUtilitiesWindows();
    }
    void cleanupTestCase()
    {
        TImageResizerForm::SetPictureChooser({});
        TImageResizerForm::SetFolderChooser({});
        TCommandRegistry::Instance().Clear();
    }
    void init()
    {
        static int round = 0;
        ++round;
        m_app = std::make_unique<TApp>(m_env.SettingsFile());
        m_messages = std::make_unique<TMessageRecorder>();
        m_pictures = m_env.NewFolder(QStringLiteral("pictures%1").arg(round));
        m_output = m_env.NewFolder(QStringLiteral("output%1").arg(round));
        m_pictureDialogs = 0;
        // Deleting the stored resizer settings keeps values saved by an earlier test out of this
        // one.
        QFile::remove(TResizerSettings::DefaultFileName());
    }
    void cleanup()
    {
        TImageResizerForm::SetPictureChooser({});
        TImageResizerForm::SetFolderChooser({});
        m_messages.reset();
        m_app.reset();
    }

    void pictureResizedThroughTheWindow()
    {
        SavePhoto(m_pictures + QStringLiteral("/Rose Garden.jpg"), 1000, 500);
        TImageResizerForm window;
        window.edtDestination->setText(m_output);
        AnswerPictureDialog(m_pictures + QStringLiteral("/Rose Garden.jpg"));
        Find<QPushButton>(&window, "btnSelectPicture")->click();
        // Choosing the picture proposes its base name in lower case, blank included, as the output
        // name.
        QVERIFY(window.imgPreview->HasPicture());
        QCOMPARE(window.edtOutputName->text(), QStringLiteral("rose garden"));

        // A name with a blank is refused before anything is written.
        Find<QPushButton>(&window, "btnGenerate")->click();
        QCOMPARE(LastMessage(), LangStr(1334));
        QVERIFY(QDir(m_output).isEmpty());

        Find<QLineEdit>(&window, "edtOutputName")->setText(QStringLiteral("My.Rose"));
        Find<QPushButton>(&window, "btnGenerate")->click();
        QCOMPARE(LastMessage(), LangStr(1335));
        QCOMPARE(m_messages->shown.last().first, TMessenger::Kind::Information);
        // The name is taken in lower case and keeps its dot; the extension is added.
        QCOMPARE(SizeOf(m_output + QStringLiteral("/my.rose_sml.jpg")), QSize(200, 100));
        // A 1000 by 500 picture keeps its 2:1 shape: 200 by 100 for the thumbnail and 480 by 240
        // for the large file.
        QCOMPARE(SizeOf(m_output + QStringLiteral("/my.rose.jpg")), QSize(480, 240));
        QCOMPARE(window.lstResults->count(), 2);
    }

    void openedFromTheMenuAndSettingsKept()
    {
        // Values typed into the file out of range come in clamped.
        {
            TUserSettings stored(TResizerSettings::DefaultFileName());
            // 5000 is above MaxThumbWidth and 0 is below the lowest quality, so the window must
            // show them clamped to MaxThumbWidth and 1.
            stored.Write(QStringLiteral("Software\\Halden\\Resizer"), QStringLiteral("ThumbWidth"), QStringLiteral("5000"));
            stored.Write(QStringLiteral("Software\\Halden\\Resizer"), QStringLiteral("LargeJPEGCompression"), QStringLiteral("0"));
            stored.Write(QStringLiteral("Software\\Halden\\Resizer"), QStringLiteral("Destination"), m_output);
            stored.Sync();
        }
        bool shown = false;
        // The lambda runs when the window appears and ends by clicking Close, so its checks and
        // changed values are all done before the settings are read back below.
        WhenShown(QStringLiteral("TImageResizerForm"), [&](QWidget* w) {
            auto* window = static_cast<TImageResizerForm*>(w);
            shown = true;
            QCOMPARE(window->trkThumbWidth->value(), TResizerSettings::MaxThumbWidth);
            QCOMPARE(window->trkLargeQuality->value(), 1);
            QCOMPARE(window->edtDestination->text(), QDir::toNativeSeparators(m_output));
            // The thumbnail quality was not written, so its group title shows the value 65 after
            // the label.
            QCOMPARE(window->grpThumbQuality->title(), LangStr(1472) + QStringLiteral(" 65%"));
            Find<QSlider>(window, "trkThumbHeight")->setValue(120);
            Find<QRadioButton>(window, "rdoLarge640")->setChecked(true);
            Find<QPushButton>(window, "btnClose")->click();
        });
        QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::ImageResizer), nullptr));
        QVERIFY(shown);
        const TResizerSettings kept =
            TResizerSettings::Load(TUserSettings(TResizerSettings::DefaultFileName()), QStringLiteral("/nowhere"));
        // Reading the file again shows that Close saved the clamped width, the new height of 120
        // and the 640 by 480 choice.
        QCOMPARE(kept.thumbBox, QSize(TResizerSettings::MaxThumbWidth, 120));
        QCOMPARE(kept.largeSize, TResizerSettings::LargeSize::Box640x480);
    }

    void unknownFormatReported()
    {
        // Text under a picture extension, so the window has to judge the file by its content, not
        // its name.
        WriteTestFile(m_pictures + QStringLiteral("/notes.jpg"), "These are my notes, not a picture.");
        TImageResizerForm window;
        window.edtDestination->setText(m_output);
        AnswerPictureDialog(m_pictures + QStringLiteral("/notes.jpg"));
        window.btnSelectPicture->click();
        QVERIFY(LastMessage().startsWith(LangStr(1333)));
        QCOMPARE(m_messages->shown.last().first, TMessenger::Kind::Warning);
        QVERIFY(!window.imgPreview->HasPicture());

        // Generate without a picture says so and offers the dialog again; nothing is written, nothing "done".
        m_messages->shown.clear();
        window.btnGenerate->click();
        // Generate reopened the picture dialog, which still answers notes.jpg, so the load fails
        // again with the same warning: two dialog calls in all.
        QCOMPARE(m_pictureDialogs, 2);
        QCOMPARE(m_messages->shown.first().second, LangStr(1333));
        for (const auto& message : std::as_const(m_messages->shown))
            QVERIFY(message.second != LangStr(1335));
        QVERIFY(QDir(m_output).isEmpty());

        // With neither output ticked nothing is written and nothing said to be done.
        SavePhoto(m_pictures + QStringLiteral("/lily.png"), 300, 200);
        // SelectPicture skips the dialog, and a readable PNG loads, so only the unticked outputs
        // stop the work.
        QVERIFY(window.SelectPicture(m_pictures + QStringLiteral("/lily.png")));
        window.grpThumbnail->setChecked(false);
        window.grpLarge->setChecked(false);
        m_messages->shown.clear();
        window.btnGenerate->click();
        AnswerFolderDialog(m_pictures);
        window.btnBatch->click();
        // One message from Generate and one from Batch, both the same string, and no file written.
        QCOMPARE(m_messages->shown.size(), 2);
        QCOMPARE(m_messages->shown.at(0).second, LangStr(5929));
        QCOMPARE(m_messages->shown.at(1).second, LangStr(5929));
        QVERIFY(QDir(m_output).isEmpty());

        // A missing destination is the first thing said.
        m_messages->shown.clear();
        window.edtDestination->setText(m_output + QStringLiteral("/gone"));
        window.btnGenerate->click();
        QCOMPARE(LastMessage(), LangStr(1332));
    }

    void sourceNeverWrittenOver()
    {
        const QString rose = m_pictures + QStringLiteral("/rose.jpg");
        SavePhoto(rose, 800, 600);
        const QByteArray original = ReadTestFile(rose);
        TImageResizerForm window;
        // The destination spelled otherwise than the picture's folder.
        window.edtDestination->setText(m_pictures + QStringLiteral("/./"));
        // The two spellings differ, but /./ resolves to the picture's own folder, where the large
        // output rose.jpg would land on the source. The test expects a warning here, not success.
        QVERIFY(window.SelectPicture(rose));
        window.btnGenerate->click();
        QVERIFY(LastMessage() != LangStr(1335));
        QCOMPARE(m_messages->shown.last().first, TMessenger::Kind::Warning);
        QCOMPARE(ReadTestFile(rose), original);
        // No thumbnail either, so the refusal came before any file was written.
        QVERIFY(!QFile::exists(m_pictures + QStringLiteral("/rose_sml.jpg")));

        // A batch of a folder into itself is refused.
        AnswerFolderDialog(m_pictures + QStringLiteral("/../") + QFileInfo(m_pictures).fileName());
        m_messages->shown.clear();
        // The answered folder, reached through its parent and its own name, is the pictures folder
        // again, so the batch would write beside its sources.
        window.btnBatch->click();
        QCOMPARE(LastMessage(), LangStr(1336));
        QCOMPARE(ReadTestFile(rose), original);
        // Only the source remains, so neither attempt wrote a file.
        QCOMPARE(QDir(m_pictures).entryList(QDir::Files), QStringList{QStringLiteral("rose.jpg")});
    }

    void failedCopyIsNoSuccess()
    {
        const QString rose = m_pictures + QStringLiteral("/rose.jpg");
        SavePhoto(rose, 800, 600);
        TImageResizerForm window;
        window.edtDestination->setText(m_output);
        QVERIFY(window.SelectPicture(rose));
        window.rdoLargeUnscaled->setChecked(true);
        // The picture goes away between choosing it and Generate.
        QVERIFY(QFile::remove(rose));
        window.btnGenerate->click();
        // A single message that names the file and is not the success string: a failed write must
        // not also be reported as done.
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(LastMessage() != LangStr(1335));
        QVERIFY2(LastMessage().contains(QStringLiteral("rose.jpg")), qPrintable(LastMessage()));
        QVERIFY(!QFile::exists(m_output + QStringLiteral("/rose.jpg")));
    }

    void batchReportsEachPicture()
    {
        SavePhoto(m_pictures + QStringLiteral("/ROSE.JPG"), 1000, 500);
        SavePhoto(m_pictures + QStringLiteral("/tulip.jpg"), 300, 200);
        SavePhoto(m_pictures + QStringLiteral("/tulip.bmp"), 300, 200);
        // A GIF header with no data behind it: the extension is a picture's, but the file cannot
        // be read.
        WriteTestFile(m_pictures + QStringLiteral("/broken.gif"), "GIF89a and then nothing");
        TImageResizerForm window;
        window.edtDestination->setText(m_output);
        QVERIFY(window.SelectPicture(m_pictures + QStringLiteral("/tulip.jpg")));
        AnswerFolderDialog(m_pictures);
        // Of four files, tulip.jpg and tulip.bmp both map to the output name tulip.jpg and
        // broken.gif cannot be read, so the summary gets the counts 2, 1 and 1 and the message
        // kind is Warning.
        window.btnBatch->click();
        QCOMPARE(m_messages->shown.size(), 1);
        const QString message = LastMessage();
        QVERIFY2(message.startsWith(LangStr(1471).arg(2)), qPrintable(message));
        QVERIFY2(message.contains(LangStr(5921).arg(2).arg(1).arg(1)), qPrintable(message));
        QCOMPARE(m_messages->shown.last().first, TMessenger::Kind::Warning);
        // Names keep their capitals; the extension is the output's own.
        QCOMPARE(SizeOf(m_output + QStringLiteral("/ROSE_sml.jpg")), QSize(200, 100));
        // ROSE.JPG at 1000 by 500 gives the same 200 by 100 and 480 by 240 as a single picture of
        // that size.
        QCOMPARE(SizeOf(m_output + QStringLiteral("/ROSE.jpg")), QSize(480, 240));
        QVERIFY(QFile::exists(m_output + QStringLiteral("/tulip.jpg")));
        // The batch leaves the preview empty even though tulip.jpg was selected before it.
        QVERIFY(!window.imgPreview->HasPicture());
        QVERIFY(window.Results().filter(QStringLiteral("broken.gif")).size() == 1);
    }

    void batchCancelled()
    {
        // 16 pictures at up to two files each allow at most 32 outputs.
        for (int i = 0; i < 16; ++i)
            SavePhoto(m_pictures + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 640, 480);
        TImageResizerForm window;
        window.edtDestination->setText(m_output);
        AnswerFolderDialog(m_pictures);
        // Cancel as soon as the first picture is done.
        TfrmStatusMsg& status = TfrmStatusMsg::Instance();
        // The first step the progress bar reports clicks Cancel, and the Cancelled() check stops
        // later steps from clicking again.
        const auto connection = connect(status.pbProgress, &QProgressBar::valueChanged, this, [&status](int value) {
            if (value >= 1 && !status.Cancelled())
                status.btnCancel->click();
        });
        window.btnBatch->click();
        disconnect(connection);
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY2(LastMessage().startsWith(LangStr(5922)), qPrintable(LastMessage()));
        const int written = QDir(m_output).entryList(QDir::Files).size();
        // At least the first picture's two files and fewer than all 32, so the batch stopped
        // early.
        QVERIFY(written >= 2);
        QVERIFY2(written < 32, qPrintable(QString::number(written)));
        // Each written file has exactly one result line.
        QCOMPARE(window.lstResults->count(), written);
        // No half-written output is left behind.
        for (const QString& file : QDir(m_output).entryList(QDir::Files))
            QVERIFY2(!QImageReader(m_output + u'/' + file).size().isEmpty(), qPrintable(file));
    }

    void fullViewShowsTheWholePicture()
    {
        SavePhoto(m_pictures + QStringLiteral("/wide.bmp"), 420, 300);
        TImageResizerForm window;
        window.resize(700, 500);
        window.show();
        // Fitting depends on the real widget size, so the window is shown and exposed before the
        // picture is set.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.SelectPicture(m_pictures + QStringLiteral("/wide.bmp")));
        TAdvancedImage* preview = Find<TAdvancedImage>(&window, "imgPreview");
        QVERIFY(preview->Zoom());
        // The preview shows it fitted, smaller than it is.
        QVERIFY(preview->FittedPicture().width() < 420);
        // The zoom corner is a small hot area: 20 pixels in from the corner misses it, while 3
        // pixels in hits it.
        QVERIFY(!preview->InZoomCorner(QPoint(preview->width() - 20, preview->height() - 20)));
        const QPoint corner(preview->width() - 3, preview->height() - 3);
        QVERIFY(preview->InZoomCorner(corner));

        QString title;
        QSize shown;
        WhenShown(QStringLiteral("FullView"), [&](QWidget* w) {
            title = w->windowTitle();
            auto* image = Find<TAdvancedImage>(w, "imgFullView");
            // The full view may fit its picture only after it appears, so the size is polled until
            // it reaches the natural 420 by 300.
            QVERIFY(WaitFor([image] { return image->FittedPicture().size() == QSize(420, 300); }));
            shown = image->FittedPicture().size();
            w->close();
        });
        // Moving to the corner and clicking there opens the full view, and its lambda closes it so
        // the click returns.
        QTest::mouseMove(preview, corner);
        QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier, corner);
        QCOMPARE(title, QStringLiteral("FullView"));
        QCOMPARE(shown, QSize(420, 300));
    }

    void pictureControl()
    {
        TAdvancedPanelImage panel;
        TAdvancedImage* image = panel.Image();
        image->resize(80, 40);
        image->SetCaption(QStringLiteral("A caption far too long for so small a picture control"));
        const QString shown = image->ShownCaption();
        QVERIFY(shown.endsWith(QStringLiteral("...")));
        // Measured in Arial 8, the shown caption must fit in the width less 8 pixels, unless it
        // has been cut down to the dots alone.
        QVERIFY(QFontMetrics(QFont(QStringLiteral("Arial"), 8)).horizontalAdvance(shown) <= 80 - 8 || shown == QStringLiteral("..."));
        // A control with no room at all still ends the cutting.
        image->resize(0, 0);
        // At zero size the cutting still ends, leaving at most the three dots.
        QVERIFY(image->ShownCaption().size() <= 3);
        // Zoom needs a picture.
        image->SetZoom(true);
        image->resize(80, 40);
        // Even the corner point does not count while no picture is set.
        QVERIFY(!image->InZoomCorner(QPoint(78, 38)));

        // Fitted pictures keep their proportions and are made once per size,
        // smoothly or by a plain stretch; natural size sits at the top left.
        image->resize(100, 100);
        image->SetPicture(Photo(400, 200));
        QVERIFY(image->InZoomCorner(QPoint(98, 98)));
        // 400 by 200 fitted into 100 by 100 keeps 2:1, giving 100 by 50.
        QCOMPARE(image->FittedPicture().size(), QSize(100, 50));
        image->SetCentred(true);
        // Centring places the 50-high picture (100 - 50) / 2 = 25 pixels from the top.
        QCOMPARE(image->PictureRect(), QRect(0, 25, 100, 50));
        image->SetAccurateResize(true);
        const QImage smooth = image->FittedPicture();
        image->SetAccurateResize(false);
        QCOMPARE(image->FittedPicture().size(), smooth.size());
        // Same size but different pixels, so the accurate fit and the plain fit are made
        // separately.
        QVERIFY(image->FittedPicture() != smooth);
        image->SetProportional(false);
        // Without proportion the picture stretches to the full 100 by 100.
        QCOMPARE(image->FittedPicture().size(), QSize(100, 100));
        image->SetCentred(false);
        image->SetMode(TAdvancedImage::Mode::Natural);
        // Natural mode ignores the control's size and places the picture at the top left.
        QCOMPARE(image->PictureRect(), QRect(0, 0, 400, 200));
    }
};

QTEST_MAIN(tst_ImageResizerForm)
#include "tst_ImageResizerForm.moc"
