/*
 * Runs the server program on the arguments after the program name and returns its exit code.
 */
#include "TServerProgram.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    return TServerProgram::Run(app.arguments().mid(1));
}
