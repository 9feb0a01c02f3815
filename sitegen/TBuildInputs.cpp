#include "TBuildInputs.h"

#include <tuple>

#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TPaths.h"
#include "TProgramFolders.h"
#include "TTheme.h"
#include "TUserSettings.h"
#include "TdmSiteProducer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <string_view>
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void AddNumber(QCryptographicHash& hash, qint64 value)
{
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
}

void AddText(QCryptographicHash& hash, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    AddNumber(hash, bytes.size());
    hash.addData(bytes);
}

void AddFileState(QCryptographicHash& hash, const struct stat& st)
{
    AddNumber(hash, st.st_size);
    AddNumber(hash, st.st_mtim.tv_sec);
    AddNumber(hash, st.st_mtim.tv_nsec);
}

void AddFile(QCryptographicHash& hash, const QString& file)
{
    struct stat st{};
    AddText(hash, file);
    if (::stat(QFile::encodeName(file).constData(), &st) == 0)
        AddFileState(hash, st);
    else
        AddNumber(hash, -1);
}

// Every file under the folder by its path there, size and time, in name
// order; read with readdir and stat because a large shop's folder holds tens
// of thousands of pictures. Links are followed to files but not to folders,
// so a link back up the tree cannot make the walk endless.
// The folder's part is put together in `out` and summed by the caller: the
// digest is that of the same bytes, without a call of the hash per file.
void AddFolder(QByteArray& out, const QByteArray& folder, const QByteArray& relative, const QSet<QByteArray>& skip,
               TBuildInputs::TWatch* watch)
{
    // Watched before it is read: a change made while it is read is seen.
    if (watch && watch->Usable() && !watch->Add(folder))
        watch->GiveUp();
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    // The names go into one buffer and are sorted as views of it: a
    // folder of tens of thousands of pictures, not as many allocations.
    QByteArray buffer;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    while (const dirent* entry = ::readdir(dir)) {
        const qsizetype length = qsizetype(std::strlen(entry->d_name));
        if ((length == 1 && entry->d_name[0] == '.') || (length == 2 && entry->d_name[0] == '.' && entry->d_name[1] == '.'))
            continue;
        spans.emplace_back(buffer.size(), length);
        buffer.append(entry->d_name, length + 1);
    }
    std::vector<std::string_view> sorted;
    sorted.reserve(spans.size());
    for (const auto& [from, length] : spans)
        sorted.emplace_back(buffer.constData() + from, size_t(length));
    std::sort(sorted.begin(), sorted.end());
    // Looked up from the open folder, not from the root each time: a shop
    // keeps thousands of pictures in one folder.
    const int at = ::dirfd(dir);
    // A path left out can be in this folder only when it starts with the
    // folder's own: otherwise no file's whole path is put together.
    const QByteArray prefix = folder + '/';
    const bool mayHoldSkipped = std::any_of(skip.cbegin(), skip.cend(), [&](const QByteArray& s) { return s.startsWith(prefix); });
    out.reserve(out.size() + qsizetype(sorted.size()) * (relative.size() + 48));
    for (const std::string_view view : sorted) {
        // Ends with the '\0' it was read with.
        const char* const cname = view.data();
        const QByteArrayView name(cname, qsizetype(view.size()));
        if (mayHoldSkipped && skip.contains(prefix + name.toByteArray()))
            continue;
        struct stat st{};
        if (::fstatat(at, cname, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool link = S_ISLNK(st.st_mode);
        // What a link leads to may lie outside every folder watched.
        if (link && watch)
            watch->GiveUp();
        if (link && ::fstatat(at, cname, &st, 0) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const QByteArray inside = relative + '/' + name.toByteArray();
            out += 'd';
            out += inside;
            if (!link)
                AddFolder(out, prefix + name.toByteArray(), inside, skip, watch);
        } else if (S_ISREG(st.st_mode)) {
            out += 'f';
            out += relative;
            out += '/';
            out.append(name);
            for (const qint64 value : {qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)})
                out.append(reinterpret_cast<const char*>(&value), sizeof value);
        }
    }
    ::closedir(dir);
}

QByteArray Native(const QString& path)
{
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return QFile::encodeName(p);
}

int LayoutIndex(const TdmSiteProducer& producer)
{
    for (int i = 0; i < producer.Theme().LayoutsRead(); ++i)
        if (producer.Theme().Layout(i) == producer.CurrentLayout())
            return i;
    return -1;
}

} // namespace

