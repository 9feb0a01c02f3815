#include "TfrmInsertLink.h"

#include "TGlobalResourceManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInsertLink::TfrmInsertLink(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmInsertLink"));
    setModal(true);
    setWindowTitle(LangStr(708));
    lblAddress = new QLabel(LangStr(5401), this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    edtAddress = new QLineEdit(QStringLiteral("http://"), this);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    lblAddress->setBuddy(edtAddress);
    btnOK = new QPushButton(LangStr(100), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = new QPushButton(LangStr(99), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtAddress, &QLineEdit::textChanged, this, [this] { btnOK->setEnabled(!Address().isEmpty()); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblAddress);
    layout->addWidget(edtAddress);
    layout->addLayout(buttons);
    setMinimumWidth(400);
}

QString TfrmInsertLink::Address() const
{
    return edtAddress->text().trimmed();
}
