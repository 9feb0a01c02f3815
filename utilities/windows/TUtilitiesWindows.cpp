/*
 * Runs the windows behind the Utilities menu's commands. Registration ties the image resizer, the
 * tools list, Backup Database and Verify Database to the command registry, and ties a screenshot
 * routine to TScreenshots. Backup asks for an archive path, from a save dialog or from a chooser
 * function that tests can set, and adds ".vyb" when the answer has no suffix. It then reports
 * success, or the caught error, through the current messenger. Verify runs under a wait cursor
 * that a scope guard restores even when the check throws. The screenshot routine works in a
 * temporary folder and removes the sample tools it added to the common database once they have
 * been pictured.
 */
#include "TUtilitiesWindows.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TDatabaseBackup.h"
#include "TDatabaseVerify.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TImageResizerForm.h"
#include "TProgramFolders.h"
#include "TScreenshots.h"
#include "TStatusProgress.h"
#include "TToolNumbering.h"
#include "TfrmEditTool.h"
#include "TfrmStatusMsg.h"
#include "TfrmTools.h"
#include "TAdvancedImage.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The chooser lives in a function-local static, so it exists on first use whatever the order of
// static initialisation. An empty function means the real dialog is used.
TUtilitiesWindows::TArchiveChooser& Chooser()
{
    static TUtilitiesWindows::TArchiveChooser chooser;
    return chooser;
}

// Returns the archive path, or an empty string for Cancel. An answer from the chooser and one from
// the dialog both get ".vyb" appended only when they have no suffix, e.g. "backup" becomes
// "backup.vyb" while "backup.zip" stays as it is.
QString AskForArchive(QWidget* owner)
{
    if (Chooser()) {
        QString file = Chooser()(owner);
        if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".vyb");
        return file;
    }
    // The dialog starts at QFileInfo's absolutePath of the open website's folder, or in the home
    // folder when no website folder is known.
    const QString folder = TApp::Instance().CurrentWebsiteFolder();
    QFileDialog dialog(owner, LangStr(452), folder.isEmpty() ? QDir::homePath() : QFileInfo(folder).absolutePath());
    dialog.setObjectName(QStringLiteral("dlgSaveBackup"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Quorvis Pro Backup (*.vyb)"));
    dialog.setDefaultSuffix(QStringLiteral("vyb"));
    // Cancel, or an accepted dialog with no selected file, gives an empty string, which
    // BackupDatabase treats as no backup at all.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString file = dialog.selectedFiles().first();
    // Checked again after the dialog so that the suffix rule is the same for the dialog and for
    // the chooser.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".vyb");
    return file;
}

// Command handlers receive an int that these two windows ignore. The window is modal and is
// destroyed when exec returns.
void OpenImageResizer(QWidget* owner, int)
{
    TImageResizerForm window(owner);
    window.exec();
}

void OpenTools(QWidget* owner, int)
{
    TfrmTools window(owner);
    window.exec();
}

// A picture for the resizer's pictures: a sunset over water, drawn here.
QImage SamplePicture()
{
    // The picture is 1600 by 1200. A sky gradient fills the top 700 rows, and a sun of radius 150
    // centred at (1000, 640) crosses the horizon at row 700. A sea gradient fills the remaining
    // 500 rows, and a dark headland polygon rests on the horizon.
    QImage picture(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0, QColor(40, 60, 140));
    sky.setColorAt(1, QColor(250, 170, 90));
    painter.fillRect(0, 0, 1600, 700, sky);
    painter.setBrush(QColor(255, 220, 120));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(1000, 640), 150, 150);
    QLinearGradient sea(0, 700, 0, 1200);
    sea.setColorAt(0, QColor(30, 70, 110));
    sea.setColorAt(1, QColor(10, 25, 45));
    painter.fillRect(0, 700, 1600, 500, sea);
    painter.setBrush(QColor(20, 20, 20));
    painter.drawPolygon(QPolygon({QPoint(0, 700), QPoint(300, 420), QPoint(520, 560), QPoint(760, 700)}));
    return picture;
}

