#pragma once

#include "TWindowLook.h"

#include <QFrame>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class TFormResourceManager;

// The panel of one kind of payment on the checkout window's payment page: a
// heading, what the kind needs (in the frames that derive from this one) and
// the instructions the customer is told at checkout. The host creates the
// frame, sets Enable and reads and writes the properties; it stores them.
class TPaymentOptions : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(bool Enable READ Enable WRITE SetEnable)
    Q_PROPERTY(int Method READ Method WRITE SetMethod)
    Q_PROPERTY(QString Instructions READ Instructions WRITE SetInstructions)

public:
    static constexpr int MaxInstructionLength = 255;

    bool Enable() const { return m_enable; }
    // Stores the flag and enables or disables the whole frame.
    virtual void SetEnable(bool enable);
    // 0 while the frame is not enabled, else the frame's payment method code.
    virtual int Method() const;
    // The frame's own code enables the frame; other codes are ignored.
    virtual void SetMethod(int code);
    QString Instructions() const;
    void SetInstructions(const QString& text);

    QLabel* lblHeading = nullptr;
    QLabel* lblInstructions = nullptr;
    QPlainTextEdit* txtInstruct = nullptr;
    QLabel* lblCustomerInstructions = nullptr;

signals:
    // The merchant changed something the host stores.
    void Changed();

protected:
    // code: the payment method code of the frame's kind; heading: its language string.
    TPaymentOptions(const QString& objectName, int code, int heading, QWidget* parent);
    // Where a frame puts what its kind needs, between the heading and the instructions.
    QVBoxLayout* ContentLayout() const { return m_content; }
    // The frame's captions, set again when the language changes.
    TCaptionTable& Captions() { return m_captions; }
    void ApplyCaptions() { m_captions.Apply(); }

private:
    void txtInstructChange();

    int m_code;
    bool m_enable = true;
    QVBoxLayout* m_content = nullptr;
    TCaptionTable m_captions;
    TFormResourceManager* FormResourceManager = nullptr;
};
