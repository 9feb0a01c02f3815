#include "TBuildRecord.h"

#include "EQuorvisError.h"
#include "TBuildInputs.h"
#include "TDatabase.h"

#include <QCryptographicHash>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

constexpr const char* HeaderMark = "#deps ";
constexpr const char* LineMark = "#dep ";

// Texts are kept percent-encoded: a path or a search text may hold a tab or
// a line break, and the list is read line by line.
QByteArray Encoded(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            const char hex[] = "0123456789ABCDEF";
            const char escaped[] = {'%', hex[(uchar(c) >> 4) & 0xF], hex[uchar(c) & 0xF]};
            bytes.replace(i, 1, escaped, 3);
            i += 2;
        }
    }
    return bytes;
}

QString Decoded(QByteArrayView bytes)
{
    return bytes.contains('%') ? QString::fromUtf8(QByteArray::fromPercentEncoding(bytes.toByteArray())) : QString::fromUtf8(bytes);
}

// The tab-separated fields of a line, without a copy of each: at most
// `room`; -1 when there are more.
qsizetype SplitFields(QByteArrayView line, QByteArrayView* fields, qsizetype room)
{
    qsizetype n = 0;
    for (qsizetype from = 0;;) {
        if (n == room)
            return -1;
        const qsizetype tab = line.indexOf('\t', from);
        fields[n++] = line.sliced(from, (tab < 0 ? line.size() : tab) - from);
        if (tab < 0)
            return n;
        from = tab + 1;
    }
}

// A row's values from column `from` on, each with its storage type, so that
// two rows give the same bytes only when they hold the same values.
void AppendRow(QByteArray& out, sqlite3_stmt* statement, int from)
{
    const int columns = sqlite3_column_count(statement);
    for (int c = from; c < columns; ++c) {
        const int type = sqlite3_column_type(statement, c);
        out.append(char('0' + type));
        switch (type) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(statement, c);
            out.append(reinterpret_cast<const char*>(&v), sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(statement, c);
            out.append(reinterpret_cast<const char*>(&v), sizeof v);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(statement, c);
            const qint64 n = sqlite3_column_bytes(statement, c);
            out.append(reinterpret_cast<const char*>(&n), sizeof n);
            if (n > 0)
                out.append(static_cast<const char*>(data), n);
            break;
        }
        default:
            break;
        }
    }
}

// Each row of the query, its first column as a number and the rest as bytes.
// Read with the C interface: this runs over every product of a large shop
// before each build. A table the store lacks gives no rows.
template <typename Each>
void EachRow(TDatabase& store, const char* sql, Each each)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(store.Handle(), sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return;
    }
    QByteArray bytes;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        bytes.clear();
        AppendRow(bytes, statement, 1);
        each(sqlite3_column_int64(statement, 0), bytes);
    }
    sqlite3_finalize(statement);
    // Half the rows would make a digest that matches nothing, or worse,
    // one that matches a category's pages made from other rows.
    if (step != SQLITE_DONE)
        throw EQuorvisError(QStringLiteral("the store's products cannot be read: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(store.Handle()))));
}

void AddSized(QCryptographicHash& hash, QByteArrayView bytes)
{
    const qint64 n = bytes.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
    hash.addData(bytes);
}

void AppendPartLines(QByteArray& out, const TBuildRecord::TPart& part)
{
    if (!part.lines.isEmpty()) {
        out += part.lines;
        return;
    }
    {
        out += LineMark;
        out += "C\t" + Encoded(part.categoryId) + '\t' + part.digest + '\t' + Encoded(part.search) + '\n';
        const TSiteOutput::TJournal& journal = part.journal;
        for (qsizetype i = 0; i < journal.size(); ++i) {
            const TSiteOutput::TJournalEntry& entry = journal.at(i);
            // A capture's own checks; a build's record never needs them.
            if (entry.kind == TSiteOutput::TJournalEntry::TKind::Size)
                continue;
            out += LineMark;
            // A name given to a picture and the picture copied under it, the
            // most common pair, on one line; the name left out when it is the
            // one asked for.
            using TKind = TSiteOutput::TJournalEntry::TKind;
            const bool copied = entry.kind == TKind::Name && i + 1 < journal.size() && journal.at(i + 1).kind == TKind::Copy
                && journal.at(i + 1).source == entry.source && journal.at(i + 1).name == entry.name;
            out += copied ? 'P' : char(entry.kind);
            switch (entry.kind) {
            case TSiteOutput::TJournalEntry::TKind::Name:
                out += '\t' + Encoded(entry.source) + '\t' + Encoded(entry.requested) + '\t'
                    + (entry.name == entry.requested ? QByteArray() : Encoded(entry.name));
                if (copied)
                    ++i;
                break;
            case TSiteOutput::TJournalEntry::TKind::Copy:
                out += '\t' + Encoded(entry.source) + '\t' + Encoded(entry.name);
                break;
            case TSiteOutput::TJournalEntry::TKind::Write:
                out += '\t' + Encoded(entry.name);
                break;
            case TSiteOutput::TJournalEntry::TKind::Size:
                break;
            }
            out += '\n';
        }
    }
}

QByteArray RecordLines(const TBuildRecord& record)
{
    qsizetype size = 0;
    for (const TBuildRecord::TPart& part : record.parts)
        size += part.lines.size();
    QByteArray out;
    out.reserve(size);
    for (const TBuildRecord::TPart& part : record.parts)
        AppendPartLines(out, part);
    return out;
}

} // namespace

