#pragma once

#include <QStringList>

// What quorvis-server does with its command line:
//   quorvis-server --config FILE
//   quorvis-server --try FOLDER [--port PORT]
//   quorvis-server account add (--config FILE | --try FOLDER) [--merchant-id N] USER
// Returns the exit status: 0 done, 1 failed, 2 wrong use.
class TServerProgram
{
public:
    static int Run(const QStringList& arguments);
};
