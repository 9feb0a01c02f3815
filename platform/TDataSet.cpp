/*
 * Provides a cursor over the rows of a database table or query. TDataSet keeps the ordered row
 * keys, the current position and cached rows, and subclasses load the fields, keys and rows.
 * TTable reads rows by rowid through prepared SQL and notices changes through the database's table
 * and global versions. TQuery runs its statement once and uses row indexes as keys. FieldStorage
 * converts values to and from what the columns store; edits go Edit or Append, then SetValue, then
 * Post, and observers are told of every change.
 */
#include "TDataSet.h"

#include "TValueText.h"


#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- storage forms

namespace {

// Text in a column, or given for one, that is no value of the column's type.
[[noreturn]] void Invalid(const QVariant& value, const QString& fieldName, const char* kind)
{
    // Throws instead of returning, so each conversion below stops at the first value that does not
    // fit its column.
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                             .arg(value.toString(), QString::fromLatin1(kind), fieldName));
}

} // namespace

namespace FieldStorage {

TFieldType TypeFromDeclared(const QString& declaredType)
{
    // The checks run in this order and a type that matches several keeps the first: "SMALLMONEY"
    // is Currency before INT is tested, "BIGINT" is Integer, "TIMESTAMP" is DateTime.
    const QString d = declaredType.toUpper();
    if (d.isEmpty())
        return TFieldType::Unknown;
    if (d.contains(u"BOOL"))
        return TFieldType::Boolean;
    if (d.contains(u"MONEY") || d.contains(u"CURRENCY"))
        return TFieldType::Currency;
    if (d.contains(u"AUTOINC") || d.contains(u"INT"))
        return TFieldType::Integer;
    if (d.contains(u"CHAR") || d.contains(u"TEXT") || d.contains(u"CLOB") || d.contains(u"MEMO"))
        return TFieldType::String;
    if (d.startsWith(u"BLOB")) {
        // "BLOB(240, 1)" is the desktop engines' memo: text, not bytes.
        const qsizetype comma = d.indexOf(u',');
        // In "BLOB(240, 1)" the text after the comma starts with 1, so the type is String;
        // "BLOB(240, 2)" or a bare "BLOB" stays Blob.
        if (comma > 0 && d.mid(comma + 1).trimmed().startsWith(u'1'))
            return TFieldType::String;
        return TFieldType::Blob;
    }
    if (d.contains(u"DATE") || d.contains(u"TIME"))
        return TFieldType::DateTime;
    if (d.contains(u"REAL") || d.contains(u"FLOA") || d.contains(u"DOUB") || d.contains(u"NUMERIC") || d.contains(u"DECIMAL"))
        return TFieldType::Float;
    // A declared type that matches none of the above is kept as text.
    return TFieldType::String;
}

QString DateTimeText(const QDateTime& value)
{
    // Milliseconds are written only when non-zero, so a whole-second time gives 19 characters and
    // a time with 250 ms ends in ".250".
    if (value.time().msec() != 0)
        return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

bool IsText(const QVariant& v)
{
    // Both kinds are parsed as text by the numeric cases below.
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

} // namespace

QVariant ToStorage(TFieldType type, const QVariant& value, const QString& fieldName)
{
    // Null or invalid input stores NULL for every type.
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool isMoney = value.typeId() == qMetaTypeId<TMoney>();
    switch (type) {
    case TFieldType::String:
        if (isMoney)
            return value.value<TMoney>().Format(4);
        if (value.typeId() == QMetaType::QDateTime)
            return DateTimeText(value.toDateTime());
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return value.toString();
    case TFieldType::Integer: {
        if (isMoney)
            return QVariant(qint64(value.value<TMoney>().Units() / TMoney::Scale));
        if (value.typeId() == QMetaType::Bool)
            return QVariant(qint64(value.toBool() ? 1 : 0));
        if (value.typeId() == QMetaType::Double)
            return QVariant(qint64(std::llround(value.toDouble())));
        if (IsText(value)) {
            const QString t = value.toString().trimmed();
            // Blank text stores NULL instead of failing.
            if (t.isEmpty())
                return QVariant();
            const auto n = ValueText::Integer(t);
            if (!n)
                Invalid(value, fieldName, "integer");
            return QVariant(*n);
        }
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // A value with no integer form makes toLongLong fail, which raises EDatabaseError naming
        // the field.
        if (!ok)
            Invalid(value, fieldName, "integer");
        return QVariant(n);
    }
    case TFieldType::Float: {
        if (isMoney)
            return QVariant(value.value<TMoney>().ToDouble());
        if (IsText(value)) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            const auto d = ValueText::Float(t);
            if (!d)
                Invalid(value, fieldName, "floating point");
            return QVariant(*d);
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            Invalid(value, fieldName, "floating point");
        return QVariant(d);
    }
    case TFieldType::Currency: {
        // Currency columns hold TMoney's integer units, not a decimal.
        if (isMoney)
            return QVariant(value.value<TMoney>().Units());
        if (IsText(value)) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            const auto m = ValueText::Money(t);
            if (!m)
                Invalid(value, fieldName, "currency");
            return QVariant(m->Units());
        }
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant(TMoney::FromDouble(value.toDouble()).Units());
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok)
            Invalid(value, fieldName, "currency");
        return QVariant(TMoney::FromWhole(n).Units());
    }
    case TFieldType::Boolean: {
        if (IsText(value)) {
            const auto b = ValueText::Boolean(value.toString());
            if (!b)
                Invalid(value, fieldName, "Boolean");
            // Booleans are stored as the integers 1 and 0; text goes through ValueText::Boolean
            // and fails when it is not recognised.
            return QVariant(qint64(*b ? 1 : 0));
        }
        return QVariant(qint64(value.toBool() ? 1 : 0));
    }
    case TFieldType::DateTime: {
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
            const QDateTime dt = value.toDateTime();
            // An invalid date stores NULL, not empty text.
            return dt.isValid() ? QVariant(DateTimeText(dt)) : QVariant();
        }
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        // Text is parsed and written back in one form, so every accepted spelling of a moment
        // stores the same text.
        const auto dt = ValueText::DateTime(t);
        if (!dt)
            Invalid(value, fieldName, "date");
        return QVariant(DateTimeText(*dt));
    }
    case TFieldType::Blob:
        return QVariant(value.toByteArray());
    case TFieldType::Unknown:
        // Money is stored as units even in a column of unknown type; other values pass through as
        // given.
        if (isMoney)
            return QVariant(value.value<TMoney>().Units());
        return value;
    }
    return value;
}