void TBuildRecord::Seal(TPart& part)
{
    if (!part.lines.isEmpty())
        return;
    QByteArray lines;
    AppendPartLines(lines, part);
    part.lines = std::move(lines);
    part.journal = TSiteOutput::TJournal();
}

namespace {

// The record's own check against damage (a list cut short, a line edited by
// hand), made over some megabytes at every rebuild: 64 bits over the bytes
// eight at a time, each step undoable, so that any one word changed changes
// the result, and the length last. It guards against accidents, not intent.
class TRecordCheck
{
public:
    void Add(QByteArrayView bytes)
    {
        for (const char c : bytes) {
            m_word = m_word << 8 | uchar(c);
            if (++m_filled == 8)
                Mix();
        }
        m_length += bytes.size();
    }
    QByteArray Hex()
    {
        if (m_filled > 0)
            Mix();
        m_word = quint64(m_length);
        Mix();
        return QByteArray::number(m_state, 16).rightJustified(16, '0');
    }

private:
    void Mix()
    {
        m_state = (m_state ^ m_word) * 0x9E3779B97F4A7C15ULL;
        m_state ^= m_state >> 32;
        m_word = 0;
        m_filled = 0;
    }
    quint64 m_state = 0x243F6A8885A308D3ULL;
    quint64 m_word = 0;
    int m_filled = 0;
    qint64 m_length = 0;
};

} // namespace

QByteArray TBuildRecord::Text() const
{
    if (IsEmpty())
        return QByteArray();
    const QByteArray lines = RecordLines(*this);
    // The record's own digest first: a list cut short or edited by hand is
    // told from one this build wrote.
    TRecordCheck check;
    check.Add(lines);
    return HeaderMark + shared + ' ' + QByteArray::number(parts.size()) + ' ' + check.Hex() + '\n' + lines;
}

TBuildRecord TBuildRecord::Parse(const QList<QByteArrayView>& lines)
{
    if (lines.isEmpty() || !lines.first().startsWith(HeaderMark))
        return {};
    const QList<QByteArray> header = lines.first().sliced(qstrlen(HeaderMark)).toByteArray().split(' ');
    if (header.size() != 3 || header.at(0).isEmpty())
        return {};
    TRecordCheck check;
    TBuildRecord record;
    record.shared = header.at(0);
    const qsizetype mark = qstrlen(LineMark);
    QByteArrayView fields[4];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines.at(i);
        check.Add(line);
        check.Add(QByteArrayView("\n", 1));
        if (!line.startsWith(LineMark) || line.size() < mark + 1)
            return {};
        const qsizetype count = SplitFields(line.sliced(mark + 1), fields, 4);
        const char kind = line.at(mark);
        if (kind == 'C' && count == 4 && fields[0].isEmpty()) {
            record.parts.append({Decoded(fields[1]), fields[2].toByteArray(), Decoded(fields[3]), {}, {}});
            // A part taken as it is goes into the next record with the same lines.
            record.parts.last().lines = line.toByteArray() + '\n';
            continue;
        }
        if (record.parts.isEmpty())
            return {};
        record.parts.last().lines.append(line).append('\n');
        TSiteOutput::TJournal& journal = record.parts.last().journal;
        using TKind = TSiteOutput::TJournalEntry::TKind;
        if ((kind == char(TKind::Name) || kind == 'P') && count == 4 && fields[0].isEmpty()) {
            const QString source = Decoded(fields[1]);
            const QString requested = Decoded(fields[2]);
            const QString name = fields[3].isEmpty() ? requested : Decoded(fields[3]);
            journal.append({TKind::Name, source, requested, name, QByteArray(), {}});
            if (kind == 'P')
                journal.append({TKind::Copy, source, QString(), name, QByteArray(), {}});
        }
        else if (kind == char(TKind::Copy) && count == 3 && fields[0].isEmpty())
            journal.append({TKind::Copy, Decoded(fields[1]), QString(), Decoded(fields[2]), QByteArray(), {}});
        else if (kind == char(TKind::Write) && count == 2 && fields[0].isEmpty())
            journal.append({TKind::Write, QString(), QString(), Decoded(fields[1]), QByteArray(), {}});
        else
            return {};
    }
    if (check.Hex() != header.at(2) || QByteArray::number(record.parts.size()) != header.at(1))
        return {};
    return record;
}

