#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// What a viewer does with a frame's area before it draws the next one.
enum class TGifDisposal {
    Unspecified = 0,       // the viewer may do anything; most leave the frame in place
    Keep = 1,              // the next frame is drawn over this one
    RestoreBackground = 2, // the frame's area is cleared to transparent
    RestorePrevious = 3,   // the canvas goes back to what it was before this frame
};

// One picture of a GIF animation.
//
// The delay is counted in hundredths of a second because that is the unit the
// file stores: a delay read from a file and written again stays exactly the same.
struct TGifFrame
{
    // Writing: the whole canvas (every frame of an animation has the first one's
    // size). Reading: the canvas as it looks while this frame is shown, with the
    // frames before it composed underneath, in Format_ARGB32.
    QImage image;
    int delayHundredths = 0;
    TGifDisposal disposal = TGifDisposal::Unspecified;
    bool userInput = false; // the viewer waits for a key or click before going on
    // Writing: pixels less than half opaque become the transparent colour; a
    // frame that is not transparent is written fully opaque, its alpha ignored.
    // Reading: the frame names a transparent colour.
    bool transparent = false;
};

// A GIF file as read: every frame composed to the canvas size.
struct TGifAnimation
{
    static constexpr int NoLoop = -1;

    QSize canvas;
    std::vector<TGifFrame> frames;
    // The repeat count of the looping extension: 0 loops forever, NoLoop when the
    // file has no looping extension and plays once.
    int loopCount = NoLoop;

    bool IsEmpty() const { return frames.empty(); }
    bool LoopsForever() const { return loopCount == 0; }
};