QVariant FromStorage(TFieldType type, const QVariant& raw)
{
    // Reading mirrors ToStorage: NULL gives an invalid QVariant for every type.
    if (!raw.isValid() || raw.isNull())
        return QVariant();
    switch (type) {
    case TFieldType::String:
        return raw.toString();
    case TFieldType::Integer:
        if (raw.typeId() == QMetaType::Double)
            return QVariant(qint64(std::llround(raw.toDouble())));
        return QVariant(raw.toLongLong());
    case TFieldType::Float:
        return QVariant(raw.toDouble());
    case TFieldType::Currency:
        // Money may be stored as text, as a double or as integer units; text that does not parse
        // reads as null instead of throwing.
        if (raw.typeId() == QMetaType::QString) {
            const auto m = ValueText::Money(raw.toString());
            return m ? QVariant::fromValue(*m) : QVariant();
        }
        if (raw.typeId() == QMetaType::Double)
            return QVariant::fromValue(TMoney::FromUnits(std::llround(raw.toDouble())));
        return QVariant::fromValue(TMoney::FromUnits(raw.toLongLong()));
    case TFieldType::Boolean:
        if (raw.typeId() == QMetaType::QString)
            return QVariant(ValueText::Boolean(raw.toString()).value_or(false));
        return QVariant(raw.toLongLong() != 0);
    case TFieldType::DateTime:
        if (raw.typeId() == QMetaType::QString) {
            const auto dt = ValueText::DateTime(raw.toString());
            return dt ? QVariant(*dt) : QVariant();
        }
        // Only text is read as a date; any other stored type gives null.
        return QVariant();
    case TFieldType::Blob:
        return QVariant(raw.toByteArray());
    case TFieldType::Unknown:
        return raw;
    }
    return raw;
}

QString AsString(TFieldType type, const QVariant& raw)
{
    const QVariant v = FromStorage(type, raw);
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        // Fifteen significant digits, so 0.1 prints as "0.1" without the binary tail that more
        // digits would show.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return FieldStorage::DateTimeText(v.toDateTime());
    default:
        if (v.typeId() == qMetaTypeId<TMoney>()) {
            // Trailing zeros and then a bare point are cut, so "12.5000" becomes "12.5" and
            // "12.0000" becomes "12".
            QString text = v.value<TMoney>().Format(4);
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
            return text;
        }
        return v.toString();
    }
}

qint64 AsLargeInt(TFieldType type, const QVariant& raw, const QString& fieldName)
{
    // Null reads as 0; a caller that must tell null from zero checks IsNull.
    if (!raw.isValid() || raw.isNull())
        return 0;
    if (type == TFieldType::Currency)
        return FromStorage(type, raw).value<TMoney>().Units() / TMoney::Scale;
    if (raw.typeId() == QMetaType::QString) {
        const QString t = raw.toString().trimmed();
        if (t.isEmpty())
            return 0;
        const auto n = ValueText::Integer(t);
        // Unlike FromStorage, text that does not parse throws here.
        if (!n)
            Invalid(t, fieldName, "integer");
        return *n;
    }
    if (raw.typeId() == QMetaType::Double)
        return qint64(std::llround(raw.toDouble()));
    return raw.toLongLong();
}

double AsFloat(TFieldType type, const QVariant& raw, const QString& fieldName)
{
    if (!raw.isValid() || raw.isNull())
        return 0.0;
    // Goes through FromStorage, so money stored as text or as a double reads the same as units.
    if (type == TFieldType::Currency)
        return FromStorage(type, raw).value<TMoney>().ToDouble();
    if (raw.typeId() == QMetaType::QString) {
        const QString t = raw.toString().trimmed();
        if (t.isEmpty())
            return 0.0;
        const auto d = ValueText::Float(t);
        if (!d)
            Invalid(t, fieldName, "floating point");
        return *d;
    }
    return raw.toDouble();
}

bool AsBoolean(const QVariant& raw)
{
    const QVariant v = FromStorage(TFieldType::Boolean, raw);
    return v.isValid() && v.toBool();
}

TMoney AsCurrency(TFieldType type, const QVariant& raw, const QString& fieldName)
{
    if (!raw.isValid() || raw.isNull())
        return TMoney();
    switch (type) {
    case TFieldType::Currency:
        return FromStorage(type, raw).value<TMoney>();
    case TFieldType::Float:
        // A float column holds an amount, not units, so it goes through FromDouble.
        return TMoney::FromDouble(raw.toDouble());
    default:
        if (raw.typeId() == QMetaType::QString) {
            const QString t = raw.toString().trimmed();
            if (t.isEmpty())
                return TMoney();
            const auto m = ValueText::Money(t);
            if (!m)
                Invalid(t, fieldName, "currency");
            return *m;
        }
        if (raw.typeId() == QMetaType::Double)
            return TMoney::FromDouble(raw.toDouble());
        // A plain integer counts whole currency amounts, not TMoney units.
        return TMoney::FromWhole(raw.toLongLong());
    }
}

// Null, or text that does not parse, gives an invalid QDateTime.
QDateTime AsDateTime(const QVariant& raw)
{
    return FromStorage(TFieldType::DateTime, raw).toDateTime();
}

} // namespace FieldStorage

