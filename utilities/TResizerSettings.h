#pragma once

#include "TPictureScaling.h"

#include <QSize>
#include <QString>

class TUserSettings;

// The resizer's settings, kept per user in a settings file of their own
// (the key "Software\Halden\Resizer"). Values out of range, whether typed
// into the file or passed on the command line, are brought into range.
struct TResizerSettings
{
    enum class LargeSize { Box480x360 = 0, Box640x480 = 1, Unscaled = 2 };

    QString source;
    QString batchSource;
    QString destination;
    QSize thumbBox{200, 150};
    TOutputSettings thumbnail;
    TOutputSettings large;
    LargeSize largeSize = LargeSize::Box480x360;

    static constexpr int MinThumbWidth = 50, MaxThumbWidth = 260;
    static constexpr int MinThumbHeight = 50, MaxThumbHeight = 200;
    static constexpr int MaxBorder = 20;

    // <config>/Halden/Resizer.ini
    static QString DefaultFileName();
    // Missing values take the defaults; the folders default to `programFolder`.
    static TResizerSettings Load(const TUserSettings& settings, const QString& programFolder);
    void Save(TUserSettings& settings) const;
    void Clamp();

    // The large image's box; empty for the unscaled choice.
    QSize LargeBox() const;
};
