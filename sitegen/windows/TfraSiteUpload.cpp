/*
 * Builds the upload page: the merchant's FTP sites from the store's FTPSites table with their
 * details, buttons to add, edit and remove a site, and the choice of what to upload. Each site
 * action and the upload go through a callback in TSitePublishing::Installed(); a missing callback
 * disables its button, and each call runs through TMessenger::Run. List items carry each site's
 * id, host, folder and home page in item data roles, so SiteChanged fills the labels without
 * querying again, and Refresh reloads the list after a change. Choice joins the radio and check
 * boxes with the folder set by SetLocalFolder.
 */
#include "TfraSiteUpload.h"

#include "TApp.h"
#include "TDatabase.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Item data roles for a site's columns; the id is under Qt::UserRole and the others follow it.
constexpr int SiteIdRole = Qt::UserRole;
constexpr int HostRole = Qt::UserRole + 1;
constexpr int FolderRole = Qt::UserRole + 2;
constexpr int HomePageRole = Qt::UserRole + 3;

QLabel* NewLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1StringView(name));
    // Plain text, so a site name or host containing markup is shown as typed.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* NewButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1StringView(name));
    return b;
}

} // namespace

TfraSiteUpload::TfraSiteUpload(QWidget* parent)
    : QWidget(parent)
{
    gbFTP = new QGroupBox(this);
    gbFTP->setObjectName(QStringLiteral("gbFTP"));
    Label11 = NewLabel(gbFTP, "Label11");
    Label11->setWordWrap(true);
    lstSites = new QListWidget(gbFTP);
    lstSites->setObjectName(QStringLiteral("lstSites"));
    connect(lstSites, &QListWidget::currentRowChanged, this, &TfraSiteUpload::SiteChanged);
    Label8 = NewLabel(gbFTP, "Label8");
    lblSiteName = NewLabel(gbFTP, "lblSiteName");
    Label13 = NewLabel(gbFTP, "Label13");
    lblHost = NewLabel(gbFTP, "lblHost");
    Label9 = NewLabel(gbFTP, "Label9");
    lblRemoteFolder = NewLabel(gbFTP, "lblRemoteFolder");
    Label10 = NewLabel(gbFTP, "Label10");
    lblHomePage = NewLabel(gbFTP, "lblHomePage");
    RzButton5 = NewButton(gbFTP, "RzButton5");
    btnEditSite = NewButton(gbFTP, "btnEditSite");
    btnRemoveSite = NewButton(gbFTP, "btnRemoveSite");
    // Shared by the three site buttons: the list is read again only when the callback reports a
    // change.
    auto changed = [this](bool done) {
        if (done)
            Refresh();
    };
    connect(RzButton5, &QPushButton::clicked, this, [this, changed] {
        // The callback is checked here as well as in EnableButtons; edit and remove also need a
        // selected site, and SelectedSiteID is read again inside the call.
        if (TSitePublishing::Installed().newSite)
            TMessenger::Run([&] { changed(TSitePublishing::Installed().newSite(window())); });
    });
    connect(btnEditSite, &QPushButton::clicked, this, [this, changed] {
        if (TSitePublishing::Installed().editSite && SelectedSiteID())
            TMessenger::Run([&] { changed(TSitePublishing::Installed().editSite(window(), SelectedSiteID())); });
    });
    connect(btnRemoveSite, &QPushButton::clicked, this, [this, changed] {
        if (TSitePublishing::Installed().removeSite && SelectedSiteID())
            TMessenger::Run([&] { changed(TSitePublishing::Installed().removeSite(window(), SelectedSiteID())); });
    });

    Label4 = NewLabel(this, "Label4");
    rdoUploadModified = new QRadioButton(this);
    rdoUploadModified->setObjectName(QStringLiteral("rdoUploadModified"));
    // Uploading modified files is the starting choice, so EnableButtons leaves both check boxes
    // checked but disabled.
    rdoUploadModified->setChecked(true);
    rdoUploadSelected = new QRadioButton(this);
    rdoUploadSelected->setObjectName(QStringLiteral("rdoUploadSelected"));
    chkUploadHTML = new QCheckBox(this);
    chkUploadHTML->setObjectName(QStringLiteral("chkUploadHTML"));
    chkUploadHTML->setChecked(true);
    chkUploadImages = new QCheckBox(this);
    chkUploadImages->setObjectName(QStringLiteral("chkUploadImages"));
    chkUploadImages->setChecked(true);
    // Only this radio's toggled signal is connected; the two radios share a parent and exclude
    // each other, so switching either one toggles this one too.
    connect(rdoUploadSelected, &QRadioButton::toggled, this, &TfraSiteUpload::EnableButtons);
    Label6 = NewLabel(this, "Label6");
    lblLocalFolder = NewLabel(this, "lblLocalFolder");
    lblLocalFolder->setWordWrap(true);
    btnUpload = NewButton(this, "btnUpload");
    QFont bold = btnUpload->font();
    bold.setBold(true);
    btnUpload->setFont(bold);
    btnUpload->setMinimumHeight(34);
    connect(btnUpload, &QPushButton::clicked, this, &TfraSiteUpload::btnUploadClick);

    auto* details = new QGridLayout;
    details->addWidget(Label8, 0, 0);
    details->addWidget(lblSiteName, 0, 1);
    details->addWidget(Label13, 1, 0);
    details->addWidget(lblHost, 1, 1);
    details->addWidget(Label9, 2, 0);
    details->addWidget(lblRemoteFolder, 2, 1);
    details->addWidget(Label10, 3, 0);
    details->addWidget(lblHomePage, 3, 1);
    // Column 1 takes the spare width and the empty row 4 the spare height, so the details stay at
    // the top.
    details->setColumnStretch(1, 1);
    details->setRowStretch(4, 1);
    auto* siteButtons = new QHBoxLayout;
    siteButtons->addWidget(RzButton5);
    siteButtons->addWidget(btnEditSite);
    siteButtons->addWidget(btnRemoveSite);
    siteButtons->addStretch();
    auto* sites = new QHBoxLayout;
    sites->addWidget(lstSites, 1);
    sites->addLayout(details, 1);
    auto* ftp = new QVBoxLayout(gbFTP);
    ftp->addWidget(Label11);
    ftp->addLayout(sites, 1);
    ftp->addLayout(siteButtons);

    auto* kinds = new QVBoxLayout;
    kinds->setContentsMargins(24, 0, 0, 0);
    kinds->addWidget(chkUploadHTML);
    kinds->addWidget(chkUploadImages);
    auto* options = new QVBoxLayout;
    options->addWidget(Label4);
    options->addWidget(rdoUploadModified);
    options->addWidget(rdoUploadSelected);
    options->addLayout(kinds);
    options->addSpacing(8);
    options->addWidget(Label6);
    options->addWidget(lblLocalFolder);
    options->addStretch();
    options->addWidget(btnUpload);
    auto* layout = new QHBoxLayout(this);
    // The FTP group gets three parts of the width to the options' two.
    layout->addWidget(gbFTP, 3);
    layout->addLayout(options, 2);

    FormResourceManager = new TFormResourceManager(this);
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfraSiteUpload::FormResourceManagerResourceChange);
    // Texts are set once now and again on every resource change; labels get their colon appended
    // here, so the texts themselves carry none.
    FormResourceManagerResourceChange();
    // Fills the list at construction; with no store open it stays empty.
    Refresh();
}

