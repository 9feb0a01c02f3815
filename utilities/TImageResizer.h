#pragma once

#include "TJpegImage.h"
#include "TResizerSettings.h"

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class TProgress;

// What a run of the resizer did, picture by picture.
struct TResizeReport
{
    int resized = 0;
    int skipped = 0;
    int failed = 0;
    bool cancelled = false;
    QStringList written;   // full file names, in the order written
    QStringList problems;  // one line per skipped or failed picture: its name and why
};

// The resizer's work without its window: one picture (Generate) or a folder
// of pictures (Batch), each into a thumbnail and a large image.
//
// Nothing is ever written onto a source picture: paths are compared after
// links, "." and letter-for-letter spelling are resolved, not as typed. Two
// sources that would give the same output name (a.jpg, a.gif, a.bmp) do not
// replace each other's outputs: the first in name order is resized, the
// others are skipped and said so. A batch resizes on every core.
class TImageResizer
{
public:
    // A picture with more pixels than this is refused before it is decoded, so
    // that a forged header cannot make the program ask for gigabytes. The same
    // limit as the JPEG reader's, whatever the format.
    static constexpr qint64 MaxPixels = TJpegImage::MaxPixels;

    explicit TImageResizer(const TResizerSettings& settings);

    // The picture the way a viewer shows it (a photo's orientation tag
    // applied). A null picture when the file cannot be read, is no picture or
    // is too large; `error` says which.
    static QImage LoadPicture(const QString& fileName, QString* error = nullptr);

    // Not empty after trimming, no blank, none of / \ : * ? " < > |.
    static bool IsValidOutputName(const QString& name);

    // One picture under the name the merchant typed (taken in lower case).
    // Raises EQuorvisError with language text 1332 (no such destination), 1333
    // (no picture) or 1334 (name refused) before anything is written, and with
    // the cause when an output cannot be written; outputs written before a
    // failure stay. Returns the files written.
    QStringList Generate(const QString& pictureFile, const QImage& picture, const QString& name,
                         const QString& destination) const;

    // Every .jpg, .gif and .bmp file of the folder (listed before anything is
    // written), names keeping their letter case. Raises EQuorvisError with
    // language text 1336 when the folder is the destination and 1332 when the
    // destination does not exist; a picture that fails is counted and the
    // others go on. Cancel stops before the next picture.
    TResizeReport Batch(const QString& folder, const QString& destination, TProgress& progress) const;

    // As Batch, for the given files (of any folders).
    TResizeReport ResizeFiles(const QStringList& files, const QString& destination, TProgress& progress) const;

    const TResizerSettings& Settings() const { return m_settings; }

private:
    struct TOutput
    {
        enum class Kind { Thumbnail, Large, Copy } kind;
        QString fileName;
    };
    QList<TOutput> PlanOutputs(const QString& pictureFile, const QString& baseName, const QString& destination) const;
    // `original` is the size the outputs are fitted from (the picture may be
    // a reduced decoding of it); the picture's own size when empty.
    void WriteOutputs(const QString& pictureFile, const QImage& picture, const QList<TOutput>& outputs,
                      const QStringList& sources, QStringList* written, QSize original = QSize()) const;
    struct TLoaded
    {
        QImage picture;
        QSize original;
    };
    TLoaded LoadForOutputs(const QString& fileName, QString* error) const;
    TResizeReport Run(const QList<QFileInfo>& files, const QString& destination, TProgress& progress) const;

    TResizerSettings m_settings;
};
