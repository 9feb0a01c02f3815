/*
 * Installs the publishing windows in the application. It registers a Publish command that shows
 * TfrmPublish modally. It installs TSitePublishing callbacks, so that the site generation window's
 * Upload page uses the same site editor, removal confirmation and upload window. It also registers
 * a set of screenshots, whose builders fill each window with sample data: a grid row, login
 * fields, a new unsaved site and an upload log.
 */
#include "TPublishingWindows.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TPaths.h"
#include "TScreenshots.h"
#include "TSiteBuild.h"
#include "TSitePublishing.h"
#include "TUploadFiles.h"
#include "TfraFTPSites.h"
#include "TfrmEditSingleFTP.h"
#include "TfrmFTPDir.h"
#include "TfrmGetFTPSettings.h"
#include "TfrmPublish.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// A new site shown in the editor for its picture, and forgotten afterwards.
class TPictureSite : public QObject
{
public:
    TPictureSite(TRef<TFTPSite> site, QObject* parent) : QObject(parent), site(std::move(site)) {}
    // Runs when the parent window is destroyed, after its picture is taken, so the site begun for
    // the picture is abandoned instead of saved.
    ~TPictureSite() override { site->Cancel(); }
    TRef<TFTPSite> site;
};

std::unique_ptr<QWidget> PublishPicture(QWidget* owner)
{
    auto window = std::make_unique<TfrmPublish>(owner);
    QTableWidget* grid = window->fraFTPSites->grdFTPSites;
    // The sample row goes in only when the frame found no real sites.
    if (grid->rowCount() == 0) {
        grid->insertRow(0);
        const QStringList cells{LangStr(913), QStringLiteral("ftp.flowers-tolvane.example"), QStringLiteral("21"),
                                QStringLiteral("/public_html"), QStringLiteral("https://www.flowers-tolvane.example/")};
        for (int column = 0; column < cells.size(); ++column) {
            auto* cell = new QTableWidgetItem(cells.at(column));
            // The frame reads the site ID from UserRole, so a non-negative ID here makes the row
            // count as selected and enables its buttons.
            cell->setData(Qt::UserRole, qint64(1));
            grid->setItem(0, column, cell);
        }
        grid->resizeColumnsToContents();
        grid->selectRow(0);
    }
    return window;
}

std::unique_ptr<QWidget> LoginPicture(QWidget* owner)
{
    auto window = std::make_unique<TfrmGetFTPSettings>(owner);
    window->edUsername->setText(QStringLiteral("tolvane"));
    window->edPassword->setText(QStringLiteral("password"));
    return window;
}

std::unique_ptr<QWidget> SitePicture(QWidget* owner)
{
    TApp& app = TApp::Instance();
    // No open store gives no window, and GrabWindows skips a null result.
    if (!app.IsOpen())
        return nullptr;
    TFTPSiteList list(*app.FTPSites(), *app.UploadFiles());
    // Started with BeginAdd but never finished; TPictureSite cancels it.
    TRef<TFTPSite> site = list.BeginAdd();
    site->SetHost(QStringLiteral("ftp.flowers-tolvane.example"));
    site->SetInitialDirectory(QStringLiteral("/public_html"));
    site->SetHomePage(QStringLiteral("https://www.flowers-tolvane.example/"));
    auto window = std::make_unique<TfrmEditSingleFTP>(*site, owner);
    // Parented to the window, so it is deleted together with it.
    new TPictureSite(site, window.get());
    return window;
}