QString QuoteIdentifier(const QString& name)
{
    // Embedded double quotes are doubled, so the name a"b becomes "a""b" and cannot end the
    // identifier early.
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// ---------------------------------------------------------------- TBookmark

bool TBookmark::operator==(const TBookmark& other) const
{
    // The same shared key object, or two null keys, compare equal; otherwise two live keys match
    // by id, so bookmarks taken separately on one row are equal.
    if (m_key == other.m_key)
        return true;
    return !IsNull() && !other.IsNull() && m_key->id == other.m_key->id;
}

// ---------------------------------------------------------------- TField

const QString& TField::FieldName() const
{
    // A TField holds only its dataset and column index; every read goes through the dataset's
    // current row or edit buffer.
    return m_dataSet->FieldDef(m_index).name;
}

TFieldType TField::DataType() const
{
    return m_dataSet->FieldDef(m_index).type;
}

QVariant TField::Raw() const
{
    return m_dataSet->RawValue(m_index);
}

bool TField::IsNull() const
{
    const QVariant raw = Raw();
    // An invalid QVariant (a buffer slot never set) and a stored NULL both count as null.
    return !raw.isValid() || raw.isNull();
}

QVariant TField::Value() const
{
    return FieldStorage::FromStorage(DataType(), Raw());
}

QString TField::AsString() const
{
    return FieldStorage::AsString(DataType(), Raw());
}

qint64 TField::AsLargeInt() const
{
    return FieldStorage::AsLargeInt(DataType(), Raw(), FieldName());
}

double TField::AsFloat() const
{
    return FieldStorage::AsFloat(DataType(), Raw(), FieldName());
}

bool TField::AsBoolean() const
{
    // Read by the Boolean rules whatever the column's type: a number is true when its integer part
    // is not zero, and text goes through ValueText::Boolean.
    return FieldStorage::AsBoolean(Raw());
}

TMoney TField::AsCurrency() const
{
    return FieldStorage::AsCurrency(DataType(), Raw(), FieldName());
}

QDateTime TField::AsDateTime() const
{
    return FieldStorage::AsDateTime(Raw());
}

void TField::SetValue(const QVariant& value) const
{
    // The value is converted to the column's storage form first, so a value that does not fit
    // throws before the buffer is touched.
    m_dataSet->SetRawValue(m_index, FieldStorage::ToStorage(DataType(), value, FieldName()));
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(std::shared_ptr<TDatabase> db)
    : m_db(std::move(db))
{
}

TDataSet::~TDataSet() = default;

void TDataSet::Open()
{
    // Opening an active dataset does nothing; Close it first to pick up changed columns.
    if (Active())
        return;
    m_fields = LoadFields();
    m_fieldIndex.clear();
    // Emptied because the name cache holds indexes into the previous field list.
    m_namesSeen.fill({});
    // Found by the name as the table spells it, or in any letter case; the
    // first needs no lower-casing, which record properties do on every read.
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fieldIndex.insert(m_fields[i].name.toLower(), i);
        m_fieldIndex.insert(m_fields[i].name, i);
    }
    m_state = TDataSetState::Browse;
    m_loaded = false;
    m_pos = -1;
    m_eof = m_bof = true;
    // A lazy dataset reads no keys here; the first call that needs them reaches FirstLoad through
    // EnsureCurrent or LoadIfNeeded.
    if (!LoadsLazily()) {
        Reload(true);
        First();
    }
}

void TDataSet::LoadIfNeeded() const
{
    // LoadIfNeeded is const, so the cast lets it run the first load.
    if (Active() && !m_loaded)
        const_cast<TDataSet*>(this)->FirstLoad();
}

void TDataSet::FirstLoad()
{
    // With m_pos at -1 no key is kept and Reload clamps -1 to row 0, so a non-empty set starts on
    // its first row; Reload(false) sends no reset notices.
    m_pos = -1;
    Reload(false);
    m_bof = true;
    m_eof = m_keys.empty();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // Observers are told before and after every cached key, row and bookmark is dropped.
    NotifyReset(true);
    m_state = TDataSetState::Inactive;
    m_keys.clear();
    m_positions.clear();
    m_positionsValid = false;
    m_loaded = false;
    m_pos = -1;
    m_eof = m_bof = true;
    m_currentKey.reset();
    m_rowKey = m_viewKey = -1;
    m_buffer.clear();
    m_insertKey.reset();
    m_readAhead.clear();
    NotifyReset(false);
}

void TDataSet::Refresh()
{
    if (!Active())
        return;
    // A pending edit or insert is posted first, so the reload does not lose it.
    CheckBrowseMode();
    Reload(true);
}

int TDataSet::FieldIndex(const QString& name) const
{
    // A cache with one entry per slot, chosen by the address of the name's characters: the same
    // QString passed again, such as a constant at a call site, hits without hashing or
    // lower-casing.
    TNameSeen& seen = m_namesSeen[(quintptr(name.constData()) >> 4) % m_namesSeen.size()];
    // The match is by data pointer and size, so a different string with equal text misses and
    // costs only a hash lookup; an empty name never hits.
    if (seen.name.constData() == name.constData() && seen.name.size() == name.size() && !name.isEmpty())
        return seen.index;
    int index = m_fieldIndex.value(name, -1);
    if (index < 0)
        index = m_fieldIndex.value(name.toLower(), -1);
    // Misses are cached too, with index -1.
    seen = {name, index};
    return index;
}

TField TDataSet::Field(const QString& name)
{
    const int index = FieldIndex(name);
    // An unknown name throws here; FieldIndex itself returns -1.
    if (index < 0)
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name(), name));
    return TField(this, index);
}

void TDataSet::NotifyReset(bool before)
{
    for (TDataSetObserver* o : std::as_const(m_observers)) {
        if (before)
            o->DataSetAboutToReset();
        else
            o->DataSetReset();
    }
}

void TDataSet::Reload(bool notify)
{
    // The current key and position, so the cursor can stay on the same record across the reload.
    const qint64 keepKey = (m_pos >= 0 && m_pos < int(m_keys.size())) ? m_keys[size_t(m_pos)] : -1;
    const int keepPos = m_pos;
    if (notify)
        NotifyReset(true);
    m_keys = LoadKeys();
    m_positions.clear();
    m_positionsValid = false;
    m_loaded = true;
    // The versions at load time, which StructureChangedElsewhere compares against.
    m_loadedGlobalVersion = m_db->GlobalVersion();
    NoteOwnStructureChange();
    int position = -1;
    if (!m_keys.empty()) {
        // Example: at position 7, with 5 keys after the reload and the old key gone, the cursor
        // goes to clamp(7, 0, 4), which is row 4.
        position = keepKey >= 0 ? PositionOf(keepKey) : -1;
        if (position < 0)
            position = std::clamp(keepPos, 0, int(m_keys.size()) - 1);
    }
    m_pos = position;
    m_eof = m_bof = m_keys.empty();
    // Cached rows and bookmarks are dropped, because a position may now belong to another key.
    m_currentKey.reset();
    m_rowKey = m_viewKey = -1;
    if (notify)
        NotifyReset(false);
}

