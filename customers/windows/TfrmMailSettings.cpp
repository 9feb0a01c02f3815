/*
 * Edits the mail delivery settings held in one file. The constructor reads the file into the
 * fields, UpdateFields disables the fields of the route not chosen, and OK reads the file again,
 * overwrites it with what the fields show and closes only if TMessenger::Run reports success. The
 * labels of the two route options pass mouse releases to eventFilter, so clicking a label picks
 * its option. Captions and the security combo's item texts are applied again on each language
 * change.
 */
#include "TfrmMailSettings.h"

#include "TCustomerLook.h"
#include "TGlobalResourceManager.h"
#include "TMailSettings.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// An empty settingsFile falls back to MailSettingsFile(), so m_file is the one path that both
// reading and writing use.
TfrmMailSettings::TfrmMailSettings(QWidget* parent, const QString& settingsFile)
    : QDialog(parent), m_file(settingsFile.isEmpty() ? MailSettingsFile() : settingsFile)
{
    setObjectName(QStringLiteral("TfrmMailSettings"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1StringView(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1StringView(name));
        return e;
    };
    rdoDNS = new QRadioButton(this);
    rdoDNS->setObjectName(QStringLiteral("rdoDNS"));
    lblDNS = label("lblDNS");
    edtDNS = edit("edtDNS");
    rdoSmartHost = new QRadioButton(this);
    rdoSmartHost->setObjectName(QStringLiteral("rdoSmartHost"));
    lblSmartHost = label("lblSmartHost");
    edtSmartHost = edit("edtSmartHost");
    lblPort = label("lblPort");
    edtPort = new QSpinBox(this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    // The range covers every TCP port; at 0 the box shows the special text set in
    // FormResourceManagerResourceChange instead of a number.
    edtPort->setRange(0, 65535);
    lblSecurity = label("lblSecurity");
    cboSecurity = new QComboBox(this);
    cboSecurity->setObjectName(QStringLiteral("cboSecurity"));
    // Three empty items reserve the slots whose texts FormResourceManagerResourceChange fills;
    // their indexes are the TSmtpSecurity values, which both loading and OK rely on.
    cboSecurity->addItems({QString(), QString(), QString()});
    lblUserName = label("lblUserName");
    edtUserName = edit("edtUserName");
    lblPassword = label("lblPassword");
    edtPassword = edit("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    // Each label's mnemonic moves focus to the field it names.
    for (auto [l, e] : {std::pair<QLabel*, QWidget*>{lblDNS, edtDNS}, {lblSmartHost, edtSmartHost}, {lblPort, edtPort},
                        {lblSecurity, cboSecurity}, {lblUserName, edtUserName}, {lblPassword, edtPassword}})
        l->setBuddy(e);
    // A click on an option's label chooses the option.
    lblDNS->installEventFilter(this);
    lblSmartHost->installEventFilter(this);

    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmMailSettings::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    // Column 0 only indents the labels under the radio buttons; column 2 takes the spare width, so
    // the fields grow with the dialog.
    grid->setColumnMinimumWidth(0, 18);
    grid->setColumnStretch(2, 1);
    grid->addWidget(rdoDNS, 0, 0, 1, 4);
    grid->addWidget(lblDNS, 1, 1);
    grid->addWidget(edtDNS, 1, 2, 1, 2);
    grid->setRowMinimumHeight(2, 8);
    grid->addWidget(rdoSmartHost, 3, 0, 1, 4);
    grid->addWidget(lblSmartHost, 4, 1);
    grid->addWidget(edtSmartHost, 4, 2, 1, 2);
    grid->addWidget(lblPort, 5, 1);
    auto* port = new QHBoxLayout;
    port->addWidget(edtPort);
    port->addSpacing(12);
    port->addWidget(lblSecurity);
    port->addWidget(cboSecurity, 1);
    grid->addLayout(port, 5, 2, 1, 2);
    grid->addWidget(lblUserName, 6, 1);
    grid->addWidget(edtUserName, 6, 2, 1, 2);
    grid->addWidget(lblPassword, 7, 1);
    grid->addWidget(edtPassword, 7, 2, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(okCancel);
    setMinimumWidth(520);

    Caption(m_captions, this, 443);
    Caption(m_captions, rdoDNS, 5777);
    Caption(m_captions, lblDNS, 5778);
    Caption(m_captions, rdoSmartHost, 5779);
    Caption(m_captions, lblSmartHost, 5780);
    Caption(m_captions, lblPort, 5781);
    Caption(m_captions, lblSecurity, 5782);
    Caption(m_captions, lblUserName, 5786);
    Caption(m_captions, lblPassword, 5787);
    CaptionToolTip(m_captions, edtPort, 5788);
    CaptionToolTip(m_captions, edtUserName, 5789);
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();

    // Values that cannot be read keep their defaults.
    const TMailSettings s = TMailSettings::Read(m_file);
    (s.route == TMailRoute::SmartHost ? rdoSmartHost : rdoDNS)->setChecked(true);
    edtDNS->setText(s.nameServer);
    edtSmartHost->setText(s.smartHost);
    edtPort->setValue(s.smartHostPort);
    // The stored value is used directly as the item index, matching the order in which the items
    // are addressed.
    cboSecurity->setCurrentIndex(int(s.security));
    edtUserName->setText(s.userName);
    edtPassword->setText(s.password);
    // One connection covers both options: the two radio buttons share a parent and so exclude each
    // other, and checking either toggles rdoDNS. Since it is made after the values load,
    // UpdateFields is called once by hand for the loaded route.
    connect(rdoDNS, &QRadioButton::toggled, this, &TfrmMailSettings::UpdateFields);
    UpdateFields();
}

void TfrmMailSettings::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    // Items are addressed by enum value, so their order always matches what OK casts back from the
    // current index.
    cboSecurity->setItemText(int(TSmtpSecurity::None), LangStr(5783));
    cboSecurity->setItemText(int(TSmtpSecurity::StartTls), LangStr(5784));
    cboSecurity->setItemText(int(TSmtpSecurity::Tls), LangStr(5785));
    // Shown in place of the number while the port sits at its minimum, 0.
    edtPort->setSpecialValueText(LangStr(5790));
}

void TfrmMailSettings::UpdateFields()
{
    // Only the fields of the chosen way are in use; the others take the colour of a button face.
    const bool dns = rdoDNS->isChecked();
    const QColor face = QApplication::palette().color(QPalette::Button);
    // With rdoDNS checked only edtDNS is in use and the five smart-host fields are disabled; with
    // rdoSmartHost checked it is the other way round.
    for (QWidget* field : QList<QWidget*>{edtDNS, edtSmartHost, edtPort, cboSecurity, edtUserName, edtPassword}) {
        const bool inUse = (field == edtDNS) == dns;
        field->setEnabled(inUse);
        // Each field starts again from the application palette, so a field back in use loses the
        // button-face base it had before.
        QPalette palette = QApplication::palette();
        if (!inUse)
            palette.setColor(QPalette::Base, face);
        field->setPalette(palette);
    }
}

bool TfrmMailSettings::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed to the base filter below, so the label keeps its own handling.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblDNS)
            rdoDNS->setChecked(true);
        else if (watched == lblSmartHost)
            rdoSmartHost->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMailSettings::btnOKClick()
{
    const bool written = TMessenger::Run([this] {
        // Starting from the file's current contents means only the members set below change.
        TMailSettings s = TMailSettings::Read(m_file);
        s.route = rdoSmartHost->isChecked() ? TMailRoute::SmartHost : TMailRoute::Dns;
        // Host names lose surrounding blanks; the user name and password are stored exactly as
        // typed.
        s.nameServer = edtDNS->text().trimmed();
        s.smartHost = edtSmartHost->text().trimmed();
        s.smartHostPort = edtPort->value();
        s.security = TSmtpSecurity(cboSecurity->currentIndex());
        s.userName = edtUserName->text();
        s.password = edtPassword->text();
        s.Write(m_file);
    });
    // A failed write leaves the dialog open with the entries still in it.
    if (written)
        accept();
}
