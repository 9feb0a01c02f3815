#pragma once

#include <QDialogButtonBox>
#include <QString>

class QDialog;
class QPushButton;

// OK and Cancel at the foot of a dialog, right-aligned: named btnOK and
// btnCancel, OK the default button, captioned with the language's OK (100)
// and Cancel (99) and captioned again after a change of language. The row
// connects nothing: the dialog says what its buttons do (Accepting() for the
// plain case).
class TOkCancelButtons : public QDialogButtonBox
{
    Q_OBJECT

public:
    explicit TOkCancelButtons(QWidget* parent);

    // OK accepts the dialog and Cancel rejects it.
    TOkCancelButtons* Accepting(QDialog* dialog);
    // Captions that stay whatever the language.
    void SetFixedCaptions(const QString& ok, const QString& cancel);

    QPushButton* const btnOK;
    QPushButton* const btnCancel;

private:
    void Relabel();

    bool m_fixed = false;
};
