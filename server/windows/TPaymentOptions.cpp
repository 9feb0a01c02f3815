/*
 * Provides the base of the payment frames: it lays out the heading, a slot for each kind's own
 * widgets and the instruction text, and turns Enable and the kind's code into Method. Derived
 * constructors add to ContentLayout and Captions, then call ApplyCaptions, and later language
 * changes reapply the whole caption table. Edits to the instructions are held to
 * MaxInstructionLength and reported through Changed.
 */
#include "TPaymentOptions.h"

#include "TFormResourceManager.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

TPaymentOptions::TPaymentOptions(const QString& objectName, int code, int heading, QWidget* parent)
    : QFrame(parent)
    , m_code(code)
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);

    lblHeading = new QLabel(this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    TWindowLook::MakeHeading(lblHeading);
    lblInstructions = new QLabel(this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    txtInstruct = new QPlainTextEdit(this);
    txtInstruct->setObjectName(QStringLiteral("txtInstruct"));
    txtInstruct->setTabChangesFocus(true);
    txtInstruct->setMinimumHeight(60);
    txtInstruct->setMaximumHeight(90);
    connect(txtInstruct, &QPlainTextEdit::textChanged, this, &TPaymentOptions::txtInstructChange);
    lblCustomerInstructions = new QLabel(this);
    lblCustomerInstructions->setObjectName(QStringLiteral("lblCustomerInstructions"));
    lblCustomerInstructions->setWordWrap(true);
    lblCustomerInstructions->setTextFormat(Qt::PlainText);
    lblInstructions->setBuddy(txtInstruct);

    // Created without a parent layout until it is added below; derived frames fill it through
    // ContentLayout.
    m_content = new QVBoxLayout;
    m_content->setSpacing(6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    layout->addWidget(lblHeading);
    layout->addLayout(m_content);
    layout->addSpacing(4);
    layout->addWidget(lblInstructions);
    layout->addWidget(txtInstruct);
    layout->addWidget(lblCustomerInstructions);

    // Only registered here; the derived constructor applies them once its own captions are added.
    m_captions.Add(lblHeading, heading);
    m_captions.Add(lblInstructions, 9);
    m_captions.Add(lblCustomerInstructions, 14);
    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, [this] { ApplyCaptions(); });
}

void TPaymentOptions::SetEnable(bool enable)
{
    m_enable = enable;
    setEnabled(enable);
}

int TPaymentOptions::Method() const
{
    // m_enable starts true, so a new frame reports its code until SetEnable(false) is called.
    return m_enable ? m_code : 0;
}

void TPaymentOptions::SetMethod(int code)
{
    // Never disables: a different code leaves the frame as it is.
    if (code == m_code)
        SetEnable(true);
}

QString TPaymentOptions::Instructions() const
{
    return txtInstruct->toPlainText();
}

void TPaymentOptions::SetInstructions(const QString& text)
{
    // setPlainText raises textChanged, so this call also emits Changed.
    txtInstruct->setPlainText(text.left(MaxInstructionLength));
}

void TPaymentOptions::txtInstructChange()
{
    const QString text = txtInstruct->toPlainText();
    // Example: 250 characters with 10 pasted at position 100 give 260 characters with the cursor
    // at 110. The last 5 characters are cut and the cursor stays at 110. With the cursor at 260 it
    // would move to 255.
    if (text.size() > MaxInstructionLength) {
        // Blocked so the shortened text does not call this method again.
        const QSignalBlocker block(txtInstruct);
        QTextCursor cursor = txtInstruct->textCursor();
        const int position = std::min(cursor.position(), MaxInstructionLength);
        txtInstruct->setPlainText(text.left(MaxInstructionLength));
        cursor = txtInstruct->textCursor();
        cursor.setPosition(position);
        txtInstruct->setTextCursor(cursor);
    }
    // Emitted for every change, whether or not the text was shortened.
    emit Changed();
}
