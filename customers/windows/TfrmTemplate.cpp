/*
 * Turns the email composer into a dialog for editing a template: recipients, tool bar, status bar
 * and menu are hidden, OK and Cancel are shown, and Send just marks the window sent and closes it.
 */
#include "TfrmTemplate.h"

#include "TGlobalResourceManager.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

TfrmTemplate::TfrmTemplate(QWidget* parent)
    : TfrmEmail(parent)
{
    setObjectName(QStringLiteral("TfrmTemplate"));
    setWindowFlags(Qt::Dialog);
    pnlRecipients->hide();
    tlbMain->hide();
    sbStatus->hide();
    mnuMain->hide();
    btnOK->show();
    btnOK->setDefault(true);
    btnCancel->show();
    // Ctrl+Enter still saves through the send item.
    addAction(mnuSend);
    FormResourceManagerResourceChange();
}

void TfrmTemplate::FormResourceManagerResourceChange()
{
    // The base texts are applied first so that the send item's text set next replaces the base
    // one.
    TfrmEmail::FormResourceManagerResourceChange();
    mnuSend->setText(LangStr(1306));
    setWindowTitle(LangStr(1428) + u'-' + m_templateName);
}

void TfrmTemplate::SetTemplateName(const QString& name)
{
    m_templateName = name;
    FormResourceManagerResourceChange();
}

bool TfrmTemplate::Send()
{
    m_sent = true;
    close();
    return true;
}