void TDataSet::EnsureCurrent()
{
    // Every read and move passes through here, so a closed dataset fails with the same message
    // each time.
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name()));
    // The first use loads the keys; after that they reload only when the table or database changed
    // through someone else.
    if (!m_loaded)
        FirstLoad();
    else if (StructureChangedElsewhere())
        Reload(true);
}

void TDataSet::CheckBrowseMode()
{
    // Moves post a pending edit first. A failed Post cancels and rethrows, so the move then does
    // not happen.
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        Post();
}

int TDataSet::RecordCount()
{
    if (!Active())
        return 0;
    // During an insert the key list is not reloaded, so the count leaves out the row being
    // inserted.
    if (m_state != TDataSetState::Insert)
        EnsureCurrent();
    return int(m_keys.size());
}

void TDataSet::MoveTo(int position)
{
    m_pos = position;
    // The bookmark cache belongs to the row that was left.
    m_currentKey.reset();
}

void TDataSet::First()
{
    CheckBrowseMode();
    EnsureCurrent();
    // An empty set puts the cursor at -1 with both Bof and Eof set.
    MoveTo(m_keys.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_keys.empty();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    EnsureCurrent();
    MoveTo(int(m_keys.size()) - 1);
    // Last sets Eof at once, and Bof only when the set is empty.
    m_eof = true;
    m_bof = m_keys.empty();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    EnsureCurrent();
    if (m_keys.empty()) {
        m_eof = m_bof = true;
        return 0;
    }
    const int last = int(m_keys.size()) - 1;
    // Example: with 5 keys, at row 3, MoveBy(2) clamps the target to 4, so moved is 1; Eof is set
    // because fewer rows were passed than asked, and 1 is returned.
    const int target = std::clamp(m_pos + distance, 0, last);
    const int moved = target - m_pos;
    m_eof = distance > 0 && moved < distance;
    m_bof = distance < 0 && moved > distance;
    // MoveBy(0) clears both flags without moving.
    if (distance == 0)
        m_eof = m_bof = false;
    if (moved != 0) {
        MoveTo(target);
        // Moving forward leaves Bof, and moving backward leaves Eof.
        if (distance > 0)
            m_bof = false;
        if (distance < 0)
            m_eof = false;
    }
    return moved;
}

int TDataSet::RecNo()
{
    if (!Active() || m_state == TDataSetState::Insert)
        return 0;
    EnsureCurrent();
    // One-based; 0 when there is no current row.
    return m_pos < 0 ? 0 : m_pos + 1;
}

int TDataSet::PositionOf(qint64 key)
{
    // Keys in ascending order allow a binary search; otherwise a key-to-position hash is built
    // once and reused until the key list changes.
    if (KeysAscending()) {
        const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key);
        return (it != m_keys.end() && *it == key) ? int(it - m_keys.begin()) : -1;
    }
    if (!m_positionsValid) {
        m_positions.clear();
        m_positions.reserve(qsizetype(m_keys.size()));
        for (size_t i = 0; i < m_keys.size(); ++i)
            m_positions.insert(m_keys[i], int(i));
        m_positionsValid = true;
    }
    return m_positions.value(key, -1);
}

TBookmark TDataSet::Bookmark()
{
    if (m_state == TDataSetState::Insert)
        return TBookmark(m_insertKey);
    EnsureCurrent();
    if (m_pos < 0)
        return TBookmark();
    const qint64 key = m_keys[size_t(m_pos)];
    // The same RowKey object is handed out for as long as the cursor stays on this key.
    if (!m_currentKey || m_currentKey->id != key) {
        m_currentKey = std::make_shared<TBookmark::RowKey>();
        m_currentKey->id = key;
    }
    return TBookmark(m_currentKey);
}

bool TDataSet::IsOnRow(const TBookmark& bookmark) const
{
    if (!bookmark.m_key)
        return false;
    if (m_state == TDataSetState::Insert)
        return bookmark.m_key == m_insertKey;
    if (bookmark.IsNull() || m_pos < 0 || m_pos >= int(m_keys.size()))
        return false;
    // When the keys are out of date the position cannot be trusted, so GotoBookmark takes the full
    // path.
    if (!m_loaded || StructureChangedElsewhere())
        return false;
    return m_keys[size_t(m_pos)] == bookmark.Key();
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    // Already on the row: nothing is posted and nothing reloads.
    if (IsOnRow(bookmark))
        return;
    CheckBrowseMode();
    EnsureCurrent();
    if (bookmark.IsNull())
        throw EDatabaseError(QStringLiteral("%1: Record not found").arg(Name()));
    // A row deleted or filtered out since the bookmark was taken throws "Record not found".
    const int position = PositionOf(bookmark.Key());
    if (position < 0)
        throw EDatabaseError(QStringLiteral("%1: Record not found").arg(Name()));
    MoveTo(position);
    m_eof = m_bof = false;
}

