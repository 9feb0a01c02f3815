/*
 * Builds the frame that lists FTP sites in a grid with New, Edit and Remove buttons, the upload
 * options, the read-only build folder and an Upload button. Refresh reloads the grid from the
 * application's site collection and stores each site's ID in every cell's UserRole; SelectedID
 * reads that ID back, and UpdateButtons enables actions from it and from the radio buttons. Each
 * button's work runs through TMessenger::Run and ends with a Refresh that keeps the touched site
 * selected. Texts come from LangStr and are applied again whenever the resource manager reports a
 * change.
 */
#include "TfraFTPSites.h"

#include "TApp.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TSiteBuild.h"
#include "TUploadFiles.h"
#include "TfrmEditSingleFTP.h"
#include "TfrmFTPDir.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Buttons get only an object name here; their texts are set in FormResourceManagerResourceChange.
QPushButton* Button(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1StringView(name));
    return button;
}

} // namespace

TfraFTPSites::TfraFTPSites(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfraFTPSites"));

    grpSites = new QGroupBox(this);
    grpSites->setObjectName(QStringLiteral("grpSites"));
    lblSites = new QLabel(grpSites);
    lblSites->setObjectName(QStringLiteral("lblSites"));
    lblSites->setWordWrap(true);
    // Five columns, matching the header labels and the cells that Refresh writes.
    grdFTPSites = new QTableWidget(0, 5, grpSites);
    grdFTPSites->setObjectName(QStringLiteral("grdFTPSites"));
    grdFTPSites->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFTPSites->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place; changes go through the site editor.
    grdFTPSites->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFTPSites->verticalHeader()->hide();
    grdFTPSites->horizontalHeader()->setStretchLastSection(true);
    // Button enabling follows the selection.
    connect(grdFTPSites, &QTableWidget::itemSelectionChanged, this, &TfraFTPSites::UpdateButtons);
    // A double-click acts like the Edit button.
    connect(grdFTPSites, &QTableWidget::cellDoubleClicked, this, [this] { btnEditSiteClick(); });
    btnNewSite = Button(grpSites, "btnNewSite");
    connect(btnNewSite, &QPushButton::clicked, this, &TfraFTPSites::btnNewSiteClick);
    btnEditSite = Button(grpSites, "btnEditSite");
    connect(btnEditSite, &QPushButton::clicked, this, &TfraFTPSites::btnEditSiteClick);
    btnRemoveSite = Button(grpSites, "btnRemoveSite");
    connect(btnRemoveSite, &QPushButton::clicked, this, &TfraFTPSites::btnRemoveSiteClick);

    grpOptions = new QGroupBox(this);
    grpOptions->setObjectName(QStringLiteral("grpOptions"));
    lblUploadChoice = new QLabel(grpOptions);
    lblUploadChoice->setObjectName(QStringLiteral("lblUploadChoice"));
    rdoModifiedOnly = new QRadioButton(grpOptions);
    rdoModifiedOnly->setObjectName(QStringLiteral("rdoModifiedOnly"));
    // Modified-only is the default, so UpdateButtons leaves the kind check boxes disabled at
    // first.
    rdoModifiedOnly->setChecked(true);
    rdoSelectedKinds = new QRadioButton(grpOptions);
    rdoSelectedKinds->setObjectName(QStringLiteral("rdoSelectedKinds"));
    chkIncludeHTML = new QCheckBox(grpOptions);
    chkIncludeHTML->setObjectName(QStringLiteral("chkIncludeHTML"));
    chkIncludeHTML->setChecked(true);
    chkIncludeImages = new QCheckBox(grpOptions);
    chkIncludeImages->setObjectName(QStringLiteral("chkIncludeImages"));
    chkIncludeImages->setChecked(true);
    // The two radio buttons share a parent and switch each other off, so toggling either one fires
    // this signal.
    connect(rdoSelectedKinds, &QRadioButton::toggled, this, &TfraFTPSites::UpdateButtons);
    lblBuildFolder = new QLabel(this);
    lblBuildFolder->setObjectName(QStringLiteral("lblBuildFolder"));
    edtBuildFolder = new QLineEdit(this);
    edtBuildFolder->setObjectName(QStringLiteral("edtBuildFolder"));
    edtBuildFolder->setReadOnly(true);
    // The label's shortcut moves focus to the folder field.
    lblBuildFolder->setBuddy(edtBuildFolder);
    btnUpload = Button(this, "btnUpload");
    connect(btnUpload, &QPushButton::clicked, this, &TfraFTPSites::btnUploadClick);

    auto* siteButtons = new QHBoxLayout;
    siteButtons->addWidget(btnNewSite);
    siteButtons->addWidget(btnEditSite);
    siteButtons->addWidget(btnRemoveSite);
    siteButtons->addStretch();
    auto* sites = new QVBoxLayout(grpSites);
    sites->addWidget(lblSites);
    sites->addWidget(grdFTPSites, 1);
    sites->addLayout(siteButtons);

    auto* kinds = new QVBoxLayout;
    // Indents the kind check boxes 24 px, under the radio button they depend on.
    kinds->setContentsMargins(24, 0, 0, 0);
    kinds->addWidget(chkIncludeHTML);
    kinds->addWidget(chkIncludeImages);
    auto* options = new QVBoxLayout(grpOptions);
    options->addWidget(lblUploadChoice);
    options->addWidget(rdoModifiedOnly);
    options->addWidget(rdoSelectedKinds);
    options->addLayout(kinds);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblBuildFolder);
    bottom->addWidget(edtBuildFolder, 1);
    bottom->addWidget(btnUpload);
    auto* layout = new QVBoxLayout(this);
    // The sites group takes the extra height.
    layout->addWidget(grpSites, 1);
    layout->addWidget(grpOptions);
    layout->addLayout(bottom);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfraFTPSites::FormResourceManagerResourceChange);
    // Called once directly so the texts are set before any change signal.
    FormResourceManagerResourceChange();
    edtBuildFolder->setText(QDir::toNativeSeparators(BuildFolder()));
    Refresh();
}

