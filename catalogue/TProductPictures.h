#pragma once

#include <QString>

// Pictures the merchant chooses from disk for a product: copied into the
// website's own "Images" folder, so that the website keeps them when the
// originals move (a backup, another computer), and stored as paths relative
// to the website folder ("Images\rose.jpg"), as the site build reads them.
class TProductPictures
{
public:
    // The longer side of a thumbnail made from a large picture, in pixels.
    static constexpr int ThumbnailSize = 240;

    struct TImported
    {
        QString picture;   // the stored path of the copy
        QString thumbnail; // the stored path of the thumbnail made from it (empty when none was asked for)
    };

    // Copies the picture (a file of that name holding other bytes is not
    // overwritten: the copy takes a name of its own) and, when asked, writes a
    // JPEG thumbnail beside it ("<name>-thumb.jpg"). Raises EQuorvisError
    // (language string 5685) when the file is not a picture or cannot be copied.
    static TImported Import(const QString& websiteFolder, const QString& chosenFile, bool makeThumbnail);

    // The file a stored path names: a path of this system as it stands, a
    // relative one under the website folder; empty when neither exists.
    static QString Locate(const QString& websiteFolder, const QString& stored);
};
