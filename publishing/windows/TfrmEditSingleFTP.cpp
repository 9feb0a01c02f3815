#include "TfrmEditSingleFTP.h"

#include "TFTPSite.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"

#include <QCheckBox>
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
constexpr int PathLength = 150;

QLineEdit* Edit(QWidget* parent, const char* name, int length)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1StringView(name));
    edit->setMaxLength(length);
    return edit;
}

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
    spnPort->setRange(TFTPSite::MinPort, TFTPSite::MaxPort);
    spnPort->setSingleStep(1);
    lblPort = Label(this, "lblPort", spnPort);
    edtInitialDirectory = Edit(this, "edtInitialDirectory", PathLength);
    lblInitialDirectory = Label(this, "lblInitialDirectory", edtInitialDirectory);
    edtHomePage = Edit(this, "edtHomePage", PathLength);
    lblHomePage = Label(this, "lblHomePage", edtHomePage);
    chkUseTLS = new QCheckBox(this);
    chkUseTLS->setObjectName(QStringLiteral("chkUseTLS"));

    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditSingleFTP::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    int row = 0;
    for (const auto& [label, field] : std::initializer_list<std::pair<QLabel*, QWidget*>>{
             {lblSiteName, edtSiteName}, {lblHost, edtHost}, {lblPort, spnPort},
             {lblInitialDirectory, edtInitialDirectory}, {lblHomePage, edtHomePage}}) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1, field == spnPort ? Qt::AlignLeft : Qt::Alignment());
        ++row;
    }
    fields->addWidget(chkUseTLS, row, 1);
    fields->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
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

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmEditSingleFTP::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

void TfrmEditSingleFTP::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(5211));
    lblSiteName->setText(LangStr(179) + u':');
    lblHost->setText(LangStr(180) + u':');
    lblPort->setText(LangStr(5212) + u':');
    lblInitialDirectory->setText(LangStr(490) + u':');
    lblHomePage->setText(LangStr(491) + u':');
    chkUseTLS->setText(LangStr(5213));
}

void TfrmEditSingleFTP::btnOKClick()
{
    const bool written = TMessenger::Run([this] {
        m_site.SetName(edtSiteName->text());
        m_site.SetHost(edtHost->text().trimmed());
        m_site.SetPort(spnPort->value());
        m_site.SetInitialDirectory(edtInitialDirectory->text().trimmed());
        m_site.SetHomePage(edtHomePage->text().trimmed());
        m_site.SetUseTLS(chkUseTLS->isChecked());
    });
    if (written)
        accept();
}