void TfraFTPSites::FormResourceManagerResourceChange()
{
    grpSites->setTitle(LangStr(488));
    lblSites->setText(LangStr(489));
    // The order matches the cells written in Refresh.
    grdFTPSites->setHorizontalHeaderLabels({LangStr(179), LangStr(180), LangStr(5212), LangStr(490), LangStr(491)});
    btnNewSite->setText(LangStr(280));
    btnEditSite->setText(LangStr(492));
    btnRemoveSite->setText(LangStr(498));
    grpOptions->setTitle(LangStr(481));
    lblUploadChoice->setText(LangStr(482));
    rdoModifiedOnly->setText(LangStr(483));
    rdoSelectedKinds->setText(LangStr(485));
    chkIncludeHTML->setText(LangStr(486));
    chkIncludeImages->setText(LangStr(487));
    lblBuildFolder->setText(LangStr(484));
    btnUpload->setText(LangStr(493));
}

QString TfraFTPSites::BuildFolder() const
{
    const QString store = TApp::Instance().StoreFolder();
    // With no store folder the result is empty rather than an output path.
    return store.isEmpty() ? QString() : TSiteBuild::OutputFolderFor(store);
}

void TfraFTPSites::Refresh(qint64 selectID)
{
    // A negative ID keeps the current selection; it is read before the grid is cleared.
    if (selectID < 0)
        selectID = SelectedID();
    grdFTPSites->setRowCount(0);
    // No open store leaves the grid empty, and UpdateButtons then disables every site action.
    if (!TApp::Instance().IsOpen()) {
        UpdateButtons();
        return;
    }
    TRef<TFTPSites> sites = TApp::Instance().FTPSites();
    // Reloads from the database before listing.
    sites->Refresh();
    for (int i = 0; i < sites->Count(); ++i) {
        TRef<TFTPSite> site = sites->Items(i);
        const int row = grdFTPSites->rowCount();
        grdFTPSites->insertRow(row);
        const QStringList cells{site->Name(), site->Host(), QString::number(site->Port()), site->InitialDirectory(),
                                site->HomePage()};
        for (int column = 0; column < cells.size(); ++column) {
            auto* cell = new QTableWidgetItem(cells.at(column));
            // Every cell carries the ID, so whichever cell selectedItems returns first gives it.
            cell->setData(Qt::UserRole, qint64(site->ID()));
            grdFTPSites->setItem(row, column, cell);
        }
        // After editing site 7, Refresh(7) selects the row whose ID is 7.
        if (qint64(site->ID()) == selectID)
            grdFTPSites->selectRow(row);
    }
    // When no row matched, for example a removed site or no earlier selection, the first row is
    // selected.
    if (grdFTPSites->rowCount() > 0 && grdFTPSites->selectedItems().isEmpty())
        grdFTPSites->selectRow(0);
    grdFTPSites->resizeColumnsToContents();
    UpdateButtons();
}

