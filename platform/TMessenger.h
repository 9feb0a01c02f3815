#pragma once

#include <QString>

#include <functional>

// How code without windows puts a message in front of the merchant. The
// program installs one that shows message boxes; tests install a recorder; the
// default writes to standard error and answers "no".
class TMessenger
{
public:
    // Message: a plain box without a symbol.
    enum class Kind { Information, Warning, Error, Message };
    // The buttons of a question.
    // The buttons of a question; RetryCancel is true for Retry.
    enum class Answers { YesNo, OkCancel, RetryCancel };
    // The answers of a question with three buttons.
    enum class Choice { Yes, No, Cancel };

    virtual ~TMessenger() = default;
    virtual void Show(Kind kind, const QString& text) = 0;
    virtual bool Confirm(const QString& text) = 0;
    // A question shown as a message of that kind with those buttons; true for
    // Yes or OK. Unless a messenger knows better, it is asked as Confirm.
    virtual bool Ask(Kind kind, const QString& text, Answers answers)
    {
        Q_UNUSED(kind);
        Q_UNUSED(answers);
        return Confirm(text);
    }
    // A question with Yes, No and Cancel. Unless a messenger knows better,
    // it is asked as Confirm, whose no stands for Cancel.
    virtual Choice AskYesNoCancel(Kind kind, const QString& text)
    {
        Q_UNUSED(kind);
        return Confirm(text) ? Choice::Yes : Choice::Cancel;
    }

    static TMessenger& Current();
    // Runs a command of a window and shows the error it raises, if any, as the
    // error message; false when it raised. The one catch at the window boundary.
    static bool Run(const std::function<void()>& command);
    // The messenger is not owned; pass nullptr to go back to the default.
    static void Install(TMessenger* messenger);
};