bool TDataSet::Locate(const QStringList& fields, const QVariantList& values, TLocateOptions options)
{
    CheckBrowseMode();
    EnsureCurrent();
    QList<int> indexes;
    QVariantList stored;
    for (int i = 0; i < fields.size(); ++i) {
        const int index = FieldIndex(fields[i]);
        if (index < 0)
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name(), fields[i]));
        indexes.append(index);
        // A value that is not given counts as null and matches IS NULL.
        const QVariant value = i < values.size() ? values[i] : QVariant();
        // Compared as the column keeps it, so that "5" finds the text "5" and 5 the number.
        const TFieldType type = m_fields[index].type;
        // Text columns compare as text; other columns get the value in their storage form, and a
        // value that does not convert throws before any search.
        stored.append(type == TFieldType::Unknown || type == TFieldType::String
                          ? (value.isNull() ? QVariant() : QVariant(value.toString()))
                          : FieldStorage::ToStorage(type, value, m_fields[index].name));
    }
    // FindRow returns the first matching key in the dataset's order, or -1.
    const qint64 key = FindRow(indexes, stored, options);
    if (key < 0)
        return false;
    const int position = PositionOf(key);
    // A matching key that is not among the loaded keys is not located.
    if (position < 0)
        return false;
    MoveTo(position);
    m_eof = m_bof = false;
    return true;
}

void TDataSet::SetFilter(const QString& condition, const QVariantList& values)
{
    CheckBrowseMode();
    m_filter = condition.trimmed();
    // Values are kept only together with a condition; clearing the filter drops them too.
    m_filterValues = m_filter.isEmpty() ? QVariantList() : values;
    if (Active()) {
        // Applied at once when open, moving to the first row; otherwise at the next load.
        Reload(true);
        First();
    }
}

void TDataSet::RequireWritable() const
{
    if (IsReadOnly())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name()));
}

void TDataSet::Edit()
{
    RequireWritable();
    // A second Edit, or Edit during Append, keeps the buffer as it is.
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        return;
    EnsureCurrent();
    // Editing an empty dataset starts an append instead.
    if (m_keys.empty()) {
        Append();
        return;
    }
    // The buffer starts as a copy of the stored row; only fields set after this are marked and
    // written.
    m_buffer = CurrentRow();
    m_assigned = QVector<bool>(m_fields.size(), false);
    Bookmark(); // pin the key of the row being edited
    m_state = TDataSetState::Edit;
}

void TDataSet::Append()
{
    RequireWritable();
    CheckBrowseMode();
    EnsureCurrent();
    // Kept so Cancel can put the cursor back where it was.
    m_positionBeforeInsert = m_pos;
    // Fields never set stay invalid and are left out of the INSERT, so the column defaults apply.
    m_buffer = QVector<QVariant>(m_fields.size());
    m_assigned = QVector<bool>(m_fields.size(), false);
    m_insertKey = std::make_shared<TBookmark::RowKey>();
    m_state = TDataSetState::Insert;
}

void TDataSet::Post()
{
    if (m_state == TDataSetState::Edit) {
        // The edited row is the one at the cursor; every move posts first, so the cursor cannot
        // leave that row while it is edited.
        const qint64 key = m_keys[size_t(m_pos)];
        // When nothing was assigned no UPDATE runs, but the state still goes back to browse.
        if (m_assigned.contains(true)) {
            try {
                UpdateRow(key, m_buffer, m_assigned);
            } catch (...) {
                // A refused change is dropped: left in edit state, the dataset
                // would refuse every later move and lookup with the same error.
                Cancel();
                throw;
            }
        }
        m_state = TDataSetState::Browse;
        m_buffer.clear();
        // Cached copies of the row are dropped so the next read sees the update.
        m_rowKey = m_viewKey = -1;
        for (TDataSetObserver* o : std::as_const(m_observers))
            o->RowChanged(m_pos);
        return;
    }
    if (m_state != TDataSetState::Insert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name()));

    // Read before InsertRow, which touches the table and would make the keys look stale.
    const bool wasCurrent = m_loaded && !StructureChangedElsewhere();
    qint64 key = -1;
    try {
        key = InsertRow(m_buffer, m_assigned);
    } catch (...) {
        Cancel();
        throw;
    }
    // A bookmark taken during the insert now names the new row.
    m_insertKey->id = key;
    m_currentKey = m_insertKey;
    m_insertKey.reset();
    m_buffer.clear();
    m_state = TDataSetState::Browse;
    // Appended in place only when the list is ascending, unfiltered and current and the new key
    // sorts last: with keys 3, 7, 9, a new key 12 becomes row 3, while a new key 5, or any filter,
    // causes a reload.
    const bool appendsInOrder = KeysAscending() && m_filter.isEmpty() && wasCurrent
        && (m_keys.empty() || m_keys.back() < key);
    if (appendsInOrder) {
        const int row = int(m_keys.size());
        for (TDataSetObserver* o : std::as_const(m_observers))
            o->RowAboutToBeInserted(row);
        m_keys.push_back(key);
        // The table version is taken again, so this dataset's own insert is not seen as a change
        // made elsewhere.
        NoteOwnStructureChange();
        m_pos = row;
        for (TDataSetObserver* o : std::as_const(m_observers))
            o->RowInserted(row);
    } else {
        Reload(true);
        const int position = PositionOf(key);
        // When the filter hides the new row, the cursor stays where Reload put it.
        if (position >= 0)
            m_pos = position;
    }
    m_eof = m_bof = false;
    m_rowKey = m_viewKey = -1;
}

void TDataSet::Cancel()
{
    if (m_state == TDataSetState::Insert) {
        m_insertKey.reset();
        m_pos = m_positionBeforeInsert;
        // Rows deleted in the meantime can leave the old position past the end; the position is -1
        // when the set is empty.
        if (m_pos >= int(m_keys.size()))
            m_pos = int(m_keys.size()) - 1;
    }
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) {
        m_state = TDataSetState::Browse;
        m_buffer.clear();
    }
}

void TDataSet::Delete()
{
    RequireWritable();
    if (m_state == TDataSetState::Insert) {
        // Deleting during an insert just abandons the new row.
        Cancel();
        return;
    }
    if (m_state == TDataSetState::Edit)
        Cancel();
    EnsureCurrent();
    if (m_pos < 0)
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(Name()));
    const int row = m_pos;
    // The row is deleted in the database before observers hear of it, so a failed delete leaves
    // the keys and views unchanged.
    DeleteRow(m_keys[size_t(row)]);
    for (TDataSetObserver* o : std::as_const(m_observers))
        o->RowAboutToBeRemoved(row);
    m_keys.erase(m_keys.begin() + row);
    // Later positions have shifted, so the key-to-position hash is rebuilt on its next use.
    m_positionsValid = false;
    NoteOwnStructureChange();
    for (TDataSetObserver* o : std::as_const(m_observers))
        o->RowRemoved(row);
    // Example: with 3 keys, deleting row 2 leaves 2 keys and the cursor on row 1; deleting row 0
    // keeps the cursor on row 0, which is now the old row 1.
    m_pos = m_keys.empty() ? -1 : std::min(row, int(m_keys.size()) - 1);
    m_eof = m_bof = m_keys.empty();
    m_currentKey.reset();
    m_rowKey = m_viewKey = -1;
}

