/*
 * Modal dialog that asks for the secure server's name and stores the typed text in the Settings
 * section when OK is pressed. EnsureServerName shows a fresh dialog again and again until the
 * stored server name read back is not blank, and returns false as soon as one of these dialogs is
 * cancelled.
 */
#include "TfrmSecureServerSelect.h"

#include "TApp.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TOkCancelButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSecureServerSelect::TfrmSecureServerSelect(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSecureServerSelect"));
    setModal(true);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    // Bold, and a quarter larger than the label's default font: 8 pt becomes 10 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    lblTitle->setFont(titleFont);

    lblExplanation = new QLabel(this);
    lblExplanation->setObjectName(QStringLiteral("lblExplanation"));
    lblExplanation->setWordWrap(true);
    // Plain text, so a translated explanation containing < or & is shown literally.
    lblExplanation->setTextFormat(Qt::PlainText);

    edtSecureServer = new QLineEdit(this);
    edtSecureServer->setObjectName(QStringLiteral("edtSecureServer"));

    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmSecureServerSelect::btnOKClick);

    // Cancel closes the dialog without writing anything.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(lblTitle);
    layout->addWidget(lblExplanation);
    layout->addWidget(edtSecureServer);
    layout->addSpacing(4);
    layout->addWidget(okCancel);
    setMinimumWidth(420);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmSecureServerSelect::FormResourceManagerResourceChange);
    // The texts are applied once now and again on every resource change.
    FormResourceManagerResourceChange();
}

void TfrmSecureServerSelect::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(423));
    lblTitle->setText(LangStr(272));
    lblExplanation->setText(LangStr(273));
}

void TfrmSecureServerSelect::btnOKClick()
{
    // Written as typed, an empty text too: start-up then asks again.
    TApp::Instance().WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerName"), edtSecureServer->text());
    accept();
}

bool TfrmSecureServerSelect::EnsureServerName(QWidget* parent)
{
    // A whitespace-only name counts as blank: accepting "  " writes it, and the loop shows the
    // dialog again.
    while (TApp::Instance().ReadSetting(QStringLiteral("Settings"), QStringLiteral("servername")).trimmed().isEmpty()) {
        TfrmSecureServerSelect dialog(parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    return true;
}
