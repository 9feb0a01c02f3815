/*
 * Edits one FTP site, held by reference, in a modal dialog. The constructor builds and lays out
 * the fields, caps their lengths, loads them from the site and sets their texts through the form
 * resource manager, whose change signal relabels them again later. OK copies the fields into the
 * site inside TMessenger::Run, stopping with an error when a named authority file does not exist,
 * and accepts only when Run returns true. Cancel rejects without writing.
 */
#include "TfrmEditSingleFTP.h"

#include "EQuorvisError.h"
#include "TFTPSite.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The widths of the site's columns.
constexpr int NameLength = 80;
// Host, remote folder and home page share this cap; the authority file path gets the longer one
// below.
constexpr int PathLength = 150;
constexpr int AuthorityLength = 255;

// Every text field is made here, so its object name and its length cap are always set together;
// the cap also cuts text loaded later with setText.
QLineEdit* Edit(QWidget* parent, const char* name, int length)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1StringView(name));
    edit->setMaxLength(length);
    return edit;
}

// The buddy lets the label's shortcut move focus to its field.
QLabel* Label(QWidget* parent, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1StringView(name));
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfrmEditSingleFTP::TfrmEditSingleFTP(TFTPSite& site, QWidget* parent)
    : QDialog(parent)
    , m_site(site)
{
    setObjectName(QStringLiteral("TfrmEditSingleFTP"));
    setModal(true);

    edtSiteName = Edit(this, "edtSiteName", NameLength);
    lblSiteName = Label(this, "lblSiteName", edtSiteName);
    edtHost = Edit(this, "edtHost", PathLength);
    lblHost = Label(this, "lblHost", edtHost);
    spnPort = new QSpinBox(this);
    spnPort->setObjectName(QStringLiteral("spnPort"));
    // The spin box keeps any entry inside the range the site type accepts, so OK never writes an
    // out-of-range port.
    spnPort->setRange(TFTPSite::MinPort, TFTPSite::MaxPort);
    spnPort->setSingleStep(1);
    lblPort = Label(this, "lblPort", spnPort);
    edtInitialDirectory = Edit(this, "edtInitialDirectory", PathLength);
    lblInitialDirectory = Label(this, "lblInitialDirectory", edtInitialDirectory);
    edtHomePage = Edit(this, "edtHomePage", PathLength);
    lblHomePage = Label(this, "lblHomePage", edtHomePage);
    chkUseTLS = new QCheckBox(this);
    chkUseTLS->setObjectName(QStringLiteral("chkUseTLS"));
    chkActiveMode = new QCheckBox(this);
    chkActiveMode->setObjectName(QStringLiteral("chkActiveMode"));
    edtAuthorityFile = Edit(this, "edtAuthorityFile", AuthorityLength);
    lblAuthorityFile = Label(this, "lblAuthorityFile", edtAuthorityFile);
    btnAuthorityFile = new QPushButton(this);
    btnAuthorityFile->setObjectName(QStringLiteral("btnAuthorityFile"));
    // The browse button only fills the authority field; nothing reaches the site until OK.
    connect(btnAuthorityFile, &QPushButton::clicked, this, &TfrmEditSingleFTP::btnAuthorityFileClick);
    spnConnections = new QSpinBox(this);
    spnConnections->setObjectName(QStringLiteral("spnConnections"));
    // At least one connection; the upper bound is the site type's own.
    spnConnections->setRange(1, TFTPSite::MaxConnections);
    lblConnections = Label(this, "lblConnections", spnConnections);

    auto* okCancel = new TOkCancelButtons(this);
    // The shared OK/Cancel widget's buttons are kept as members like the other controls.
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditSingleFTP::btnOKClick);
    // Cancel rejects at once, so the site keeps all its values.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    int row = 0;
    // Label and field pairs fill consecutive grid rows, label in column 0; only the port spin box
    // is left-aligned, so it keeps its natural width instead of spanning the column.
    for (const auto& [label, field] : std::initializer_list<std::pair<QLabel*, QWidget*>>{
             {lblSiteName, edtSiteName}, {lblHost, edtHost}, {lblPort, spnPort},
             {lblInitialDirectory, edtInitialDirectory}, {lblHomePage, edtHomePage}}) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1, field == spnPort ? Qt::AlignLeft : Qt::Alignment());
        ++row;
    }
    // The check boxes carry their own text, so they sit in the field column with no label beside
    // them.
    fields->addWidget(chkUseTLS, row++, 1);
    fields->addWidget(chkActiveMode, row++, 1);
    auto* authority = new QHBoxLayout;
    // Stretch factor 1 gives the path field all spare width and leaves the browse button at its
    // natural size.
    authority->addWidget(edtAuthorityFile, 1);
    authority->addWidget(btnAuthorityFile);
    fields->addWidget(lblAuthorityFile, row, 0);
    fields->addLayout(authority, row++, 1);
    fields->addWidget(lblConnections, row, 0);
    fields->addWidget(spnConnections, row++, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    // The stretch keeps OK and Cancel at the bottom when the dialog is taller than its fields.
    layout->addStretch();
    layout->addWidget(okCancel);
    setMinimumWidth(460);

    edtSiteName->setText(site.Name());
    edtHost->setText(site.Host());
    // A port an earlier release stored badly shows as the usual one.
    spnPort->setValue(site.Port() >= TFTPSite::MinPort && site.Port() <= TFTPSite::MaxPort ? site.Port() : 21);
    edtInitialDirectory->setText(site.InitialDirectory());
    edtHomePage->setText(site.HomePage());
    chkUseTLS->setChecked(site.UseTLS());
    chkActiveMode->setChecked(site.ActiveMode());
    // Shown with the platform's separators; OK turns them back before storing.
    edtAuthorityFile->setText(QDir::toNativeSeparators(site.AuthorityFile()));
    spnConnections->setValue(site.Connections());

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmEditSingleFTP::FormResourceManagerResourceChange);
    // Called once here for the first texts; the connection above repeats it whenever the resources
    // change.
    FormResourceManagerResourceChange();
}

