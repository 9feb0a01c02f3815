/*
 * Keeps the store's additional pages in step with their files, Page<id>.htm in the store folder's
 * HTML subfolder. Load lists the pages by PageOrder with rowid breaking ties, and index arguments
 * such as Move's refer to that list. NewPage takes the next identifier, places the page after
 * every other and writes its file. Remove deletes the row and its file. WriteMissingFiles
 * recreates, from the stored description, only files that are absent. Move swaps the order values
 * of neighbours and renumbers the pages first when the two values tie.
 */
#include "TExtraPages.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TDatabase.h"
#include "TFileWriter.h"
#include "TIdentifiers.h"
#include "TPageFile.h"
#include "TPageText.h"
#include "TPaths.h"
#include "TWebPageText.h"

#include <QFile>
#include <QFileInfo>

TExtraPages::TExtraPages(TDatabase& store, const QString& storeFolder)
    : m_store(store)
    , m_pagesFolder(TPaths::WithTrailingSlash(storeFolder) + QStringLiteral("HTML/"))
{
}

QString TExtraPages::PageFile(qint64 pageId) const
{
    return m_pagesFolder + QStringLiteral("Page%1.htm").arg(pageId);
}

QList<TExtraPage> TExtraPages::Load() const
{
    QList<TExtraPage> pages;
    TStatement s(m_store, QStringLiteral("SELECT PageID, PageTitle, IsHomePage, LineBreak, IncludeInNavigationBar, PageOrder "
                                         "FROM AdditionalPages ORDER BY PageOrder, rowid"));
    while (s.Step()) {
        TExtraPage page;
        page.pageId = s.Int64(0);
        page.title = s.Value(1).toString();
        page.home = s.Int64(2) != 0;
        page.lineBreak = s.Int64(3) != 0;
        page.inNavigationBar = s.Int64(4) != 0;
        page.pageOrder = s.Value(5).toDouble();
        pages.append(page);
    }
    return pages;
}

QString TExtraPages::Caption(const TExtraPage& page, const QString& homeMarker)
{
    // A home page shows the home marker and never the line-break suffix, even when both flags are
    // set.
    if (page.home)
        return page.title + QStringLiteral(" [") + homeMarker + u']';
    if (page.lineBreak)
        return page.title + QLatin1StringView(NewRowSuffix);
    return page.title;
}

// Existing files are never overwritten. The first failed write throws and stops the loop, and
// files written before it remain. The result is the number of files written.
int TExtraPages::WriteMissingFiles() const
{
    int written = 0;
    TStatement s(m_store, QStringLiteral("SELECT PageID, Description FROM AdditionalPages"));
    while (s.Step()) {
        const QString file = PageFile(s.Int64(0));
        if (QFileInfo::exists(file))
            continue;
        QString text = s.Value(1).toString();
        if (text.isEmpty())
            text = TWebPageText::EmptyPage();
        QString error;
        if (!TFileWriter::WriteAtomically(file, text.toUtf8(), &error))
            throw EQuorvisError(error);
        ++written;
    }
    return written;
}

qint64 TExtraPages::NewPage(const QString& title)
{
    const QString text = QLatin1StringView(NewPageText);
    qint64 id = 0;
    {
        TTransaction transaction(m_store);
        id = TApp::NextFreeIdentifier(m_store, IdentifierKinds::AdditionalPages);
        // Last in the list also after the list is read again: a page without
        // an order would sort before every other.
        const double last = m_store.Scalar(QStringLiteral("SELECT MAX(PageOrder) FROM AdditionalPages")).toDouble();
        m_store.Exec(QStringLiteral("INSERT INTO AdditionalPages (PageID, PageTitle, Description, DescriptionType, "
                                    "IncludeInNavigationBar, IsHomePage, PageOrder, LineBreak) VALUES (?1, ?2, ?3, 0, 1, 0, ?4, 0)"),
                     {id, title, text, std::max(0.0, last) + 1});
        // Records the identifier just taken, inside the same transaction as the row.
        TApp::WriteIdentifierTable(m_store, IdentifierKinds::AdditionalPages.identifierTable,
                                   IdentifierKinds::AdditionalPages.identifierColumn, id);
        transaction.Commit();
    }
    QString error;
    // The file is written only after the row and the identifier are committed.
    if (!TFileWriter::WriteAtomically(PageFile(id), text.toUtf8(), &error))
        throw EQuorvisError(error);
    return id;
}

