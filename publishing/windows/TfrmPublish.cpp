/*
 * A modal dialog holding the upload page and a Close button; the page does the work, and this
 * window only lays it out and takes its title and Close text from the language resources.
 */
#include "TfrmPublish.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TfraFTPSites.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPublish::TfrmPublish(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmPublish"));
    setModal(true);
    fraFTPSites = new TfraFTPSites(this);
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Close accepts, while Escape goes through QDialog's reject.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the page all extra height.
    layout->addWidget(fraFTPSites, 1);
    layout->addLayout(buttons);
    resize(720, 560);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmPublish::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

void TfrmPublish::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(5215));
    btnClose->setText(LangStr(1076));
}