void TfrmEditSingleFTP::FormResourceManagerResourceChange()
{
    // Every visible text comes from LangStr, with a colon appended for field labels, so a language
    // change relabels the dialog while it is open.
    setWindowTitle(LangStr(5211));
    lblSiteName->setText(LangStr(179) + u':');
    lblHost->setText(LangStr(180) + u':');
    lblPort->setText(LangStr(5212) + u':');
    lblInitialDirectory->setText(LangStr(490) + u':');
    lblHomePage->setText(LangStr(491) + u':');
    chkUseTLS->setText(LangStr(5213));
    chkActiveMode->setText(LangStr(5222));
    lblAuthorityFile->setText(LangStr(5223) + u':');
    edtAuthorityFile->setToolTip(LangStr(5224));
    btnAuthorityFile->setText(LangStr(278));
    lblConnections->setText(LangStr(5226) + u':');
    spnConnections->setToolTip(LangStr(5227));
}

void TfrmEditSingleFTP::btnAuthorityFileClick()
{
    // Opens in the folder of the current path and offers certificate files first, with all files
    // as the second filter.
    const QString file = QFileDialog::getOpenFileName(this, LangStr(5223), QFileInfo(edtAuthorityFile->text()).path(),
                                                      QStringLiteral("*.pem *.crt *.cer;;*"));
    // An empty name means the chooser was cancelled, and the field keeps its text.
    if (!file.isEmpty())
        edtAuthorityFile->setText(QDir::toNativeSeparators(file));
}

void TfrmEditSingleFTP::btnOKClick()
{
    // The setters run first and the authority file is checked last; an EQuorvisError thrown there
    // ends the lambda before SetAuthorityFile, and the dialog stays open whenever Run returns
    // false.
    const bool written = TMessenger::Run([this] {
        m_site.SetName(edtSiteName->text());
        // The name is stored as typed, while host, remote folder and home page lose surrounding
        // spaces.
        m_site.SetHost(edtHost->text().trimmed());
        m_site.SetPort(spnPort->value());
        m_site.SetInitialDirectory(edtInitialDirectory->text().trimmed());
        m_site.SetHomePage(edtHomePage->text().trimmed());
        m_site.SetUseTLS(chkUseTLS->isChecked());
        m_site.SetActiveMode(chkActiveMode->isChecked());
        m_site.SetConnections(spnConnections->value());
        // A file that is not there would fail every upload to the site: said now.
        const QString authority = QDir::fromNativeSeparators(edtAuthorityFile->text().trimmed());
        // The message names the missing path in native form.
        if (!authority.isEmpty() && !QFileInfo(authority).isFile())
            throw EQuorvisError(LangStr(5225).arg(QDir::toNativeSeparators(authority)));
        m_site.SetAuthorityFile(authority);
    });
    // Reached with true only when Run reported success.
    if (written)
        accept();
}
