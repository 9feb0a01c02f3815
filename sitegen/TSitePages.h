#pragma once

#include <QMap>
#include <QString>

class TdmSiteProducer;

// The pages of a site build, written into the producer's output folder: the
// extra pages (the home page under its four names), the numbered pages of
// every category with the product pages their lists reach, the cart page
// with its script, and the search page. A page whose bytes are already there
// is left alone, so that an unchanged page keeps its date.
class TSitePages
{
public:
    explicit TSitePages(TdmSiteProducer& producer);

    // False when the merchant cancelled part way; what was written stays.
    bool WritePages();
    // The pictures and scripts every page uses: the theme's images, the
    // merchant's own pictures, the cart and badge pictures, the layout's buy
    // and info buttons and, with a search page, its script. Files that cannot
    // be copied are left out; the pages still name them.
    void WriteCommonFiles();
    // "viewcart.htm" or "viewcart.asp" and, for the standard cart, "addproduct.js".
    void WriteCartPage();

    // Every file written or found unchanged, by its name in the output
    // folder, with whether it was written.
    const QMap<QString, bool>& Files() const { return m_files; }

private:
    void Write(const QString& name, const QString& text);
    void WriteBytes(const QString& name, const QByteArray& bytes);
    void Copy(const QString& source, const QString& name);
    void CopyFolder(const QString& folder);
    bool WriteExtraPages();
    bool WriteCategoryPages();
    void WriteSearchPage();
    QString CategoryBriefStyle(const QString& style) const;

    TdmSiteProducer& m_producer;
    QMap<QString, bool> m_files;
};