qint64 TfraFTPSites::SelectedID() const
{
    const QList<QTableWidgetItem*> selected = grdFTPSites->selectedItems();
    // -1 means nothing is selected, which every caller tests with a negative check.
    return selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toLongLong();
}

void TfraFTPSites::UpdateButtons()
{
    // Edit, Remove and Upload need a selected site; New needs only an open store.
    const bool current = SelectedID() >= 0;
    btnEditSite->setEnabled(current);
    btnRemoveSite->setEnabled(current);
    btnUpload->setEnabled(current);
    btnNewSite->setEnabled(TApp::Instance().IsOpen());
    // The kind boxes count only when uploading by kind.
    chkIncludeHTML->setEnabled(rdoSelectedKinds->isChecked());
    chkIncludeImages->setEnabled(rdoSelectedKinds->isChecked());
}

void TfraFTPSites::btnNewSiteClick()
{
    TMessenger::Run([this] {
        TApp& app = TApp::Instance();
        TFTPSiteList list(*app.FTPSites(), *app.UploadFiles());
        TRef<TFTPSite> site = list.BeginAdd();
        TfrmEditSingleFTP editor(*site, this);
        const bool ok = editor.exec() == QDialog::Accepted;
        list.FinishAdd(*site, ok);
        // A kept site is selected; -1 keeps the earlier selection when the add was cancelled.
        Refresh(ok ? qint64(site->ID()) : -1);
    });
}

void TfraFTPSites::btnEditSiteClick()
{
    const qint64 id = SelectedID();
    // With nothing selected there is nothing to edit.
    if (id < 0)
        return;
    TMessenger::Run([this, id] {
        TApp& app = TApp::Instance();
        TFTPSiteList list(*app.FTPSites(), *app.UploadFiles());
        TRef<TFTPSite> site = app.FTPSites()->ItemByID(id);
        list.BeginEdit(*site);
        TfrmEditSingleFTP editor(*site, this);
        // FinishEdit gets the dialog's result; either way the same site stays selected.
        list.FinishEdit(*site, editor.exec() == QDialog::Accepted);
        Refresh(id);
    });
}

void TfraFTPSites::btnRemoveSiteClick()
{
    const qint64 id = SelectedID();
    // Confirmation comes before any work; declining changes nothing.
    if (id < 0 || !TMessenger::Current().Confirm(LangStr(914)))
        return;
    TMessenger::Run([this, id] {
        TApp& app = TApp::Instance();
        TFTPSiteList list(*app.FTPSites(), *app.UploadFiles());
        list.Remove(*app.FTPSites()->ItemByID(id));
        // The removed site no longer has a row to select.
        Refresh();
    });
}

void TfraFTPSites::btnUploadClick()
{
    const qint64 id = SelectedID();
    if (id < 0)
        return;
    TMessenger::Run([this, id] {
        TRef<TFTPSite> site = TApp::Instance().FTPSites()->ItemByID(id);
        // The options are read when the work runs, and the build folder is computed at that
        // moment.
        TfrmFTPDir::StartUpload(this, *site, BuildFolder(), rdoModifiedOnly->isChecked(), chkIncludeHTML->isChecked(),
                                chkIncludeImages->isChecked());
    });
}
