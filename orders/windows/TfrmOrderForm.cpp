/*
 * Builds a stand-alone window for one order: a toolbar with Close, Print and Delete above a
 * TfrmOrder that shows the order. Open creates and shows the window. ShowOrder passes the order to
 * the frame and keeps its number for the title. The resource manager's change signal re-applies
 * the button captions and the title in the current language.
 */
#include "TfrmOrderForm.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TfrmOrder.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Adds a text-only button with the given object name at the end of the toolbar, so the buttons
// line up in the order they are created.
QToolButton* ToolButton(QToolBar* bar, const char* name)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1StringView(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

} // namespace

TfrmOrderForm::TfrmOrderForm(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("TfrmOrderForm"));
    // Open keeps no pointer to the window, because it deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    tbrOrder = new QToolBar(this);
    tbrOrder->setObjectName(QStringLiteral("tbrOrder"));
    btnClose = ToolButton(tbrOrder, "btnClose");
    btnPrint = ToolButton(tbrOrder, "btnPrint");
    btnDelete = ToolButton(tbrOrder, "btnDelete");
    frmOrder = new TfrmOrder(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tbrOrder);
    layout->addWidget(frmOrder, 1);
    resize(900, 720);

    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    connect(btnPrint, &QToolButton::clicked, frmOrder, &TfrmOrder::PrintOrder);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmOrderForm::btnDeleteClick);
    m_captions.Add(btnClose, 205);
    m_captions.Add(btnPrint, 271);
    m_captions.Add(btnDelete, 164);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmOrderForm::FormResourceManagerResourceChange);
    // Called once here so that the captions and title are set before the window is first shown.
    FormResourceManagerResourceChange();
}

TfrmOrderForm* TfrmOrderForm::Open(QWidget* owner, TRef<TOrder> order)
{
    auto* form = new TfrmOrderForm(owner);
    form->ShowOrder(std::move(order));
    form->show();
    return form;
}

void TfrmOrderForm::ShowOrder(TRef<TOrder> order)
{
    frmOrder->ShowOrder(std::move(order));
    // Zero when the frame shows no order; the title then leaves the number out.
    m_number = frmOrder->Order() ? frmOrder->Order()->ID() : 0;
    FormResourceManagerResourceChange();
}

void TfrmOrderForm::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    setWindowTitle(m_number ? LangStr(1315) + QStringLiteral(": ") + QString::number(m_number) : LangStr(1315));
}

void TfrmOrderForm::btnDeleteClick()
{
    // The window closes whatever DeleteOrder returns.
    frmOrder->DeleteOrder();
    close();
}
