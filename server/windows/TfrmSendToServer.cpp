/*
 * Builds the modal prompt that asks whether to send the changed settings now or later. Send
 * accepts and Later rejects, so the caller reads the choice from the dialog's result. The check
 * box starts from the stored ServerUpdateWarnOff setting and writes it back on each click, so that
 * choice holds even when the prompt is then dismissed. Every text comes from the language
 * resources and is set again whenever the resource manager reports a change.
 */
#include "TfrmSendToServer.h"

#include "TApp.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSendToServer::TfrmSendToServer(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSendToServer"));
    setModal(true);

    lblExplanation1 = new QLabel(this);
    lblExplanation1->setObjectName(QStringLiteral("lblExplanation1"));
    lblExplanation2 = new QLabel(this);
    lblExplanation2->setObjectName(QStringLiteral("lblExplanation2"));
    // Plain text keeps a resource string from being read as HTML, and word wrap lets the long
    // explanations grow downwards within the minimum width.
    for (QLabel* label : {lblExplanation1, lblExplanation2}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
    }
    chkWarnOff = new QCheckBox(this);
    chkWarnOff->setObjectName(QStringLiteral("chkWarnOff"));
    // A missing setting reads as false, so the prompt is on until the merchant switches it off.
    chkWarnOff->setChecked(TApp::Instance().Settings().ReadBool(QStringLiteral("Settings"), QStringLiteral("ServerUpdateWarnOff"), false));
    // Connected to clicked rather than toggled, so only the merchant's clicks write the setting
    // and the setChecked above does not.
    connect(chkWarnOff, &QCheckBox::clicked, this, &TfrmSendToServer::chkWarnOffClick);

    btnSend = new QPushButton(this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    // As the default button, Send is what Enter presses.
    btnSend->setDefault(true);
    connect(btnSend, &QPushButton::clicked, this, &QDialog::accept);
    btnLater = new QPushButton(this);
    btnLater->setObjectName(QStringLiteral("btnLater"));
    connect(btnLater, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkWarnOff);
    buttons->addStretch();
    buttons->addWidget(btnSend);
    buttons->addWidget(btnLater);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(lblExplanation1);
    layout->addWidget(lblExplanation2);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmSendToServer::FormResourceManagerResourceChange);
    // Called once here so the window has its texts before it is first shown.
    FormResourceManagerResourceChange();
}

void TfrmSendToServer::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(230));
    lblExplanation1->setText(LangStr(291));
    lblExplanation2->setText(LangStr(292));
    chkWarnOff->setText(LangStr(293));
    btnSend->setText(LangStr(294));
    btnLater->setText(LangStr(295));
}

void TfrmSendToServer::chkWarnOffClick()
{
    // Written to the same section and key the constructor reads.
    TApp::Instance().WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerUpdateWarnOff"),
                                  chkWarnOff->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}