const QStringList& TBuildInputs::TablesNotOnPages()
{
    static const QStringList tables{
        QStringLiteral("CustomerOrders"),  QStringLiteral("CustomerOrderProducts"),   QStringLiteral("OrderProperties"),
        QStringLiteral("Customers"),       QStringLiteral("CustomerGroupsMM"),        QStringLiteral("EmailGroups"),
        QStringLiteral("EmailTemplates"),  QStringLiteral("ImportTemplate"),          QStringLiteral("ImportTemplateColumnMap"),
        QStringLiteral("ExportTemplate"),  QStringLiteral("ExportTemplateColumnMap"), QStringLiteral("UploadFile"),
        QStringLiteral("FTPSites"),
    };
    return tables;
}

QStringList TBuildInputs::Folders(TdmSiteProducer& producer)
{
    QStringList folders{producer.Theme().Folder(), producer.StoreFolder(), producer.commonFilesFolder,
                        TGlobalResourceManager::Instance().ResourcesFolder()};
    if (!producer.programFolder.isEmpty())
        for (const char* shared : {"Buttons", "Styles"})
            folders.append(TPaths::WithTrailingSlash(producer.programFolder) + QLatin1StringView(shared));
    return folders;
}

const QStringList& TBuildInputs::ProductTables()
{
    static const QStringList tables{QStringLiteral("Products"), QStringLiteral("ProductsCustomFieldsMM"),
                                    QStringLiteral("ProductFiles")};
    return tables;
}

std::pair<QByteArray, QByteArray> TBuildInputs::RowDigests(TDatabase& store, TRowSums* productSums)
{
    QCryptographicHash rows(QCryptographicHash::Sha1);
    QCryptographicHash productRows(QCryptographicHash::Sha1);
    if (productSums)
        productSums->clear();
    for (const QString& table : store.TableNames()) {
        if (TablesNotOnPages().contains(table, Qt::CaseInsensitive))
            continue;
        if (table.compare(QLatin1StringView("Products"), Qt::CaseInsensitive) == 0) {
            if (productSums)
                productSums->reserve(store.Scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toLongLong());
            // The table's digest is made of its rows' sums, in rowid order:
            // each row is summed once, for both.
            store.HashRows(table, productRows, [productSums, &productRows](qint64 rowid, QByteArrayView row) {
                const TRowSum sum = RowSum(row);
                productRows.addData(QByteArrayView(sum.data(), qsizetype(sum.size())));
                if (productSums)
                    productSums->insert(rowid, sum);
            });
        } else {
            store.HashRows(table, ProductTables().contains(table, Qt::CaseInsensitive) ? productRows : rows);
        }
    }
    return {rows.result().toHex(), productRows.result().toHex()};
}

TBuildInputs::TRowSum TBuildInputs::RowSum(QByteArrayView row)
{
    // Made for every product at every build, so not a cryptographic digest:
    // two 64-bit sums over the row's bytes, eight at a time, each step
    // undoable, so that any one word changed changes both, and the length
    // last. It tells a row that changed from the one summed before; it does
    // not stand against anyone making two rows alike on purpose.
    quint64 a = 0x243F6A8885A308D3ULL;
    quint64 b = 0x13198A2E03707344ULL;
    const auto mix = [&a, &b](quint64 word) {
        a = (a ^ word) * 0x9E3779B97F4A7C15ULL;
        a ^= a >> 32;
        b = (b ^ word) * 0xC2B2AE3D27D4EB4FULL;
        b ^= b >> 29;
    };
    const char* at = row.data();
    qsizetype left = row.size();
    for (; left >= 8; at += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, at, 8);
        mix(word);
    }
    quint64 last = 0;
    if (left > 0)
        std::memcpy(&last, at, size_t(left));
    mix(last);
    mix(quint64(row.size()));
    TRowSum sum{};
    std::memcpy(sum.data(), &a, 8);
    std::memcpy(sum.data() + 8, &b, 8);
    const quint32 length = quint32(row.size());
    std::memcpy(sum.data() + 16, &length, 4);
    return sum;
}

void TBuildInputs::AddRowSum(TRowSums& sums, qint64 rowid, QByteArrayView row)
{
    sums.insert(rowid, RowSum(row));
}

