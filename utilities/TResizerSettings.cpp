/*
 * Moves the resizer settings to and from a TUserSettings store, each value under one key as
 * decimal text. Load reads each value, falling back to a default for missing or unparsable text,
 * then Clamp brings everything into range. Save clamps a copy before writing, so only in-range
 * values are stored. The thumbnail and large outputs share one set of value names, told apart by a
 * prefix, and each has its required flag under a name of its own.
 */
#include "TResizerSettings.h"

#include "TUserSettings.h"

#include <QStandardPaths>

#include <algorithm>

namespace {

const QString Key = QStringLiteral("Software\\Halden\\Resizer");

int ReadInt(const TUserSettings& settings, const QString& name, int defaultValue)
{
    bool ok = false;
    // Text that is not a whole number after trimming, including a missing value, yields the
    // default rather than 0.
    const int value = settings.Read(Key, name).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// Colours are stored as the integer colour values the settings have always
// held: red in the low byte, blue in the third.
QRgb ColourFromStored(int value)
{
    // Only the low 24 bits count, and qRgb makes the colour opaque. Example: a stored 255 gives
    // pure red, and 0xFF0000 gives pure blue.
    const quint32 v = quint32(value) & 0xFFFFFFu;
    return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int ColourToStored(QRgb colour)
{
    // The inverse of ColourFromStored. Alpha is dropped, and the result fits in 24 bits, so it is
    // never negative.
    return qRed(colour) | (qGreen(colour) << 8) | (qBlue(colour) << 16);
}

void LoadOutput(const TUserSettings& settings, const QString& prefix, const QString& requiredName,
                TOutputSettings& output)
{
    output.required = ReadInt(settings, requiredName, 1) != 0;
    // The stored number is cast straight to the enum; ClampOutput later replaces anything other
    // than 0 or 1 with Jpeg.
    output.format = TPictureFormat(ReadInt(settings, prefix + QStringLiteral("Format"), 0));
    output.keepProportions = ReadInt(settings, prefix + QStringLiteral("AspectRatio"), 1) != 0;
    output.borderThickness = ReadInt(settings, prefix + QStringLiteral("BorderThickness"), 0);
    output.borderColour = ColourFromStored(ReadInt(settings, prefix + QStringLiteral("BorderColor"), 0));
    output.quality = ReadInt(settings, prefix + QStringLiteral("JPEGCompression"), 65);
}

void SaveOutput(TUserSettings& settings, const QString& prefix, const QString& requiredName,
                const TOutputSettings& output)
{
    settings.Write(Key, requiredName, QString::number(output.required ? 1 : 0));
    settings.Write(Key, prefix + QStringLiteral("Format"), QString::number(int(output.format)));
    settings.Write(Key, prefix + QStringLiteral("AspectRatio"), QString::number(output.keepProportions ? 1 : 0));
    settings.Write(Key, prefix + QStringLiteral("BorderThickness"), QString::number(output.borderThickness));
    settings.Write(Key, prefix + QStringLiteral("BorderColor"), QString::number(ColourToStored(output.borderColour)));
    settings.Write(Key, prefix + QStringLiteral("JPEGCompression"), QString::number(output.quality));
}

void ClampOutput(TOutputSettings& output)
{
    if (int(output.format) != 0 && int(output.format) != 1)
        output.format = TPictureFormat::Jpeg;
    // The border is held in 0..MaxBorder and quality in 1..100. The colour is made opaque because
    // the stored form holds no alpha.
    output.borderThickness = std::clamp(output.borderThickness, 0, TResizerSettings::MaxBorder);
    output.quality = std::clamp(output.quality, 1, 100);
    output.borderColour |= 0xFF000000u;
}

} // namespace

QString TResizerSettings::DefaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Halden/Resizer.ini");
}

TResizerSettings TResizerSettings::Load(const TUserSettings& settings, const QString& programFolder)
{
    TResizerSettings s;
    // All three folders fall back to the program's folder when absent.
    s.source = settings.Read(Key, QStringLiteral("Source"), programFolder);
    s.batchSource = settings.Read(Key, QStringLiteral("BatchSource"), programFolder);
    s.destination = settings.Read(Key, QStringLiteral("Destination"), programFolder);
    s.thumbBox = QSize(ReadInt(settings, QStringLiteral("ThumbWidth"), 200), ReadInt(settings, QStringLiteral("ThumbHeight"), 150));
    LoadOutput(settings, QStringLiteral("Thumbnail"), QStringLiteral("ThumbNailRequired"), s.thumbnail);
    LoadOutput(settings, QStringLiteral("Large"), QStringLiteral("LargeRequired"), s.large);
    // Any number outside the three choices is reset to Box480x360 by Clamp.
    s.largeSize = LargeSize(ReadInt(settings, QStringLiteral("LargeSize"), 0));
    // Clamp runs last, so every value read above comes back in range whatever the file held.
    s.Clamp();
    return s;
}

void TResizerSettings::Save(TUserSettings& settings) const
{
    // A copy is clamped so that Save can stay const and leave this object's values as the caller
    // set them.
    TResizerSettings s = *this;
    s.Clamp();
    settings.Write(Key, QStringLiteral("Source"), s.source);
    settings.Write(Key, QStringLiteral("BatchSource"), s.batchSource);
    settings.Write(Key, QStringLiteral("Destination"), s.destination);
    settings.Write(Key, QStringLiteral("ThumbWidth"), QString::number(s.thumbBox.width()));
    settings.Write(Key, QStringLiteral("ThumbHeight"), QString::number(s.thumbBox.height()));
    SaveOutput(settings, QStringLiteral("Thumbnail"), QStringLiteral("ThumbNailRequired"), s.thumbnail);
    SaveOutput(settings, QStringLiteral("Large"), QStringLiteral("LargeRequired"), s.large);
    settings.Write(Key, QStringLiteral("LargeSize"), QString::number(int(s.largeSize)));
    settings.Sync();
}

void TResizerSettings::Clamp()
{
    // Example: a 300x40 box becomes 260x50.
    thumbBox = QSize(std::clamp(thumbBox.width(), MinThumbWidth, MaxThumbWidth),
                     std::clamp(thumbBox.height(), MinThumbHeight, MaxThumbHeight));
    ClampOutput(thumbnail);
    ClampOutput(large);
    // The comparison is made on the int because the enum may hold any number read from the file.
    if (int(largeSize) < 0 || int(largeSize) > 2)
        largeSize = LargeSize::Box480x360;
}

QSize TResizerSettings::LargeBox() const
{
    // Unscaled breaks out to the invalid QSize() below, which stands for no box.
    switch (largeSize) {
    case LargeSize::Box480x360:
        return QSize(480, 360);
    case LargeSize::Box640x480:
        return QSize(640, 480);
    case LargeSize::Unscaled:
        break;
    }
    return QSize();
}