void TfraSiteUpload::FormResourceManagerResourceChange()
{
    gbFTP->setTitle(LangStr(488));
    Label11->setText(LangStr(489));
    Label8->setText(LangStr(179) + u':');
    Label13->setText(LangStr(180) + u':');
    Label9->setText(LangStr(490) + u':');
    Label10->setText(LangStr(491) + u':');
    RzButton5->setText(LangStr(280));
    btnEditSite->setText(LangStr(492));
    btnRemoveSite->setText(LangStr(7));
    Label4->setText(LangStr(482));
    rdoUploadModified->setText(LangStr(483));
    rdoUploadSelected->setText(LangStr(485));
    chkUploadHTML->setText(LangStr(486));
    chkUploadImages->setText(LangStr(487));
    Label6->setText(LangStr(484));
    btnUpload->setText(LangStr(493));
}

void TfraSiteUpload::SetLocalFolder(const QString& folder)
{
    m_localFolder = folder;
    // Trailing slashes are removed but a lone "/" is kept: /home/site/out// becomes
    // /home/site/out, shown with native separators.
    while (m_localFolder.size() > 1 && m_localFolder.endsWith(u'/'))
        m_localFolder.chop(1);
    lblLocalFolder->setText(QDir::toNativeSeparators(m_localFolder));
}

