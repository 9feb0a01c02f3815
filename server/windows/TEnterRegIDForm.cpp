/*
 * Asks for a merchant ID in a modal dialog, and the caller reads RegID after it is accepted. OK
 * accepts only when TMerchantAccount::ParseTypedID takes the text; otherwise a warning shows and
 * the text is selected for retyping. Captions come from the language strings: they are set once at
 * construction and again whenever the form resource manager reports a change.
 */
#include "TEnterRegIDForm.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMerchantAccount.h"
#include "TMessenger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TEnterRegIDForm::TEnterRegIDForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TEnterRegIDForm"));
    setModal(true);

    lblInstructions = new QLabel(this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);
    // Plain text so that a translated instruction is shown exactly as written.
    lblInstructions->setTextFormat(Qt::PlainText);
    lblRegID = new QLabel(this);
    lblRegID->setObjectName(QStringLiteral("lblRegID"));
    edtRegID = new QLineEdit(this);
    edtRegID->setObjectName(QStringLiteral("edtRegID"));
    lblRegID->setBuddy(edtRegID);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // OK goes through the check in btnOKClick, while Cancel rejects at once.
    connect(btnOK, &QPushButton::clicked, this, &TEnterRegIDForm::btnOKClick);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* entry = new QHBoxLayout;
    entry->addWidget(lblRegID);
    entry->addWidget(edtRegID, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(lblInstructions);
    layout->addLayout(entry);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TEnterRegIDForm::FormResourceManagerResourceChange);
    // Called once directly so the captions are set before any language change arrives.
    FormResourceManagerResourceChange();
}

QString TEnterRegIDForm::RegID() const
{
    // Returns the text as typed, not the value ParseTypedID reads from it.
    return edtRegID->text();
}

void TEnterRegIDForm::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(426));
    lblInstructions->setText(LangStr(21));
    lblRegID->setText(LangStr(22) + u':');
    btnOK->setText(LangStr(100));
    btnCancel->setText(LangStr(205));
}

void TEnterRegIDForm::btnOKClick()
{
    // A failed parse keeps the dialog open, with focus and the whole text selected so typing
    // replaces it.
    if (!TMerchantAccount::ParseTypedID(edtRegID->text())) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1355));
        edtRegID->setFocus();
        edtRegID->selectAll();
        return;
    }
    // Reached only when the typed text parsed.
    accept();
}
