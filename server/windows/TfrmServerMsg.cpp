/*
 * Shows a secure server's reply in a modal dialog with a single OK button, through a text browser
 * that follows no link and loads no resource. Execute builds the dialog on the stack, hands the
 * reply to the view and blocks until OK or close; the dialog is destroyed when Execute returns.
 */
#include "TfrmServerMsg.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"

#include <QHBoxLayout>
#include <QImage>
#include <QTextDocument>
#include <QPushButton>
#include <QVBoxLayout>

TServerMessageView::TServerMessageView(QWidget* parent)
    : QTextBrowser(parent)
{
    // With both switched off, clicking a link neither moves the view to it nor opens it elsewhere.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

void TServerMessageView::ShowReply(const QString& reply)
{
    // mightBeRichText is a quick check for something tag-like near the start, so a plain reply
    // that has a < only further on still shows as plain text.
    if (Qt::mightBeRichText(reply))
        setHtml(reply);
    else
        setPlainText(reply);
}

// Every resource the shown document asks for comes through here instead of being fetched.
QVariant TServerMessageView::loadResource(int type, const QUrl&)
{
    // Nothing is fetched; a picture keeps its place empty rather than as a broken-picture mark.
    if (type == QTextDocument::ImageResource) {
        // A 1×1 transparent image fills the picture's place with nothing visible.
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    // Style sheets and any other kind get an empty variant, so nothing is loaded.
    return QVariant();
}

TfrmServerMsg::TfrmServerMsg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmServerMsg"));
    setModal(true);
    WebBrowser1 = new TServerMessageView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WebBrowser1, 1);
    layout->addLayout(buttons);
    resize(520, 360);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmServerMsg::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

void TfrmServerMsg::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(429));
    btnOK->setText(LangStr(100));
}

void TfrmServerMsg::Execute(QWidget* parent, const QString& reply)
{
    // The dialog lives on the stack and is gone once exec returns.
    TfrmServerMsg dialog(parent);
    dialog.WebBrowser1->ShowReply(reply);
    dialog.exec();
}
