#include "TfrmInsertLink.h"

#include "TGlobalResourceManager.h"
#include "TOkCancelButtons.h"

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
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    okCancel->Accepting(this);
    // OK follows the trimmed text, so an address of only spaces counts as empty.
    connect(edtAddress, &QLineEdit::textChanged, this, [this] { btnOK->setEnabled(!Address().isEmpty()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblAddress);
    layout->addWidget(edtAddress);
    layout->addWidget(okCancel);
    setMinimumWidth(400);
}

QString TfrmInsertLink::Address() const
{
    return edtAddress->text().trimmed();
}
