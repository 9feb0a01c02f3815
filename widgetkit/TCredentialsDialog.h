#pragma once

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TOkCancelButtons;

// The names a window gives the parts of its credentials prompt, so that each
// prompt keeps the component names its own tests and pictures know.
struct TCredentialsNames
{
    const char* window;
    const char* userNameLabel;
    const char* userNameEdit;
    const char* passwordLabel;
    const char* passwordEdit;
};

// A prompt for a user name and a password that the program never stores: an
// optional heading, a prompt, the two fields (the password masked) and OK and
// Cancel. The windows that ask for credentials (the FTP upload, the secure
// server's login, the order download) build on it with their own names and
// captions; what OK does is theirs.
class TCredentialsDialog : public QDialog
{
    Q_OBJECT

public:
    TCredentialsDialog(QWidget* parent, const TCredentialsNames& names);

    QString UserName() const;
    QString Password() const;

    QLabel* lblPrompt = nullptr;
    QLabel* UserNameLabel = nullptr;
    QLineEdit* UserNameEdit = nullptr;
    QLabel* PasswordLabel = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    TOkCancelButtons* Buttons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // A heading in bold above the prompt, named lblTitle.
    QLabel* AddTitle(const QString& text);
    // A widget between the fields and the buttons (a download's progress).
    void AddBelowFields(QWidget* widget);
    // The roomier margins of the secure server's prompts.
    void UseWideMargins();
    // A third row under the password, masked as it is: the password typed again.
    QLineEdit* AddConfirmation(const QString& caption, const char* labelName, const char* editName);

private:
    QVBoxLayout* m_layout = nullptr;
    QGridLayout* m_fields = nullptr;
};