const QVector<QVariant>& TDataSet::CurrentRow()
{
    EnsureCurrent();
    if (m_pos < 0)
        throw EDatabaseError(QStringLiteral("%1: No current record").arg(Name()));
    const qint64 key = m_keys[size_t(m_pos)];
    // Read again when the row is a different one or when data in the database changed since the
    // last read.
    if (key != m_rowKey || m_rowDataVersion != m_db->DataVersion()) {
        if (m_readAheadVersion != m_db->DataVersion()) {
            // A data change while a batch is held means the walk writes as it goes; each batch
            // would be thrown away at the next step, so single fetches are used until the cursor
            // jumps.
            if (!m_readAhead.isEmpty())
                m_walkWrites = true;
            m_readAhead.clear();
            m_readAheadVersion = m_db->DataVersion();
        }
        // A jump ends the walk and allows batching again.
        if (m_pos != m_lastReadPosition && m_pos != m_lastReadPosition + 1)
            m_walkWrites = false;
        auto ahead = m_readAhead.constFind(key);
        if (ahead != m_readAhead.constEnd()) {
            m_row = *ahead;
        } else if (m_pos == m_lastReadPosition + 1 && !m_walkWrites) {
            // The cursor walks forward (a listing, an export): the next rows
            // come in one statement instead of one statement each.
            constexpr int ReadAheadRows = 32;
            // Fetches at most 32 keys from the current row on: at position 10 of 100 that is keys
            // 10 to 41.
            const int end = std::min(int(m_keys.size()), m_pos + ReadAheadRows);
            const std::vector<qint64> keys(m_keys.begin() + m_pos, m_keys.begin() + end);
            const QVector<QVector<QVariant>> rows = FetchRows(keys);
            m_readAhead.clear();
            for (size_t i = 0; i < keys.size() && i < size_t(rows.size()); ++i)
                if (!rows[qsizetype(i)].isEmpty())
                    m_readAhead.insert(keys[i], rows[qsizetype(i)]);
            m_row = m_readAhead.value(key);
        } else {
            m_row = FetchRow(key);
        }
        m_lastReadPosition = m_pos;
        if (m_row.isEmpty())
            throw EDatabaseError(QStringLiteral("%1: Record not found").arg(Name()));
        m_rowKey = key;
        m_rowDataVersion = m_db->DataVersion();
    }
    return m_row;
}

QVariant TDataSet::RawValue(int index)
{
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        return m_buffer.value(index);
    // value() gives an invalid QVariant for an index past the end of the row.
    return CurrentRow().value(index);
}

void TDataSet::SetRawValue(int index, const QVariant& raw)
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name()));
    m_buffer[index] = raw;
    m_assigned[index] = true;
}

QVariant TDataSet::RawValueAt(int row, int index)
{
    LoadIfNeeded();
    // Rows out of range read as null; this cache is separate from the cursor's, so a grid reading
    // any row does not disturb the current row or the read-ahead.
    if (row < 0 || row >= int(m_keys.size()))
        return QVariant();
    const qint64 key = m_keys[size_t(row)];
    if (key != m_viewKey || m_viewDataVersion != m_db->DataVersion()) {
        m_viewRow = FetchRow(key);
        m_viewKey = key;
        m_viewDataVersion = m_db->DataVersion();
    }
    return m_viewRow.value(index);
}

void TDataSet::AddObserver(TDataSetObserver* observer)
{
    // Adding the same observer twice has no effect.
    if (!m_observers.contains(observer))
        m_observers.append(observer);
}

void TDataSet::RemoveObserver(TDataSetObserver* observer)
{
    m_observers.removeAll(observer);
}

// The default batch read makes one FetchRow per key, in key order; TTable replaces it with one
// statement per 32 keys.
QVector<QVector<QVariant>> TDataSet::FetchRows(const std::vector<qint64>& keys)
{
    QVector<QVector<QVariant>> rows;
    rows.reserve(qsizetype(keys.size()));
    for (const qint64 key : keys)
        rows.append(FetchRow(key));
    return rows;
}

