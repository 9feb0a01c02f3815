#pragma once

#include "TGifFrame.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

// The pictures of the shipped themes and the stock buttons and sample picture
// beside them, each drawn here and encoded the same way on every run.
class TThemePictures
{
public:
    enum class TTheme { FlowerTolvane, Harbour, Ledger };

    struct TPicture
    {
        QString path;                      // relative to the data folder
        std::function<QByteArray()> bytes; // the encoded file, empty on failure
    };
    static std::vector<TPicture> Pictures();

    static QString FolderName(TTheme theme);
    static QColor Page(TTheme theme);

    static QImage Masthead(TTheme theme);
    static QImage Preview(TTheme theme);
    static QImage BuyButton(TTheme theme);
    // Navigation button backgrounds, without caption; the off state of
    // FlowerTolvane is an animation, the others have one frame.
    static std::vector<TGifFrame> NavOff(TTheme theme);
    static QImage NavOn(TTheme theme);

    static QImage StockBuyButton(const QString& name);
    static QImage StockInfoButton(const QString& name);
    static QImage Sample(int size);
};
