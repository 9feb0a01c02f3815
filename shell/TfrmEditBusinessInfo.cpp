/*
 * Edits the business name and description in a modal dialog: the caller fills it with
 * SetBusinessInfo, runs it and reads BusinessName and BusinessDesc once it is accepted. OK accepts
 * only when the trimmed name is not empty; otherwise it warns and puts the focus back on the name.
 * Cancel rejects without any check.
 */
#include "TfrmEditBusinessInfo.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The list's column for the name holds this many characters.
constexpr int NameLength = 200;
} // namespace

TfrmEditBusinessInfo::TfrmEditBusinessInfo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmEditBusinessInfo"));
    setModal(true);

    lblBusinessName = new QLabel(this);
    lblBusinessName->setObjectName(QStringLiteral("lblBusinessName"));
    edtBusinessName = new QLineEdit(this);
    edtBusinessName->setObjectName(QStringLiteral("edtBusinessName"));
    // The entry takes no more than the list's name column holds, 200 characters.
    edtBusinessName->setMaxLength(NameLength);
    lblBusinessName->setBuddy(edtBusinessName);

    lblBusinessDesc = new QLabel(this);
    lblBusinessDesc->setObjectName(QStringLiteral("lblBusinessDesc"));
    memBusinessDesc = new QPlainTextEdit(this);
    memBusinessDesc->setObjectName(QStringLiteral("memBusinessDesc"));
    // Tab moves to the next control instead of typing a tab, so the dialog can be crossed by
    // keyboard.
    memBusinessDesc->setTabChangesFocus(true);
    lblBusinessDesc->setBuddy(memBusinessDesc);

    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditBusinessInfo::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(lblBusinessName, 0, 0);
    fields->addWidget(edtBusinessName, 0, 1);
    // AlignTop keeps the label level with the description's first line rather than centred beside
    // the tall editor.
    fields->addWidget(lblBusinessDesc, 1, 0, Qt::AlignTop);
    fields->addWidget(memBusinessDesc, 1, 1);
    // The editing column takes all extra width.
    fields->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(okCancel);
    resize(440, 260);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmEditBusinessInfo::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

void TfrmEditBusinessInfo::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(5110));
    lblBusinessName->setText(LangStr(5111));
    lblBusinessDesc->setText(LangStr(5112));
}

void TfrmEditBusinessInfo::SetBusinessInfo(const QString& name, const QString& description)
{
    edtBusinessName->setText(name);
    memBusinessDesc->setPlainText(description);
}

QString TfrmEditBusinessInfo::BusinessName() const
{
    // Trimmed, so a name of only spaces counts as empty in btnOKClick, and the caller gets the
    // name without surrounding blanks.
    return edtBusinessName->text().trimmed();
}

QString TfrmEditBusinessInfo::BusinessDesc() const
{
    // Not trimmed: line breaks and blanks stay as typed.
    return memBusinessDesc->toPlainText();
}

void TfrmEditBusinessInfo::btnOKClick()
{
    // e.g. "  " trims to empty: the warning shows, the focus returns to the name and the dialog
    // stays open.
    if (BusinessName().isEmpty()) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1340));
        edtBusinessName->setFocus();
        return;
    }
    accept();
}
