#pragma once

#include "TWindowKit.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TWorkFlow;

// "Action Details": one order completion action. Four radio buttons choose
// the action, each showing the page of its fields (the action is the page
// plus one) and a note on what the server does.
class TSelectActionForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectActionForm(QWidget* parent = nullptr);
    ~TSelectActionForm() override;

    // 1 to 4; any other value chooses action 1.
    int Action() const;
    void SetAction(int action);
    // Chooses the action of the record and fills the fields of that action
    // alone from it.
    void LoadFrom(const TWorkFlow& workflow);
    // Sets the action and copies the fields of its page into the record; the
    // fields of other actions keep their stored values. Not saved.
    void StoreTo(TWorkFlow& workflow) const;

    std::array<QRadioButton*, 4> rbActions{};
    QPlainTextEdit* memHelp = nullptr;
    QStackedWidget* pgcActions = nullptr;
    QLabel* lblReceiptSubject = nullptr;
    QLineEdit* edtReceiptSubject = nullptr;
    QLabel* lblReceiptMessage = nullptr;
    QPlainTextEdit* edtReceiptMessage = nullptr;
    QLabel* lblEmailAddress = nullptr;
    QLineEdit* edtEmailAddress = nullptr;
    QLabel* lblSubjectElse = nullptr;
    QLineEdit* edtSubjectElse = nullptr;
    QLabel* lblMessageElse = nullptr;
    QPlainTextEdit* edtMessageElse = nullptr;
    QLabel* lblMessageDisplay = nullptr;
    QPlainTextEdit* edtMessageDisplay = nullptr;
    QLabel* lblDescription = nullptr;
    QLineEdit* edtDescription = nullptr;
    QLabel* lblWebAddress = nullptr;
    QLineEdit* edtWebAddress = nullptr;
    QLabel* lblLink = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FormResourceManagerResourceChange();
    void rbActionClick(int page);
    void lblLinkClick();
    void ShowLinkText();
    void btnOKClick();
    // The first required field of the chosen page that is blank, or nullptr.
    QWidget* MissingField() const;
    QString Subject() const;

    TCaptionTable m_captions;
};
