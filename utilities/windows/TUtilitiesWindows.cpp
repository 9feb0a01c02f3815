#include "TUtilitiesWindows.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TDatabaseBackup.h"
#include "TDatabaseVerify.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TStatusProgress.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

TUtilitiesWindows::TArchiveChooser& Chooser()
{
    static TUtilitiesWindows::TArchiveChooser chooser;
    return chooser;
}

QString AskForArchive(QWidget* owner)
{
    if (Chooser()) {
        QString file = Chooser()(owner);
        if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".vyb");
        return file;
    }
    const QString folder = TApp::Instance().CurrentWebsiteFolder();
    QFileDialog dialog(owner, LangStr(452), folder.isEmpty() ? QDir::homePath() : QFileInfo(folder).absolutePath());
    dialog.setObjectName(QStringLiteral("dlgSaveBackup"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Quorvis Pro Backup (*.vyb)"));
    dialog.setDefaultSuffix(QStringLiteral("vyb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString file = dialog.selectedFiles().first();
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".vyb");
    return file;
}

} // namespace

void TUtilitiesWindows::SetArchiveChooser(TArchiveChooser chooser)
{
    Chooser() = std::move(chooser);
}

void TUtilitiesWindows::RegisterUtilitiesWindows()
{
    TCommandRegistry& registry = TCommandRegistry::Instance();
    registry.Register(QLatin1StringView(WindowNames::BackupDatabase), [](QWidget* owner, int) { BackupDatabase(owner); });
    registry.Register(QLatin1StringView(WindowNames::VerifyDatabase), [](QWidget* owner, int) { VerifyDatabase(owner); });
}

void TUtilitiesWindows::BackupDatabase(QWidget* owner)
{
    TApp& app = TApp::Instance();
    if (!app.IsOpen())
        throw EQuorvisError(LangStr(5000));
    const QString archive = AskForArchive(owner);
    if (archive.isEmpty())
        return;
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
    TVerifyReport report;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TRestoreCursor
        {
            ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
        } restore;
        TStatusProgress progress;
        report = TDatabaseVerify::Run(app, progress);
    }
    TMessenger::Current().Show(TMessenger::Kind::Information, report.Summary());
}
