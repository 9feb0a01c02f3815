#include "TAccessSource.h"

#include <mdbtools.h>

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Jet 3 pages are 2 KiB, Jet 4 pages 4 KiB; the version sits in the first page.
constexpr int JetVersionOffset = 0x14;
constexpr qsizetype HeaderSize = 0x20;
// A text or memo cell is cut at this size, as a CSV cell is.
constexpr size_t CellLimit = 1 << 20;

// Only what libmdb can read safely: a first page that says Jet 3 or Jet 4 and
// a file made of whole pages. libmdb itself would accept a shorter last page
// and fill it with zeros, reading rows that were never written.
bool IsJetFile(const QByteArray& head, qint64 size)
{
    if (head.size() < HeaderSize || head.at(0) != 0 || head.mid(4, 16) != QByteArray("Standard Jet DB\0", 16))
        return false;
    const char version = head.at(JetVersionOffset);
    const qint64 pageSize = version == MDB_VER_JET3 ? 2048 : version == MDB_VER_JET4 ? 4096 : 0;
    return pageSize != 0 && size >= 3 * pageSize && size % pageSize == 0;
}

QString FixedText(double value)
{
    if (!std::isfinite(value))
        return QString();
    char text[400];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(text, result.ptr - text);
}

// A stored date is a count of days from 30 December 1899; the fraction is the
// time of day, counted forward even for days before then.
QString DateText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        return QString();
    const double days = std::trunc(value);
    qint64 ms = qint64(std::llround(std::fabs(value - days) * 86400000.0));
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days) + ms / 86400000);
    ms %= 86400000;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms / 1000 * 1000));
    return time == QTime(0, 0) ? date.toString(Qt::ISODate)
                               : date.toString(Qt::ISODate) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

// A currency value is stored as a whole number of ten-thousandths.
QString MoneyText(qint64 value)
{
    const bool negative = value < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString text = QString::number(magnitude / 10000);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return negative ? u'-' + text : text;
}

// libmdb 1.0 walks a table's usage map (the list of its data pages) without
// looking at its size: a map shorter than its own header sends it reading
// past the end. Such a table is refused before any of its rows is read.
bool UsageMapSound(const MdbTableDef* table)
{
    if (!table->usage_map || table->map_sz < 1)
        return false;
    const unsigned char type = table->usage_map[0];
    return (type != 0 && type != 1) || table->map_sz >= 5;
}

template <typename T> T Read(const unsigned char* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

} // namespace

struct TAccessSource::TDatabaseFile
{
    QString name;
    QByteArray bytes; // the database itself when it is read from memory
    MdbHandle* mdb = nullptr;
    MdbTableDef* table = nullptr;
    // One buffer per text column, bound; memory is only touched as far as
    // the text reaches.
    std::vector<std::unique_ptr<char[]>> cells;

    ~TDatabaseFile()
    {
        if (table)
            mdb_free_tabledef(table);
        if (mdb)
            mdb_close(mdb);
    }

    [[noreturn]] void Damaged() const { throw EQuorvisError(LangStr(5957).arg(name)); }

    void OpenFile(const QString& fileName)
    {
        name = QFileInfo(fileName).fileName();
        QFile file(fileName);
        if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
            throw EQuorvisError(LangStr(5876).arg(name, file.exists() ? file.errorString() : LangStr(1278)));
        if (!IsJetFile(file.read(HeaderSize), file.size()))
            Damaged();
        file.close();
        mdb = mdb_open(QFile::encodeName(fileName).constData(), MDB_NOFLAGS);
        Prepare();
    }

    void OpenBytes(const QByteArray& data)
    {
        name = QStringLiteral("(memory)");
        bytes = data;
        if (!IsJetFile(bytes.left(HeaderSize), bytes.size()))
            Damaged();
        mdb = mdb_open_buffer(bytes.data(), size_t(bytes.size()), MDB_NOFLAGS);
        Prepare();
    }

    void Prepare()
    {
        if (!mdb)
            Damaged();
        mdb_set_bind_size(mdb, CellLimit);
    }

    QStringList Tables()
    {
        // The catalogue is a table too, on the third page; its rows are read
        // within libmdb, so its usage map is looked at first.
        MdbCatalogEntry objects{};
        objects.mdb = mdb;
        objects.object_type = MDB_TABLE;
        objects.table_pg = 2;
        std::strcpy(objects.object_name, "MSysObjects");
        MdbTableDef* definition = mdb_read_table(&objects);
        const bool sound = definition && UsageMapSound(definition);
        if (definition)
            mdb_free_tabledef(definition);
        if (!sound)
            Damaged();
        GPtrArray* catalog = mdb_read_catalog(mdb, MDB_TABLE);
        if (!catalog)
            Damaged();
        QStringList tables;
        for (guint i = 0; i < catalog->len; ++i) {
            const auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
            const QString tableName = QString::fromUtf8(entry->object_name);
            // Access keeps its own tables beside the merchant's: flagged as
            // system tables, or named MSys... and ~TMP... by older releases.
            if (entry->object_type != MDB_TABLE || mdb_is_system_table(const_cast<MdbCatalogEntry*>(entry)) ||
                tableName.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) || tableName.startsWith(u'~') ||
                tableName.isEmpty())
                continue;
            tables.append(tableName);
        }
        return tables;
    }
};