std::unique_ptr<QWidget> UploadPicture(QWidget* owner)
{
    TApp& app = TApp::Instance();
    if (!app.IsOpen())
        return nullptr;
    TUploadSettings settings;
    settings.host = QStringLiteral("ftp.flowers-tolvane.example");
    settings.localRoot = TSiteBuild::OutputFolderFor(app.StoreFolder());
    auto window = std::make_unique<TfrmFTPDir>(*app.FTPSites(), *app.UploadFiles(), settings, owner);
    // Showing the window for its picture must not start a transfer.
    window->SetStartWhenShown(false);
    const QString local = QDir::toNativeSeparators(settings.localRoot);
    for (const QString& line : {LangStr(918), QStringLiteral("220 Welcome to the Flowers Tolvane web space."),
                                LangStr(927).arg(settings.host),
                                LangStr(918) + u'"' + local + QStringLiteral("\" to \"/public_html/\""),
                                LangStr(918) + local + QStringLiteral("category1_1.htm"),
                                LangStr(918) + local + QStringLiteral("index.htm"), LangStr(918) + local + QStringLiteral("prod12.htm")})
        window->Log(line);
    window->lblFile->setText(LangStr(918) + QStringLiteral("prod12.htm"));
    return window;
}

// The publishing windows as the merchant sees them, one picture each.
void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    // Pairs of picture name and builder; each file is named with the name plus the suffix.
    const std::pair<const char*, std::unique_ptr<QWidget> (*)(QWidget*)> pictures[] = {
        {"publish", PublishPicture}, {"ftp-login", LoginPicture}, {"ftp-site", SitePicture}, {"ftp-upload", UploadPicture}};
    for (const auto& [name, make] : pictures) {
        // Each window is destroyed at the end of its pass, before the next one is built.
        std::unique_ptr<QWidget> window = make(owner);
        if (window)
            TScreenshots::Picture(*window, folder, QLatin1StringView(name) + suffix);
    }
}

// The site generation window's Upload page offers these: the same site
// editor, removal and upload window as the publish window.
void InstallSitePublishing()
{
    TSitePublishing& publishing = TSitePublishing::Installed();
    // BeginAdd before the editor opens; FinishAdd gets the dialog's result, which decides whether
    // the new site is kept.
    publishing.newSite = [](QWidget* owner) {
        TApp& app = TApp::Instance();
        TFTPSiteList list(*app.FTPSites(), *app.UploadFiles());
        TRef<TFTPSite> site = list.BeginAdd();
        TfrmEditSingleFTP editor(*site, owner);
        const bool ok = editor.exec() == QDialog::Accepted;
        list.FinishAdd(*site, ok);
        return ok;
    };
    publishing.editSite = [](QWidget* owner, qint64 id) {
        TApp& app = TApp::Instance();
        TFTPSiteList list(*app.FTPSites(), *app.UploadFiles());
        TRef<TFTPSite> site = app.FTPSites()->ItemByID(id);
        // BeginEdit and FinishEdit surround the dialog, and FinishEdit is told whether it was
        // accepted.
        list.BeginEdit(*site);
        TfrmEditSingleFTP editor(*site, owner);
        const bool ok = editor.exec() == QDialog::Accepted;
        list.FinishEdit(*site, ok);
        return ok;
    };
    publishing.removeSite = [](QWidget*, qint64 id) {
        // Declining returns false, so the page knows nothing changed.
        if (!TMessenger::Current().Confirm(LangStr(914)))
            return false;
        TApp& app = TApp::Instance();
        TFTPSiteList list(*app.FTPSites(), *app.UploadFiles());
        list.Remove(*app.FTPSites()->ItemByID(id));
        return true;
    };
    publishing.upload = [](QWidget* owner, const TSiteUploadChoice& choice) {
        TRef<TFTPSite> site = TApp::Instance().FTPSites()->ItemByID(choice.siteId);
        // The choice's folder has no trailing slash, so one is added before the upload starts.
        TfrmFTPDir::StartUpload(owner, *site, TPaths::WithTrailingSlash(choice.localFolder), choice.onlyModified,
                                choice.includeHtml, choice.includeImages);
    };
}

} // namespace

void RegisterPublishingWindows()
{
    InstallSitePublishing();
    // The command ignores its int argument and blocks until the window closes.
    TCommandRegistry::Instance().Register(QString::fromLatin1(WindowNames::Publish), [](QWidget* owner, int) {
        TfrmPublish window(owner);
        window.exec();
    });
    TScreenshots::Register(QStringLiteral("publishing"), &GrabWindows);
}
