#pragma once

#include <QApplication>

// The program's application object: an error the program's own code raises
// in an event handler (a button, a menu, a timer) is shown to the merchant
// through the messenger where the event was delivered, and the program goes
// on. Without it the error would unwind through the event loop of whatever
// dialog is open, tearing the window down under its own feet.
class TGuardedApplication : public QApplication
{
    Q_OBJECT

public:
    TGuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
