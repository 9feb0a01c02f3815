#pragma once

#include "TMessenger.h"

#include <QtGlobal>

// What every fuzz target of the earlier releases' files needs: the readers
// show boxes for damaged files, which go nowhere here, and no language is
// loaded, so Qt's warnings about empty message texts' missing arguments would
// drown the fuzzer's output.
class TSilentMessenger : public TMessenger
{
public:
    void Show(Kind, const QString&) override {}
    bool Confirm(const QString&) override { return false; }
};

inline void SilenceEarlierReaders()
{
    static TSilentMessenger silent;
    TMessenger::Install(&silent);
    static const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Q_UNUSED(previous);
}
