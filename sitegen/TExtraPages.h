#pragma once

#include <QList>
#include <QString>

class TDatabase;

// One extra page as the page list of the generation window shows it.
struct TExtraPage
{
    qint64 pageId = 0;
    QString title;
    bool home = false;
    bool lineBreak = false;
    bool inNavigationBar = false;
    double pageOrder = 0; // an empty order counts as 0
};

// The extra pages of a website and their files, as the generation window
// manages them: each page is a row of AdditionalPages and a file "Page" +
// PageID + ".htm" in the store's "HTML" folder. Widget-free, so that the
// page commands can be run and tested without the window.
class TExtraPages
{
public:
    // The text of a new page, as stored and as first written to its file.
    static constexpr const char* NewPageText = "<HTML><BODY></HTML></BODY>";
    static constexpr const char* NewRowSuffix = " [New Row]";

    TExtraPages(TDatabase& store, const QString& storeFolder);

    // The store folder + "HTML/".
    const QString& PagesFolder() const { return m_pagesFolder; }
    QString PageFile(qint64 pageId) const;

    // In PageOrder order (the order a build lists them in).
    QList<TExtraPage> Load() const;
    // The entry's caption: the title, with the home marker (its text given)
    // for the home page, or with " [New Row]" when a line break follows it.
    static QString Caption(const TExtraPage& page, const QString& homeMarker);

    // A page file that is missing is written from the page's stored text
    // (an empty page when it has none). The number written.
    int WriteMissingFiles() const;
    // A new page in the navigation bar after every other page, its file
    // written; its PageID.
    qint64 NewPage(const QString& title);
    void Rename(qint64 pageId, const QString& title);
    // The row and the page's file.
    void Remove(qint64 pageId);
    // The page becomes the only home page; a home page starts no new row.
    void SetHome(qint64 pageId);
    void SetIncludeInNavigationBar(qint64 pageId, bool include);
    void SetLineBreak(qint64 pageId, bool lineBreak);
    // Swaps the page at `index` (in Load order) with its neighbour above
    // (or below); pages of the same order are renumbered first. The page's
    // new index, or -1 when it stands at that end already.
    int Move(int index, bool down);
    // Every page gets the order 1, 2, 3 ... in the order they are listed.
    void Renumber();
    // After the merchant edited a page's file: its pictures point into
    // "images/" and are copied there. The file is written only when that
    // changes it.
    void LocalisePictures(qint64 pageId) const;

private:
    TDatabase& m_store;
    QString m_pagesFolder;
};