TBuildInputs::TDigests TBuildInputs::Digests(TdmSiteProducer& producer, const QString& outputFolder, const TDigests* earlier,
                                              TWatch* watch)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // A change to the program (a new release, a repaired tag) changes its file.
    hash.addData(QByteArrayView("quorvis site build 4"));
    AddFile(hash, QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QStringLiteral("/proc/self/exe"));

    AddNumber(hash, int(producer.cartKind));
    AddNumber(hash, producer.navAsText ? 1 : 0);
    AddNumber(hash, producer.productsPerPage);
    AddNumber(hash, int(producer.mode));
    AddNumber(hash, LayoutIndex(producer));
    AddText(hash, QDir::cleanPath(outputFolder));
    AddText(hash, producer.Settings().Read(QStringLiteral("Settings"), QStringLiteral("servername")));
    AddNumber(hash, TGlobalResourceManager::Instance().LanguageID());
    AddText(hash, QLocale::system().name());
    AddText(hash, TdmSiteProducer::CurrencySymbol());

    TDatabase& store = producer.Store();
    TDigests digests;
    // The store file and the site itself are not inputs of the site.
    QSet<QByteArray> skip{Native(outputFolder)};
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        skip.insert(Native(store.FileName() + QLatin1StringView(suffix)));
    // The folders are walked on a thread of their own while the store's rows
    // are read here: one is all file system, the other all database.
    std::future<QByteArray> folders;
    if (earlier && watch && !earlier->folders.isEmpty() && watch->Unchanged()) {
        digests.folders = earlier->folders;
    } else {
        if (watch)
            watch->Ignore(skip);
        folders = std::async(std::launch::async, [roots = Folders(producer), skip, watch = earlier ? nullptr : watch] {
            QCryptographicHash sum(QCryptographicHash::Sha1);
            for (const QString& folder : roots) {
                const QByteArray root = Native(folder);
                sum.addData(root);
                if (!folder.isEmpty()) {
                    QByteArray files;
                    AddFolder(files, root, QByteArray(), skip, watch);
                    sum.addData(files);
                }
            }
            return sum.result().toHex();
        });
    }
    // Inside one read transaction only this connection can change a row,
    // and SQLite counts every row it changes.
    const bool reading = store.TransactionDepth() > 0;
    digests.storeChanges = reading ? sqlite3_total_changes64(store.Handle()) : -1;
    if (earlier && reading && earlier->storeChanges == digests.storeChanges && !earlier->rows.isEmpty()) {
        digests.rows = earlier->rows;
        digests.productRows = earlier->productRows;
    } else {
        digests.productSums.emplace();
        std::tie(digests.rows, digests.productRows) = RowDigests(store, &*digests.productSums);
    }
    hash.addData(digests.rows);
    AddFile(hash, TProgramFolders::CommonDatabaseFile());
    if (folders.valid())
        digests.folders = folders.get();
    hash.addData(digests.folders);
    digests.shared = hash.result().toHex();
    QCryptographicHash all(QCryptographicHash::Sha1);
    all.addData(digests.shared);
    all.addData(digests.productRows);
    digests.all = all.result().toHex();
    return digests;
}

TBuildInputs::TWatch::TWatch()
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_usable(m_fd >= 0)
{
}

TBuildInputs::TWatch::~TWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TBuildInputs::TWatch::Add(const QByteArray& folder)
{
    if (m_fd < 0)
        return false;
    // Every way a file of the folder, or the folder itself, can change; a
    // file only read is no change.
    const int wd = ::inotify_add_watch(m_fd, folder.constData(),
                                       IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE
                                           | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0)
        return false;
    m_folders.insert(wd, folder);
    return true;
}

bool TBuildInputs::TWatch::Unchanged()
{
    if (!m_usable || m_fd < 0)
        return false;
    alignas(inotify_event) char buffer[16384];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0) {
            changed = true;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            const auto folder = m_folders.constFind(event->wd);
            // Lost events, a watch gone (its folder removed): anything may have changed.
            if ((event->mask & (IN_Q_OVERFLOW | IN_IGNORED)) || folder == m_folders.cend() || event->len == 0) {
                changed = true;
                continue;
            }
            if (!m_ignored.contains(*folder + '/' + QByteArray(event->name)))
                changed = true;
        }
    }
    // Once changed, always changed: the events are gone from the queue.
    if (changed)
        m_usable = false;
    return !changed;
}