TAccessSource::TAccessSource(const QString& fileName, const QString& table) : m_file(std::make_unique<TDatabaseFile>())
{
    m_file->OpenFile(fileName);
    OpenTable(table);
}

TAccessSource::TAccessSource(const QByteArray& bytes, const QString& table) : m_file(std::make_unique<TDatabaseFile>())
{
    m_file->OpenBytes(bytes);
    OpenTable(table);
}

TAccessSource::~TAccessSource() = default;

QStringList TAccessSource::Tables(const QString& fileName)
{
    TDatabaseFile file;
    file.OpenFile(fileName);
    return file.Tables();
}

QStringList TAccessSource::Tables(const QByteArray& bytes)
{
    TDatabaseFile file;
    file.OpenBytes(bytes);
    return file.Tables();
}

void TAccessSource::OpenTable(const QString& table)
{
    QString wanted = table.trimmed();
    if (wanted.startsWith(u'[') && wanted.endsWith(u']'))
        wanted = wanted.mid(1, wanted.size() - 2);
    // Only a table the merchant could have chosen: a system table is not one.
    const QStringList tables = m_file->Tables();
    const qsizetype index = [&] {
        for (qsizetype i = 0; i < tables.size(); ++i)
            if (tables.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    }();
    if (index < 0)
        throw EQuorvisError(LangStr(5958).arg(wanted, m_file->name));
    MdbHandle* mdb = m_file->mdb;
    MdbCatalogEntry* entry = nullptr;
    for (guint i = 0; i < mdb->catalog->len && !entry; ++i) {
        auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (QString::fromUtf8(candidate->object_name) == tables.at(index))
            entry = candidate;
    }
    if (!entry)
        m_file->Damaged();
    m_file->table = mdb_read_table(entry);
    if (!m_file->table || !UsageMapSound(m_file->table) || !mdb_read_columns(m_file->table) ||
        m_file->table->columns->len != m_file->table->num_cols)
        m_file->Damaged();
    MdbTableDef* t = m_file->table;
    // Access allows 255 columns to a table; more is a damaged definition.
    if (t->num_cols > 255)
        m_file->Damaged();
    m_file->cells.resize(t->num_cols);
    for (guint i = 0; i < t->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        m_columns.append(QString::fromUtf8(column->name));
        // Text, memo, numeric and replication columns are turned into text by
        // libmdb without the locale; every other kind is read from its bytes here.
        switch (column->col_type) {
        case MDB_TEXT:
        case MDB_MEMO:
        case MDB_NUMERIC:
        case MDB_REPID:
            m_file->cells[i].reset(new char[CellLimit + 1]);
            m_file->cells[i][0] = 0;
            mdb_bind_column(t, int(i) + 1, m_file->cells[i].get(), nullptr);
            break;
        default:
            break;
        }
    }
    mdb_rewind_table(t);
}

qint64 TAccessSource::Count()
{
    MdbTableDef* t = m_file->table;
    const qint64 position = m_row;
    mdb_rewind_table(t);
    qint64 count = 0;
    while (mdb_fetch_row(t))
        ++count;
    mdb_rewind_table(t);
    for (m_row = 0; m_row < position && mdb_fetch_row(t);)
        ++m_row;
    return count;
}

bool TAccessSource::Next(QStringList& cells, qint64& row)
{
    MdbTableDef* t = m_file->table;
    if (!mdb_fetch_row(t))
        return false;
    row = ++m_row;
    cells.clear();
    const unsigned char* page = m_file->mdb->pg_buf;
    const int pageSize = int(m_file->mdb->fmt->pg_size);
    for (guint i = 0; i < t->num_cols; ++i) {
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        if (m_file->cells[i]) {
            cells.append(QString::fromUtf8(m_file->cells[i].get()));
            continue;
        }
        if (column->col_type == MDB_BOOL) {
            // A flag is kept in the row's null mask: a "null" flag is set.
            cells.append(column->cur_value_len == 0 ? QStringLiteral("True") : QStringLiteral("False"));
            continue;
        }
        const int start = column->cur_value_start;
        const int length = column->cur_value_len;
        const auto fits = [&](int size) { return length >= size && start >= 0 && start + size <= pageSize; };
        const unsigned char* at = page + start;
        QString text;
        switch (column->col_type) {
        case MDB_BYTE:
            if (fits(1))
                text = QString::number(*at);
            break;
        case MDB_INT:
            if (fits(2))
                text = QString::number(qFromLittleEndian(Read<qint16>(at)));
            break;
        case MDB_LONGINT:
            if (fits(4))
                text = QString::number(qFromLittleEndian(Read<qint32>(at)));
            break;
        case MDB_MONEY:
            if (fits(8))
                text = MoneyText(qFromLittleEndian(Read<qint64>(at)));
            break;
        case MDB_FLOAT:
            if (fits(4)) {
                const float value = Read<float>(at);
                char buffer[100];
                const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
                if (std::isfinite(value) && result.ec == std::errc())
                    text = QString::fromLatin1(buffer, result.ptr - buffer);
            }
            break;
        case MDB_DOUBLE:
            if (fits(8))
                text = FixedText(Read<double>(at));
            break;
        case MDB_DATETIME:
            if (fits(8))
                text = DateText(Read<double>(at));
            break;
        default:
            // Pictures and other binary values have no text to import.
            break;
        }
        cells.append(text);
    }
    return true;
}