QByteArray TBuildRecord::EmptyCategoryDigest()
{
    return QCryptographicHash::hash(QByteArrayView("no products"), QCryptographicHash::Sha1).toHex();
}

QHash<qint64, QByteArray> TBuildRecord::CategoryDigests(TDatabase& store, const TBuildInputs::TRowSums* productSums)
{
    // What a product page shows of other tables, by product: its custom
    // fields' links in their order and its downloadable files in theirs.
    QHash<qint64, QByteArray> extras;
    EachRow(store, "SELECT CAST(ProductID AS INTEGER), 'f', * FROM ProductsCustomFieldsMM ORDER BY rowid",
            [&extras](qint64 product, QByteArrayView row) { extras[product].append(row); });
    EachRow(store, "SELECT CAST(ProductID AS INTEGER), 'd', * FROM ProductFiles ORDER BY rowid",
            [&extras](qint64 product, QByteArrayView row) { extras[product].append(row); });

    // Each product's row by its own sum, made when the rows were summed for
    // the build's digest: the rows are read once, and the list's order below
    // sorts numbers, not whole rows.
    TBuildInputs::TRowSums own;
    const auto readSums = [&] {
        QCryptographicHash unused(QCryptographicHash::Sha1);
        store.HashRows(QStringLiteral("Products"), unused,
                       [&own](qint64 rowid, QByteArrayView row) { TBuildInputs::AddRowSum(own, rowid, row); });
        productSums = &own;
    };
    if (!productSums)
        readSums();

    // The products in the order the category's list walks them; the rowid
    // last, so that products alike in both give one order.
    QHash<qint64, QCryptographicHash*> hashes;
    std::vector<std::unique_ptr<QCryptographicHash>> owned;
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT CAST(CategoryID AS INTEGER), CAST(ProductID AS INTEGER), rowid FROM Products WHERE Enabled = 1 "
                      "ORDER BY CAST(CategoryID AS INTEGER), \"Order\", CAST(ProductID AS INTEGER), rowid";
    if (sqlite3_prepare_v2(store.Handle(), sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw EQuorvisError(QStringLiteral("the store's products cannot be read: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(store.Handle()))));
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const qint64 category = sqlite3_column_int64(statement, 0);
        const qint64 product = sqlite3_column_int64(statement, 1);
        auto sum = productSums->constFind(sqlite3_column_int64(statement, 2));
        if (sum == productSums->cend() && productSums != &own) {
            // Sums of another state of the store: its own are read, and
            // the categories summed so far are summed again.
            readSums();
            hashes.clear();
            owned.clear();
            sqlite3_reset(statement);
            continue;
        }
        if (sum == productSums->cend()) {
            sqlite3_finalize(statement);
            throw EQuorvisError(QStringLiteral("the store's products cannot be read: a row changed while it was read"));
        }
        QCryptographicHash*& hash = hashes[category];
        if (!hash) {
            owned.push_back(std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1));
            hash = owned.back().get();
            hash->addData(QByteArrayView("products"));
        }
        AddSized(*hash, QByteArrayView(sum->data(), qsizetype(sum->size())));
        AddSized(*hash, extras.value(product));
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        throw EQuorvisError(QStringLiteral("the store's products cannot be read: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(store.Handle()))));
    QHash<qint64, QByteArray> digests;
    for (auto it = hashes.cbegin(); it != hashes.cend(); ++it)
        digests.insert(it.key(), it.value()->result().toHex());
    return digests;
}