// Pictures the resizer, its full view, the batch progress, the batch results, the tools list and
// the tool editor into folder, each file name ending in suffix. Sample files go into a temporary
// directory that is removed when work goes out of scope. If that directory cannot be made, no
// picture is taken.
void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    QTemporaryDir work;
    if (!work.isValid())
        return;
    const QString pictures = work.filePath(QStringLiteral("pictures"));
    const QString output = work.filePath(QStringLiteral("output"));
    QDir().mkpath(pictures);
    QDir().mkpath(output);
    const QImage sample = SamplePicture();
    // The same image is saved under three names, and QImage picks the format from each extension,
    // so the batch sees two JPEGs and a BMP. One name starts with a capital letter.
    for (const char* name : {"Sunset.jpg", "harbour.jpg", "jetty.bmp"})
        sample.save(pictures + u'/' + QLatin1StringView(name));
    {
        // The resizer lives in its own scope so that it is destroyed before the tools windows are
        // pictured.
        TImageResizerForm window(owner);
        window.edtDestination->setText(QDir::toNativeSeparators(output));
        window.SelectPicture(pictures + QStringLiteral("/Sunset.jpg"));
        TScreenshots::Picture(window, folder, QStringLiteral("resizer") + suffix);
        // The FullView window runs modally: it is pictured, then closed, from a
        // timer that looks for it once it shows.
        TScreenshots::Show(window);
        // The timer is a child of the window and is deleted with it. Every 50 ms it looks for a
        // visible top-level widget named FullView.
        auto* watch = new QTimer(&window);
        QObject::connect(watch, &QTimer::timeout, &window, [watch, folder, suffix] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->objectName() == QStringLiteral("FullView")) {
                    watch->stop();
                    TScreenshots::Picture(*w, folder, QStringLiteral("resizer-fullview") + suffix);
                    w->close();
                    return;
                }
            }
        });
        watch->start(50);
        // The timer stops itself once it has found and closed the window. It is stopped here as
        // well, in case it never found the window.
        window.imgPreview->ShowFullView();
        watch->stop();

        // A total of 3 with one Step puts a progress of one step out of three in the status window
        // while it is pictured. Finish then ends it.
        TStatusProgress progress;
        progress.Start(LangStr(5920), 3, true);
        progress.Step();
        TScreenshots::Picture(TfrmStatusMsg::Instance(), folder, QStringLiteral("resizer-batch-progress") + suffix);
        progress.Finish();

        // The batch really runs on the three sample files, with no progress reporting. The written
        // paths, shown with native separators, come first in the results, followed by the
        // problems.
        const TResizeReport report = TImageResizer(window.Settings()).Batch(pictures, output, TProgress::None());
        QStringList lines;
        for (const QString& file : report.written)
            lines.append(QDir::toNativeSeparators(file));
        window.ShowResults(lines + report.problems);
        // The preview is cleared before the results picture is taken.
        window.imgPreview->Clear();
        TScreenshots::Picture(window, folder, QStringLiteral("resizer-batch-results") + suffix);
    }

    // Without a common database the tool pictures are skipped.
    TDatabase* common = TApp::Instance().CommonDatabase();
    if (!common)
        return;
    // Two tools for the picture, taken away again afterwards.
    const qint64 first = TToolNumbering::Add(*common, QStringLiteral("Fish & Chips Accounts"), QStringLiteral("/bin/sh"));
    const qint64 second = TToolNumbering::Add(*common, QStringLiteral("Text Editor"), QStringLiteral("/usr/bin/env"));
    {
        TfrmTools window(owner);
        TScreenshots::Picture(window, folder, QStringLiteral("tools") + suffix);
    }
    {
        TfrmEditTool dialog(owner);
        dialog.edtToolName->setText(QStringLiteral("Fish & Chips Accounts"));
        dialog.edtToolFilename->setText(QStringLiteral("/bin/sh"));
        TScreenshots::Picture(dialog, folder, QStringLiteral("tool-edit") + suffix);
    }
    // The tools are removed by the ids that Add returned, so any tools already in the table stay.
    TToolNumbering::Remove(*common, first);
    TToolNumbering::Remove(*common, second);
}

} // namespace

// Replaces any earlier chooser; an empty function brings back the real dialog.
void TUtilitiesWindows::SetArchiveChooser(TArchiveChooser chooser)
{
    Chooser() = std::move(chooser);
}

// Backup and Verify are wrapped in lambdas because they take only the owner. The two window
// openers already match the handler signature.
void TUtilitiesWindows::RegisterUtilitiesWindows()
{
    TCommandRegistry& registry = TCommandRegistry::Instance();
    registry.Register(QLatin1StringView(WindowNames::BackupDatabase), [](QWidget* owner, int) { BackupDatabase(owner); });
    registry.Register(QLatin1StringView(WindowNames::VerifyDatabase), [](QWidget* owner, int) { VerifyDatabase(owner); });
    registry.Register(QLatin1StringView(WindowNames::ImageResizer), &OpenImageResizer);
    registry.Register(QLatin1StringView(WindowNames::Tools), &OpenTools);
    TScreenshots::Register(QStringLiteral("utilities"), &GrabWindows);
}

// A closed website is thrown to the caller as an error rather than shown as a message. A cancelled
// dialog returns without any message.
void TUtilitiesWindows::BackupDatabase(QWidget* owner)
{
    TApp& app = TApp::Instance();
    if (!app.IsOpen())
        throw EQuorvisError(LangStr(5000));
    const QString archive = AskForArchive(owner);
    if (archive.isEmpty())
        return;
    // progress is destroyed at the end of the try block, so the status window is finished before
    // either message appears.
    try {
        TStatusProgress progress;
        TDatabaseBackup::Backup(app.CurrentWebsiteFolder(), archive, progress);
    } catch (const EQuorvisError& e) {
        // The message holds language text 779 and why.
        TMessenger::Current().Show(TMessenger::Kind::Information, e.Message());
        return;
    }
    TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(978));
}

void TUtilitiesWindows::VerifyDatabase(QWidget* owner)
{
    TApp& app = TApp::Instance();
    if (!app.IsOpen())
        throw EQuorvisError(LangStr(5000));
    // The report is declared outside the block so that it outlives the cursor guard and the
    // progress object. The summary is therefore shown only once the normal cursor is back.
    TVerifyReport report;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The local guard restores the cursor when the block ends, including when Run throws, so
        // each setOverrideCursor is paired with exactly one restore.
        struct TRestoreCursor
        {
            ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
        } restore;
        TStatusProgress progress;
        report = TDatabaseVerify::Run(app, progress);
    }
    TMessenger::Current().Show(TMessenger::Kind::Information, report.Summary());
}
