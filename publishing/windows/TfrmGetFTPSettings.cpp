#include "TfrmGetFTPSettings.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGetFTPSettings::TfrmGetFTPSettings(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmGetFTPSettings"));
    setModal(true);

    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    lblUsername = new QLabel(this);
    lblUsername->setObjectName(QStringLiteral("lblUsername"));
    edUsername = new QLineEdit(this);
    edUsername->setObjectName(QStringLiteral("edUsername"));
    lblUsername->setBuddy(edUsername);
    lblPassword = new QLabel(this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(edPassword);

    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(lblUsername, 0, 0);
    fields->addWidget(edUsername, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(edPassword, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmGetFTPSettings::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

void TfrmGetFTPSettings::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(5207));
    lblPrompt->setText(LangStr(5210));
    lblUsername->setText(LangStr(5208) + u':');
    lblPassword->setText(LangStr(5209) + u':');
    btnOK->setText(LangStr(100));
    btnCancel->setText(LangStr(99));
}

bool TfrmGetFTPSettings::Execute(QWidget* parent, QString& userName, QString& password)
{
    TfrmGetFTPSettings prompt(parent);
    const bool ok = prompt.exec() == QDialog::Accepted;
    userName = prompt.edUsername->text();
    password = prompt.edPassword->text();
    return ok;
}
