/*
 * Shows the progress of a send as the TProgress the request code reports to: Start shows the
 * window and marks the program busy, SetText and SetPosition report each step, and Finish hides
 * the window and ends the busy state. Cancel, Escape and closing the window all run one handler,
 * which records the cancel for Cancelled, calls onCancel or else aborts the running request, and
 * hides the window. Start and SetText pump the event loop so the window repaints and Cancel can be
 * clicked while the caller works on the same thread.
 */
#include "TfrmShowUpload.h"

#include "TCommandRegistry.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TServerRequests.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmShowUpload::TfrmShowUpload(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmShowUpload"));
    lblHeadline = new QLabel(this);
    lblHeadline->setObjectName(QStringLiteral("lblHeadline"));
    QFont headline = lblHeadline->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.2);
    lblHeadline->setFont(headline);
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblStep = new QLabel(this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    for (QLabel* label : {lblHeadline, lblDescription, lblStep}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
    }
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // A range of 0 to 1 rather than 0 to 0, which a progress bar draws as a busy indicator.
    pbProgress->setRange(0, 1);
    pbProgress->setValue(0);
    // The step line says which step of how many.
    pbProgress->setTextVisible(false);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmShowUpload::btnCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(lblHeadline);
    layout->addWidget(lblDescription);
    layout->addSpacing(4);
    layout->addWidget(lblStep);
    layout->addWidget(pbProgress);
    layout->addLayout(buttons);
    setMinimumWidth(440);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmShowUpload::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

TfrmShowUpload::~TfrmShowUpload() = default;

void TfrmShowUpload::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(430));
    lblHeadline->setText(LangStr(296));
    lblDescription->setText(LangStr(297));
    btnCancel->setText(LangStr(99));
}

void TfrmShowUpload::Start(const QString&, int maximum, bool cancellable)
{
    // A second Start without a Finish keeps the guard it already has instead of making another.
    if (!m_busy)
        m_busy = std::make_unique<TBusyGuard>();
    m_cancelled = false;
    // qMax keeps the range above zero: Start with a maximum of 0 gives a bar from 0 to 1 at 0, not
    // a busy indicator.
    pbProgress->setRange(0, qMax(1, maximum));
    pbProgress->setValue(0);
    btnCancel->setEnabled(cancellable);
    lblStep->clear();
    show();
    raise();
    // Lets the window paint before the caller goes on with its work.
    QCoreApplication::processEvents();
}

void TfrmShowUpload::SetMaximum(int maximum)
{
    pbProgress->setMaximum(qMax(1, maximum));
}

void TfrmShowUpload::SetPosition(int position)
{
    pbProgress->setValue(position);
}

void TfrmShowUpload::SetText(const QString& text)
{
    lblStep->setText(text);
    QCoreApplication::processEvents();
}

void TfrmShowUpload::Finish()
{
    hide();
    // Dropping the guard ends the busy state.
    m_busy.reset();
}

void TfrmShowUpload::btnCancelClick()
{
    m_cancelled = true;
    // When set, onCancel replaces the default abort rather than adding to it.
    if (onCancel)
        onCancel();
    else
        TServerRequests::AbortRequest();
    // Hidden but not finished: the busy guard stays until Finish, and Cancelled reports true until
    // the next Start.
    hide();
}

void TfrmShowUpload::reject()
{
    // Escape is Cancel.
    btnCancelClick();
}

void TfrmShowUpload::closeEvent(QCloseEvent* event)
{
    btnCancelClick();
    // Accepted after the cancel has run, so the window closes.
    event->accept();
}
