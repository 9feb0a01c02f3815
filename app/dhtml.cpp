/*
 * Starts the page editor on the one HTML file named on the command line. It checks the arguments,
 * installs a message-box messenger, opens the file in the editor and runs the event loop until the
 * window closes. A wrong argument list prints usage and exits with 2, and a failed open shows the
 * error and exits with 1.
 */
#include "TApp.h"
#include "TGuardedApplication.h"
#include "TMessageBoxMessenger.h"
#include "TfrmDHTMLEdit.h"

#include <QApplication>

#include <cstdio>

// quorvis-dhtml FILE: the program's own page editor on one HTML file.
int main(int argc, char* argv[])
{
    // Qt reads this attribute only when the application object is built, so it must be set before
    // the next line.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TGuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvis"));
    QApplication::setOrganizationName(QStringLiteral("Halden"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 1 || arguments.first().startsWith(QStringLiteral("-"))) {
        std::fputs("Usage: quorvis-dhtml FILE\n  Edits the HTML page FILE and saves it back.\n", stderr);
        return 2;
    }
    TApp app;
    TMessageBoxMessenger messenger;
    TMessenger::Install(&messenger);
    // Stays 1 unless the event loop runs, which gives the failed-open exit code.
    int code = 1;
    {
        // The editor is destroyed at the end of this block, while the messenger is still
        // installed.
        TfrmDHTMLEdit editor;
        QString error;
        if (editor.Open(arguments.first(), &error)) {
            editor.show();
            code = QApplication::exec();
        } else {
            TMessenger::Current().Show(TMessenger::Kind::Error, error);
        }
    }
    TMessenger::Install(nullptr);
    return code;
}
