#include "TGuardedApplication.h"

#include "TMessenger.h"

#include <exception>

TGuardedApplication::TGuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    // The message is shown once the handler has unwound: its window is
    // whole again, and a message box may run its own event loop.
    const bool completed = TMessenger::Run([&] { handled = QApplication::notify(receiver, event); });
    return completed ? handled : true;
}