void TExtraPages::Rename(qint64 pageId, const QString& title)
{
    m_store.Exec(QStringLiteral("UPDATE AdditionalPages SET PageTitle = ?2 WHERE PageID = ?1"), {pageId, title});
}

void TExtraPages::Remove(qint64 pageId)
{
    m_store.Exec(QStringLiteral("DELETE FROM AdditionalPages WHERE PageID = ?1"), {pageId});
    // The result of removing the file is ignored, so a missing file does not stop the removal.
    QFile::remove(PageFile(pageId));
}

void TExtraPages::SetHome(qint64 pageId)
{
    TTransaction transaction(m_store);
    // Every other page loses the home flag before this one gets it, so this call leaves exactly
    // one home page.
    m_store.Exec(QStringLiteral("UPDATE AdditionalPages SET IsHomePage = 0 WHERE IsHomePage <> 0 AND PageID <> ?1"), {pageId});
    m_store.Exec(QStringLiteral("UPDATE AdditionalPages SET IsHomePage = 1, LineBreak = 0 WHERE PageID = ?1"), {pageId});
    transaction.Commit();
}

void TExtraPages::SetIncludeInNavigationBar(qint64 pageId, bool include)
{
    m_store.Exec(QStringLiteral("UPDATE AdditionalPages SET IncludeInNavigationBar = ?2 WHERE PageID = ?1"), {pageId, include});
}

void TExtraPages::SetLineBreak(qint64 pageId, bool lineBreak)
{
    m_store.Exec(QStringLiteral("UPDATE AdditionalPages SET LineBreak = ?2 WHERE PageID = ?1"), {pageId, lineBreak});
}

void TExtraPages::Renumber()
{
    TTransaction transaction(m_store);
    int order = 0;
    for (const TExtraPage& page : Load())
        m_store.Exec(QStringLiteral("UPDATE AdditionalPages SET PageOrder = ?2 WHERE PageID = ?1"), {page.pageId, ++order});
    transaction.Commit();
}

int TExtraPages::Move(int index, bool down)
{
    QList<TExtraPage> pages = Load();
    const int other = down ? index + 1 : index - 1;
    // Returns -1, changing nothing, when either index falls outside the list.
    if (index < 0 || index >= pages.size() || other < 0 || other >= pages.size())
        return -1;
    // Swapping two equal values would change nothing, so the pages are renumbered and read again
    // first. With orders 1 and 3, moving index 0 down gives the pages 3 and 1, and the call
    // returns 1.
    if (pages.at(index).pageOrder == pages.at(other).pageOrder) {
        Renumber();
        pages = Load();
    }
    TTransaction transaction(m_store);
    const QString set = QStringLiteral("UPDATE AdditionalPages SET PageOrder = ?2 WHERE PageID = ?1");
    m_store.Exec(set, {pages.at(index).pageId, pages.at(other).pageOrder});
    m_store.Exec(set, {pages.at(other).pageId, pages.at(index).pageOrder});
    transaction.Commit();
    return other;
}

void TExtraPages::LocalisePictures(qint64 pageId) const
{
    const QString file = PageFile(pageId);
    // The merchant's language decides how the page file is read.
    const quint32 language = m_store.Scalar(QStringLiteral("SELECT LanguageID FROM MerchantSettings")).toUInt();
    const TPageFile page = TPageFile::Read(file, language);
    // A page whose file cannot be found is left as it is, without an error.
    if (!page.found)
        return;
    page.WriteBack(file, TPageText::LocaliseImageReferences(page.text, QStringLiteral("images/"), m_pagesFolder, QString()));
}