qint64 TDataSet::InsertRow(const QVector<QVariant>&, const QVector<bool>&)
{
    // The base dataset cannot write; subclasses that write override all three of these.
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::UpdateRow(qint64, const QVector<QVariant>&, const QVector<bool>&)
{
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::DeleteRow(qint64)
{
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

// ---------------------------------------------------------------- TTable

TTable::TTable(std::shared_ptr<TDatabase> db, const QString& tableName)
    : TDataSet(std::move(db)), m_table(tableName), m_tableKey(tableName.toLower()), m_quotedTable(QuoteIdentifier(tableName))
{
}

void TTable::SetIndexFieldNames(const QString& fields)
{
    // Takes effect at the next load. Entries are separated by semicolons and may end in " DESC".
    m_order.clear();
    for (const QString& f : fields.split(u';', Qt::SkipEmptyParts))
        m_order.append(f.trimmed());
}

QVector<TFieldDef> TTable::LoadFields()
{
    // A missing table throws here, so Open fails before any state changes.
    if (!Database().TableExists(m_table))
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(m_table));
    QVector<TFieldDef> fields;
    QStringList quoted;
    for (const TDatabase::ColumnInfo& c : Database().Columns(m_table)) {
        fields.append({c.name, FieldStorage::TypeFromDeclared(c.declaredType), c.declaredType});
        quoted.append(QuoteIdentifier(c.name));
    }
    m_columnList = quoted.join(u", ");
    m_quotedColumns = quoted;
    // Prepared once per open: one statement fetches a single row by rowid, the other fetches up to
    // 32 rows with the rowid as the first column.
    m_fetchSql = QStringLiteral("SELECT ") + m_columnList + QStringLiteral(" FROM ") + m_quotedTable + QStringLiteral(" WHERE rowid = ?1");
    QStringList marks;
    for (int i = 1; i <= 32; ++i)
        marks.append(QStringLiteral("?%1").arg(i));
    m_fetchManySql = QStringLiteral("SELECT rowid, ") + m_columnList + QStringLiteral(" FROM ") + m_quotedTable
        + QStringLiteral(" WHERE rowid IN (") + marks.join(u',') + u')';
    // Insert statements depend on the column list, so the cache from an earlier open is dropped.
    m_insertSql.clear();
    return fields;
}

QString TTable::Where() const
{
    // The condition is wrapped in parentheses so an OR inside it cannot bind with terms added
    // later.
    return m_filter.isEmpty() ? QString() : QStringLiteral(" WHERE (") + m_filter + u')';
}

QString TTable::OrderBy() const
{
    QStringList terms;
    for (const QString& f : m_order) {
        // "Cost DESC": a field sorted from the highest down.
        if (f.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive))
            terms.append(QuoteIdentifier(f.chopped(5).trimmed()) + QStringLiteral(" DESC"));
        else
            terms.append(QuoteIdentifier(f));
    }
    // rowid comes last so that rows with equal sort values keep the same order from one load to
    // the next.
    terms.append(QStringLiteral("rowid"));
    return QStringLiteral(" ORDER BY ") + terms.join(u", ");
}

std::vector<qint64> TTable::LoadKeys()
{
    auto s = Database().Cached(QStringLiteral("SELECT rowid FROM ") + m_quotedTable + Where() + OrderBy());
    // Filter values bind to the condition's placeholders in order.
    s.BindAll(m_filterValues);
    std::vector<qint64> keys;
    while (s.Step())
        keys.push_back(s.Int64(0));
    // Reset readies the cached statement for its next use.
    s.Reset();
    return keys;
}

QVector<QVariant> TTable::FetchRow(qint64 key)
{
    auto s = Database().Cached(m_fetchSql);
    s.Bind(1, key);
    QVector<QVariant> row;
    if (s.Step()) {
        row.reserve(s.ColumnCount());
        // Columns come in field order, so an index in the row is also a field index.
        for (int i = 0; i < s.ColumnCount(); ++i)
            row.append(s.Value(i));
    }
    s.Reset();
    return row;
}

QVector<QVector<QVariant>> TTable::FetchRows(const std::vector<qint64>& keys)
{
    // A fixed number of placeholders, so that one prepared statement serves
    // every batch; the places a short batch leaves over stay NULL.
    constexpr int BatchSize = 32;
    QHash<qint64, QVector<QVariant>> found;
    for (size_t first = 0; first < keys.size(); first += BatchSize) {
        auto s = Database().Cached(m_fetchManySql);
        // Places past the end of the keys bind NULL, which no rowid equals inside IN.
        for (int i = 0; i < BatchSize; ++i)
            s.Bind(i + 1, first + size_t(i) < keys.size() ? QVariant(keys[first + size_t(i)]) : QVariant());
        while (s.Step()) {
            QVector<QVariant> row;
            row.reserve(s.ColumnCount() - 1);
            // Column 0 is the rowid that matches a row to its key; the remaining columns are the
            // fields.
            for (int i = 1; i < s.ColumnCount(); ++i)
                row.append(s.Value(i));
            found.insert(s.Int64(0), row);
        }
        s.Reset();
    }
    QVector<QVector<QVariant>> rows;
    rows.reserve(qsizetype(keys.size()));
    // The results can come back in any order; the hash restores the order of the keys, and a
    // missing key gives an empty row.
    for (const qint64 key : keys)
        rows.append(found.value(key));
    return rows;
}

qint64 TTable::InsertRow(const QVector<QVariant>& values, const QVector<bool>& assigned)
{
    // One character per column, '1' where assigned: with columns A, B and C and only B and C set,
    // the mask is "011" and the statement is INSERT INTO t ("B", "C") VALUES (?1, ?2), cached
    // under that mask.
    QByteArray mask(values.size(), '0');
    QVariantList bound;
    for (int i = 0; i < values.size(); ++i) {
        if (assigned[i]) {
            mask[i] = '1';
            bound.append(values[i]);
        }
    }
    auto it = m_insertSql.find(mask);
    if (it == m_insertSql.end()) {
        QStringList columns;
        QStringList marks;
        for (int i = 0; i < values.size(); ++i) {
            if (assigned[i]) {
                columns.append(m_quotedColumns[i]);
                marks.append(QStringLiteral("?%1").arg(marks.size() + 1));
            }
        }
        // When nothing was assigned, every column takes its default.
        const QString sql = columns.isEmpty()
            ? QStringLiteral("INSERT INTO ") + m_quotedTable + QStringLiteral(" DEFAULT VALUES")
            : QStringLiteral("INSERT INTO ") + m_quotedTable + QStringLiteral(" (") + columns.join(u", ")
                + QStringLiteral(") VALUES (") + marks.join(u", ") + u')';
        it = m_insertSql.insert(mask, sql);
    }
    auto s = Database().Cached(it.value());
    s.Execute(bound);
    // Marks the table under the key whose version StructureChangedElsewhere reads; Post then
    // records the new version for this dataset.
    Database().TouchTable(m_tableKey);
    return Database().LastInsertRowId();
}

void TTable::UpdateRow(qint64 key, const QVector<QVariant>& values, const QVector<bool>& assigned)
{
    QStringList sets;
    QVariantList bound;
    for (int i = 0; i < values.size(); ++i) {
        if (!assigned[i])
            continue;
        bound.append(values[i]);
        // Placeholders are numbered in order: with columns 0 and 2 assigned, "A" = ?1 and "C" =
        // ?2, and the rowid binds as ?3.
        sets.append(m_quotedColumns[i] + QStringLiteral(" = ?%1").arg(bound.size()));
    }
    bound.append(key);
    auto s = Database().Cached(QStringLiteral("UPDATE ") + m_quotedTable + QStringLiteral(" SET ")
                                      + sets.join(u", ") + QStringLiteral(" WHERE rowid = ?%1").arg(bound.size()));
    s.Execute(bound);
    // TouchData rather than TouchTable: the set of rows is unchanged, so other datasets re-read
    // their cached rows without reloading keys.
    Database().TouchData();
}

void TTable::DeleteRow(qint64 key)
{
    Database().Cached(QStringLiteral("DELETE FROM ") + m_quotedTable + QStringLiteral(" WHERE rowid = ?1")).Execute({key});
    // Deleting changes the set of rows, so the table is touched as for an insert.
    Database().TouchTable(m_tableKey);
}

namespace {

// Whether comparing the value without regard to case can differ from comparing
// it exactly. Only ASCII letters and characters beyond ASCII have case (or are
// what another character folds to), so digits and punctuation never do.
bool MayHaveLetterCase(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return value.typeId() == QMetaType::QByteArray;
    for (const QChar c : value.toString()) {
        // OR with 0x20 turns an ASCII capital into lower case and leaves a small letter as it is,
        // so one range test covers both: 'A' becomes 'a', while '5' and '@' stay outside a to z.
        const char16_t lower = c.unicode() | 0x20;
        if (c.unicode() >= 0x80 || (lower >= u'a' && lower <= u'z'))
            return true;
    }
    return false;
}

} // namespace

qint64 TTable::FindRow(const QList<int>& fields, const QVariantList& values, TLocateOptions options)
{
    QStringList terms;
    // The filter's values bind first and search values are numbered after them: with two filter
    // values, the first search value is ?3.
    QVariantList bound = m_filterValues;
    const int filterCount = int(bound.size());
    for (int i = 0; i < fields.size(); ++i) {
        const QString column = QuoteIdentifier(FieldDef(fields[i]).name);
        const QVariant& value = values[i];
        if (value.isNull()) {
            terms.append(column + QStringLiteral(" IS NULL"));
            continue;
        }
        bound.append(value);
        const QString mark = QStringLiteral("?%1").arg(bound.size());
        // Letter case means nothing to a value without letters (an identifier
        // written as digits): compared exactly, it can use the column's index.
        const bool caseMatters = options.caseInsensitive && MayHaveLetterCase(value);
        const QString collate = caseMatters ? QStringLiteral(" COLLATE UNOCASE") : QString();
        if (options.partialKey && value.typeId() == QMetaType::QString)
            terms.append(QStringLiteral("substr(%1, 1, length(%2)) = %2%3").arg(column, mark, collate));
        else
            terms.append(column + QStringLiteral(" = ") + mark + collate);
    }
    QString where = terms.join(QStringLiteral(" AND "));
    // The filter is joined to the search terms, so Locate finds only rows the dataset shows.
    if (filterCount > 0 || !m_filter.isEmpty())
        where = u'(' + m_filter + QStringLiteral(") AND ") + where;
    auto s = Database().Cached(QStringLiteral("SELECT rowid FROM ") + m_quotedTable + QStringLiteral(" WHERE ")
                                      + where + OrderBy() + QStringLiteral(" LIMIT 1"));
    s.BindAll(bound);
    const qint64 key = s.Step() ? s.Int64(0) : -1;
    s.Reset();
    return key;
}

bool TTable::StructureChangedElsewhere() const
{
    // The keys may be stale when this table's version or the database's global version has moved
    // since the last load.
    return Database().TableVersionOfKey(m_tableKey) != m_loadedTableVersion
        || Database().GlobalVersion() != LoadedGlobalVersion();
}

void TTable::NoteOwnStructureChange()
{
    m_loadedTableVersion = Database().TableVersionOfKey(m_tableKey);
}

// ---------------------------------------------------------------- TQuery

TQuery::TQuery(std::shared_ptr<TDatabase> db, const QString& sql, const QVariantList& values)
    : TDataSet(std::move(db)), m_sql(sql), m_values(values)
{
}

QVector<TFieldDef> TQuery::LoadFields()
{
    // The columns and their declared types come from preparing the statement, without running it.
    TStatement s(Database(), m_sql);
    QVector<TFieldDef> fields;
    for (int i = 0; i < s.ColumnCount(); ++i) {
        const QString declared = s.ColumnDeclaredType(i);
        fields.append({s.ColumnName(i), FieldStorage::TypeFromDeclared(declared), declared});
    }
    return fields;
}

std::vector<qint64> TQuery::LoadKeys()
{
    const QString sql = m_filter.isEmpty()
        ? m_sql
        : QStringLiteral("SELECT * FROM (") + m_sql + QStringLiteral(") WHERE (") + m_filter + u')';
    TStatement s(Database(), sql);
    // The query's own values bind first, then the filter's.
    s.BindAll(m_values + m_filterValues);
    m_rows.clear();
    while (s.Step()) {
        QVector<QVariant> row;
        row.reserve(s.ColumnCount());
        for (int i = 0; i < s.ColumnCount(); ++i)
            row.append(s.Value(i));
        m_rows.append(row);
    }
    // The whole result is held in memory, and the keys are the row indexes 0 to n-1, which are
    // already ascending.
    std::vector<qint64> keys(size_t(m_rows.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = qint64(i);
    return keys;
}

QVector<QVariant> TQuery::FetchRow(qint64 key)
{
    // An index past the end gives an empty row.
    return m_rows.value(qsizetype(key));
}

qint64 TQuery::FindRow(const QList<int>& fields, const QVariantList& values, TLocateOptions options)
{
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant& have = m_rows[r].value(fields[i]);
            const QVariant& want = values[i];
            if (want.isNull()) {
                match = have.isNull();
            } else if (have.isNull()) {
                match = false;
            } else if (want.typeId() == QMetaType::QString || have.typeId() == QMetaType::QString) {
                const QString h = have.toString();
                const QString w = want.toString();
                const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                match = options.partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                // Other values compare as doubles.
                match = have.toDouble() == want.toDouble();
            }
        }
        if (match)
            return r;
    }
    return -1;
}
