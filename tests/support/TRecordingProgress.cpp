/*
 * Each TProgress call stores its arguments in public fields for the test to check; Cancel also
 * aborts the secure-server request in flight.
 */
#include "TRecordingProgress.h"

#include "TServerRequests.h"

void TRecordingProgress::Start(const QString& caption, int value, bool canCancel)
{
    captions.append(caption);
    started = true;
    maximum = value;
    cancellable = canCancel;
}

void TRecordingProgress::Step(int by)
{
    // position adds steps to the last set value, while stepped counts only the steps.
    position += by;
    stepped += by;
    ++steps;
}

void TRecordingProgress::SetText(const QString& text)
{
    texts.append(text);
    // Called after appending, so the count includes this text.
    if (onText)
        onText(int(texts.size()));
}

void TRecordingProgress::Cancel()
{
    cancelled = true;
    // Sets the flag first, so the operation also sees Cancelled() once the aborted request
    // returns.
    TServerRequests::AbortRequest();
}
