/*
 * Builds a modal dialog that tells the merchant the site is ready. Its default button opens the
 * output folder with the desktop's default handler and then accepts; the close button rejects. The
 * folder is kept in m_folder for that button.
 */
#include "TSiteGeneratedMsgForm.h"

#include "TGlobalResourceManager.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TSiteGeneratedMsgForm::TSiteGeneratedMsgForm(const QString& folder, QWidget* parent)
    : QDialog(parent)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("TSiteGeneratedMsgForm"));
    setModal(true);
    setWindowTitle(LangStr(305));
    // The title and the message use the same text.
    lblMessage = new QLabel(LangStr(305), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    btnOpenFolder = new QPushButton(LangStr(306), this);
    btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    btnOpenFolder->setDefault(true);
    // The folder is opened before accept, so the dialog ends as accepted only through this button.
    connect(btnOpenFolder, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder));
        accept();
    });
    btnClose = new QPushButton(LangStr(205), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOpenFolder);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}
