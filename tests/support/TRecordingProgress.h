#pragma once

#include "TProgress.h"

#include <QStringList>

#include <functional>

// A progress that records what an operation reported, for the test to compare,
// and that can press Cancel at a chosen moment.
class TRecordingProgress : public TProgress
{
public:
    void Start(const QString& caption, int maximum, bool cancellable) override;
    void SetMaximum(int value) override { maximum = value; }
    void SetPosition(int value) override { position = value; }
    void Step(int by) override;
    void SetText(const QString& text) override;
    bool Cancelled() const override { return cancelled; }
    void Finish() override { ++finished; }

    // As a window's Cancel button: the operation stops at its next step, and
    // a request to the secure server on its way is aborted now.
    void Cancel();

    QStringList captions;           // of every stage started
    bool started = false;
    bool cancellable = false;       // of the last stage
    int maximum = -1;
    int position = 0;               // the last set, plus every step since
    int steps = 0;                  // the calls of Step
    int stepped = 0;                // what they added up to
    QStringList texts;
    bool cancelled = false;
    int finished = 0;               // the calls of Finish
    // Called after each text with the number of texts so far.
    std::function<void(int texts)> onText;
};