void TfraSiteUpload::Refresh()
{
    // The current id is read before the list is cleared, so the same site stays chosen when it
    // still exists.
    const qint64 keep = SelectedSiteID();
    // Blocks currentRowChanged while the list is rebuilt; SiteChanged is called once at the end
    // instead.
    const QSignalBlocker quiet(lstSites);
    lstSites->clear();
    // Without an open store, or in a store with no FTPSites table, the list stays empty and row -1
    // clears the selection.
    TDatabase* store = TApp::Exists() && TApp::Instance().IsOpen() ? TApp::Instance().Database() : nullptr;
    int select = -1;
    if (store && store->TableExists(QStringLiteral("FTPSites"))) {
        TStatement s(*store, QStringLiteral("SELECT FTPSiteID, FTPSiteName, Host, InitialDirectory, HomePage FROM FTPSites "
                                            "ORDER BY FTPSiteName COLLATE NOCASE, FTPSiteID"));
        while (s.Step()) {
            auto* item = new QListWidgetItem(s.Value(1).toString(), lstSites);
            item->setData(SiteIdRole, s.Int64(0));
            item->setData(HostRole, s.Value(2).toString());
            item->setData(FolderRole, s.Value(3).toString());
            item->setData(HomePageRole, s.Value(4).toString());
            // select takes the first row, then moves to the row with the kept id: a kept id 7 at
            // row 2 gives row 2, while a removed site falls back to row 0.
            if (s.Int64(0) == keep || select < 0)
                select = lstSites->count() - 1;
        }
    }
    lstSites->setCurrentRow(select);
    SiteChanged();
}

qint64 TfraSiteUpload::SelectedSiteID() const
{
    const QListWidgetItem* item = lstSites->currentItem();
    // 0 means no site; EnableButtons and btnUploadClick read it so.
    return item ? item->data(SiteIdRole).toLongLong() : 0;
}

void TfraSiteUpload::SiteChanged()
{
    const QListWidgetItem* item = lstSites->currentItem();
    lblSiteName->setText(item ? item->text() : QString());
    lblHost->setText(item ? item->data(HostRole).toString() : QString());
    lblRemoteFolder->setText(item ? item->data(FolderRole).toString() : QString());
    lblHomePage->setText(item ? item->data(HomePageRole).toString() : QString());
    EnableButtons();
}

// Adding needs only its callback; editing, removing and uploading also need a selected site, and
// the type boxes follow the Selected radio.
void TfraSiteUpload::EnableButtons()
{
    const TSitePublishing& publishing = TSitePublishing::Installed();
    const bool site = SelectedSiteID() != 0;
    RzButton5->setEnabled(bool(publishing.newSite));
    btnEditSite->setEnabled(site && publishing.editSite);
    btnRemoveSite->setEnabled(site && publishing.removeSite);
    btnUpload->setEnabled(site && publishing.upload);
    chkUploadHTML->setEnabled(rdoUploadSelected->isChecked());
    chkUploadImages->setEnabled(rdoUploadSelected->isChecked());
}

TSiteUploadChoice TfraSiteUpload::Choice() const
{
    TSiteUploadChoice choice;
    choice.siteId = SelectedSiteID();
    choice.onlyModified = rdoUploadModified->isChecked();
    // Uploading only modified files always includes both HTML and images, whatever the disabled
    // boxes show.
    choice.includeHtml = choice.onlyModified || chkUploadHTML->isChecked();
    choice.includeImages = choice.onlyModified || chkUploadImages->isChecked();
    choice.localFolder = m_localFolder;
    return choice;
}

void TfraSiteUpload::btnUploadClick()
{
    const TSitePublishing& publishing = TSitePublishing::Installed();
    // Returns without action when there is no upload callback or no site; otherwise the choice is
    // taken before the call and the list is read again after it.
    if (!publishing.upload || SelectedSiteID() == 0)
        return;
    const TSiteUploadChoice choice = Choice();
    TMessenger::Run([&] { publishing.upload(window(), choice); });
    Refresh();
}
