// quorvis-cli COMMAND [ARGUMENTS]: the merchant's shop from a script. See
// `quorvis-cli --help`.

#include "TCliCommands.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // Navigation pictures are drawn with the system's fonts, which needs the
    // GUI library, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("quorvis-cli"));
    return TCliCommands::Run(application.arguments().mid(1));
}
