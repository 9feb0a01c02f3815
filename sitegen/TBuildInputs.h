#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

class TDatabase;
class TdmSiteProducer;

// Everything a site build is made from, summed up in one digest: the program
// itself, the choices the build was started with (cart, layout, page size,
// navigation style, server name, language, locale), every row of the store's
// tables that can reach a page, the common database, and the name, size and
// time of every file in the theme, the shared buttons, styles, common files
// and language libraries and the website's own folder (its pictures and
// files; not the store file, not the output folder).
//
// Two builds with the same digest make the same site, so a build whose
// digest matches the last complete build's, into an output folder that
// nobody has touched since, can be skipped. Tables that never reach a page
// (orders, customers, mail, import and export templates, publishing records)
// are left out, so that downloading orders or publishing does not make the
// next build start from scratch; any table not named there counts.
class TBuildInputs
{
public:
    // The store is read as it is now: inside the build's read transaction,
    // the digest describes exactly what the build sees.
    static QByteArray Digest(TdmSiteProducer& producer, const QString& outputFolder) { return Digests(producer, outputFolder).all; }
    // The sum of each product row on its own, by rowid, made while the rows
    // are summed anyway: what a category's digest is made of
    // (TBuildRecord::CategoryDigests).
    using TRowSum = std::array<char, 20>;
    using TRowSums = QHash<qint64, TRowSum>;
    // The digest of everything, and that of everything but the rows of
    // ProductTables(): what every page may show (TBuildRecord).
    struct TDigests
    {
        QByteArray all;
        QByteArray shared;
        // The store's part of both, and the store's count of changes made
        // through this connection when they were read (see Digests).
        QByteArray rows;
        QByteArray productRows;
        qint64 storeChanges = -1;
        // Only when the rows were read for these digests.
        std::optional<TRowSums> productSums;
        // The folders' files, summed up.
        QByteArray folders;
    };
    // Changes to the folders of the digest, told by the kernel while a build
    // runs: a digest made again with the watch that saw the folders the
    // first time takes their files from the first time when nothing in them
    // changed since, instead of looking at tens of thousands of pictures
    // again. Anything it cannot be sure of (a link, which may lead out of the
    // folders; a watch the system refuses; events lost) counts as a change.
    class TWatch
    {
    public:
        TWatch();
        ~TWatch();
        TWatch(const TWatch&) = delete;
        TWatch& operator=(const TWatch&) = delete;
        // Watches the folder from now on; false when it cannot.
        bool Add(const QByteArray& folder);
        // Names whose changes do not count (the store's own files, the output folder).
        void Ignore(const QSet<QByteArray>& paths) { m_ignored = paths; }
        void GiveUp() { m_usable = false; }
        bool Usable() const { return m_usable; }
        // Nothing but ignored names changed since the folders were added.
        bool Unchanged();

    private:
        int m_fd = -1;
        bool m_usable = false;
        QHash<int, QByteArray> m_folders;
        QSet<QByteArray> m_ignored;
    };
    // With `earlier`, digests made before in the same read transaction of
    // the store: the store's rows cannot have changed since unless this
    // connection changed them, so they are read again only then; the files
    // and settings are always looked at again. A large shop's rows are a
    // good part of what a rebuild after one change costs.
    // With `watch`, the folders are watched as they are looked at; given
    // again with `earlier`, their files are taken from there when the watch
    // saw no change.
    static TDigests Digests(TdmSiteProducer& producer, const QString& outputFolder, const TDigests* earlier = nullptr,
                            TWatch* watch = nullptr);
    // The rows of the store the pages are made from, as Digests sums them up
    // (`rows` and `productRows`), in the state `store` reads; with
    // `productSums`, each product row's own sum as well.
    static std::pair<QByteArray, QByteArray> RowDigests(TDatabase& store, TRowSums* productSums = nullptr);
    // Each product row's own sum, as RowDigests makes them.
    static void AddRowSum(TRowSums& sums, qint64 rowid, QByteArrayView row);
    static TRowSum RowSum(QByteArrayView row);

    // The tables whose rows reach only the pages of the products they
    // belong to (and the category pages that list those products).
    static const QStringList& ProductTables();

    // The tables whose rows never reach a page.
    static const QStringList& TablesNotOnPages();

    // The folders whose files are part of the digest; a file copied into the
    // site from anywhere else is remembered by the output itself.
    static QStringList Folders(TdmSiteProducer& producer);
};
