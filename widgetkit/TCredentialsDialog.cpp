/*
 * Builds a modal dialog that asks for a user name and a password: a prompt label, a two-row grid
 * of label and edit pairs, and OK/Cancel buttons, stacked in a vertical layout. The window and
 * field object names come from the TCredentialsNames the caller passes in. After construction,
 * callers can extend the dialog. AddTitle puts a larger bold title above the prompt,
 * AddBelowFields puts widgets just above the buttons, and AddConfirmation adds a third grid row.
 * These methods use the m_layout and m_fields that the constructor creates, so they can be called
 * only after it has run.
 */
#include "TCredentialsDialog.h"

#include "TOkCancelButtons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCredentialsDialog::TCredentialsDialog(QWidget* parent, const TCredentialsNames& names)
    : QDialog(parent)
{
    setObjectName(QLatin1StringView(names.window));
    setModal(true);

    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    UserNameLabel = new QLabel(this);
    UserNameLabel->setObjectName(QLatin1StringView(names.userNameLabel));
    UserNameEdit = new QLineEdit(this);
    UserNameEdit->setObjectName(QLatin1StringView(names.userNameEdit));
    // With a buddy set, the label's mnemonic moves the focus to the edit.
    UserNameLabel->setBuddy(UserNameEdit);
    PasswordLabel = new QLabel(this);
    PasswordLabel->setObjectName(QLatin1StringView(names.passwordLabel));
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QLatin1StringView(names.passwordEdit));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordLabel->setBuddy(PasswordEdit);
    Buttons = new TOkCancelButtons(this);
    // These point at the buttons owned by the TOkCancelButtons widget, so they stay valid only as
    // long as it exists.
    btnOK = Buttons->btnOK;
    btnCancel = Buttons->btnCancel;

    m_fields = new QGridLayout;
    m_fields->addWidget(UserNameLabel, 0, 0);
    m_fields->addWidget(UserNameEdit, 0, 1);
    m_fields->addWidget(PasswordLabel, 1, 0);
    m_fields->addWidget(PasswordEdit, 1, 1);
    // Only the edit column stretches, so the labels keep their natural width and the edits take
    // any extra space.
    m_fields->setColumnStretch(1, 1);
    // Giving the dialog as the parent installs this layout on it.
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(lblPrompt);
    m_layout->addLayout(m_fields);
    m_layout->addWidget(Buttons);
}

QString TCredentialsDialog::UserName() const
{
    return UserNameEdit->text();
}

QString TCredentialsDialog::Password() const
{
    return PasswordEdit->text();
}

QLabel* TCredentialsDialog::AddTitle(const QString& text)
{
    auto* title = new QLabel(text, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont font = title->font();
    font.setBold(true);
    // For example, an 8-point font becomes 10-point.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    title->setFont(font);
    // Index 0 places the title above the prompt; a second call would place its title above the
    // first.
    m_layout->insertWidget(0, title);
    return title;
}

void TCredentialsDialog::AddBelowFields(QWidget* widget)
{
    // Before the buttons, after whatever was added below the fields already.
    m_layout->insertWidget(m_layout->indexOf(Buttons), widget);
}

QLineEdit* TCredentialsDialog::AddConfirmation(const QString& caption, const char* labelName, const char* editName)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(QLatin1StringView(labelName));
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1StringView(editName));
    // The confirmation copies the password field's echo mode, so it is masked in the same way.
    edit->setEchoMode(PasswordEdit->echoMode());
    label->setBuddy(edit);
    m_fields->addWidget(label, 2, 0);
    m_fields->addWidget(edit, 2, 1);
    // Tab goes from the password field straight to the confirmation field, not to the buttons.
    setTabOrder(PasswordEdit, edit);
    return edit;
}

void TCredentialsDialog::UseWideMargins()
{
    // The margins are given as left, top, right, bottom.
    m_layout->setContentsMargins(18, 16, 18, 14);
    m_layout->setSpacing(10);
}
