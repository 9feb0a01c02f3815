/*
 * Builds export files from a template: CSV or MYOB lines for products, customers, orders or
 * categories, or a product feed made by TProductFeed. Execute fills a TExportResult in memory with
 * the main file, a second file of order lines for plain CSV orders, the record count and the order
 * numbers; nothing reaches disk yet. When every exported column of the kind is stored,
 * TStoredLines reads the table with one SELECT and makes UTF-8 lines directly. Otherwise records
 * are loaded through their collection, and TLineMaker reads each published property. WriteFiles
 * checks and writes the files, then marks the exported orders and saves the destination into the
 * template.
 */
#include "TExportTemplate.h"

#include "TCategories.h"
#include "TCodePage.h"
#include "TCustomers.h"
#include "TDatabase.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TOrderProducts.h"
#include "TOrders.h"
#include "TPaths.h"
#include "TProductFeed.h"
#include "TProducts.h"
#include "TProgress.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Maps a kind number to its record declaration; any value other than the four kinds raises message
// 1283.
const TRecordDeclaration& DeclarationOf(int kind)
{
    switch (TExportKind(kind)) {
    case TExportKind::Products:
        return TProduct::Declaration();
    case TExportKind::Customers:
        return TCustomer::Declaration();
    case TExportKind::Orders:
        return TOrder::Declaration();
    case TExportKind::Categories:
        return TCategory::Declaration();
    }
    throw EQuorvisError(LangStr(1283));
}

QStringList Names(const TFieldList& fields)
{
    QStringList names;
    for (const TFieldListEntry& field : fields)
        names.append(field.name);
    return names;
}

// Each inner quote is doubled inside the wrapping quotes, so say "hi" becomes "say ""hi""".
QString Quoted(QString text)
{
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A spreadsheet opening the file would take text beginning with one of these
// for a formula and run it.
QString Guarded(const QString& text)
{
    // An apostrophe is put in front, so "=SUM(A1)" is written as "'=SUM(A1)"; empty text and text
    // starting with any other character pass unchanged.
    if (!text.isEmpty()) {
        const QChar c = text.at(0);
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r')
            return u'\'' + text;
    }
    return text;
}

// Digits as a number is written (no sign but "-", no leading zero, not
// "-0"), at most `digits` of them.
bool IsNumberSpelling(QByteArrayView text, int digits, bool signedValue)
{
    // With digits 9, "42" and "-7" pass, while "007", "-0", "+5" and a ten-digit number fail; when
    // signedValue is false any leading '-' fails, and digits 0 refuses everything.
    const bool minus = text.startsWith('-');
    if (minus && !signedValue)
        return false;
    const QByteArrayView number = minus ? text.sliced(1) : text;
    if (number.isEmpty() || number.size() > digits || (number.front() == '0' && (number.size() > 1 || minus)))
        return false;
    for (const char c : number)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A line's values read through a record, one published property at a time.
struct TLineMaker
{
    // Each column is looked up once here, so Line does no lookup per record; a name the properties
    // lack is kept as null and written as an empty quoted cell.
    TLineMaker(const TPropertyTable& properties, QStringList names, bool guarded)
        : columns(std::move(names)), guard(guarded)
    {
        for (const QString& column : columns)
            found.push_back(properties.Find(column));
    }

    QStringList columns;
    bool guard;
    std::vector<const TPropertyInfo*> found;

    // The line, each value quoted.
    QString Line(const TItem& item) const
    {
        QString line;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const TPropertyInfo* p = found[i];
            QString text;
            // A missing, unreadable or write-only property gives an empty cell; only string values
            // are guarded against formula starts.
            if (p && p->CanRead()) {
                try {
                    text = TExportTemplate::FieldText(p->read(item), p->type);
                } catch (const EQuorvisError&) {
                    // A value that cannot be read is written empty.
                }
                if (guard && p->type == TPropertyType::String)
                    text = Guarded(text);
            }
            // Every column gets a quoted cell, empty or not, so each line has as many cells as the
            // heading.
            if (i > 0)
                line.append(u',');
            line.append(Quoted(text));
        }
        return line;
    }
};

// The same lines read straight from one statement over the table, for record
// classes whose exported properties are all stored columns: no record is made
// and no property looked up per row, which is what makes a large export fast.
class TStoredLines
{
public:
    // Null when a column of the kind is computed by its record class.
    static std::unique_ptr<TStoredLines> For(TDatabase& db, const TRecordDeclaration& declaration,
                                             const QStringList& columns, bool guard, const QStringList& alsoRead)
    {
        // The table's actual columns are keyed by lower-case name, with their declared storage
        // type and their exact spelling for the SELECT list.
        auto lines = std::unique_ptr<TStoredLines>(new TStoredLines);
        lines->m_guard = guard;
        QHash<QString, TFieldType> stored;
        QHash<QString, QString> spelling;
        for (const TDatabase::ColumnInfo& c : db.Columns(declaration.Table())) {
            stored.insert(c.name.toLower(), FieldStorage::TypeFromDeclared(c.declaredType));
            spelling.insert(c.name.toLower(), c.name);
        }
        QStringList selected;
        // Adds a table column to the SELECT list only once and returns its index; a declared
        // column the table lacks gets index -1 and is written empty.
        const auto select = [&](const TRecordDeclaration::Entry& entry) -> TValue {
            const QString key = entry.column.toLower();
            if (!stored.contains(key))
                return {-1, TFieldType::Unknown, &entry};
            qsizetype index = selected.indexOf(QuoteIdentifier(spelling.value(key)));
            if (index < 0) {
                index = selected.size();
                selected.append(QuoteIdentifier(spelling.value(key)));
            }
            return {int(index), stored.value(key), &entry};
        };
        const auto entryFor = [&](const QString& name) -> const TRecordDeclaration::Entry* {
            for (const TRecordDeclaration::Entry& e : declaration.Entries())
                if (!(e.use & TRecordDeclaration::Unpublished)
                    && e.property.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                    return &e;
            return nullptr;
        };
        // The exported columns are walked first, then the extra names. A name with no published
        // entry is written empty, but an entry not read from a stored column makes the whole
        // reader null, so the caller falls back to records.
        for (const QString& name : columns + alsoRead) {
            const TRecordDeclaration::Entry* entry = entryFor(name);
            if (!entry) {
                lines->m_values.push_back({-1, TFieldType::Unknown, nullptr});
                continue;
            }
            if (!entry->fromStored || entry->column.isEmpty())
                return nullptr;
            lines->m_values.push_back(select(*entry));
        }
        // m_values holds the columns and then the extra names, and m_columnCount marks where the
        // extra names begin: with 5 columns, Also(1) reads m_values[6].
        lines->m_columnCount = int(columns.size());
        // With no column to read, rowid is selected so the statement still steps once per row,
        // giving one all-empty line per row.
        if (selected.isEmpty())
            selected.append(QStringLiteral("rowid"));
        // Ordering by rowid writes rows in the order they were stored.
        lines->m_select = std::make_unique<TStatement>(
            db, QStringLiteral("SELECT ") + selected.join(u", ") + QStringLiteral(" FROM ")
                    + QuoteIdentifier(declaration.Table()) + QStringLiteral(" ORDER BY rowid"));
        return lines;
    }

    bool Next() { return m_select->Step(); }

    // The line in UTF-8. The usual stored forms (text, whole numbers,
    // flags) are written as they come; anything else goes through the
    // property's own reading, so both give the same bytes.
    QByteArray Line() const
    {
        QByteArray line;
        line.reserve(256);
        for (int i = 0; i < m_columnCount; ++i) {
            if (i > 0)
                line.append(',');
            const TValue& v = m_values[std::size_t(i)];
            if (!v.entry || v.index < 0) {
                line.append("\"\"");
                continue;
            }
            // When AppendStored declines, the value is read through the entry's fromStored and
            // formatted by FieldText, as records are.
            if (!AppendStored(line, v))
                AppendQuoted(line, Text(v).toUtf8(), m_guard && v.entry->type == TPropertyType::String);
        }
        return line;
    }

    // The published value of one of the names read besides the columns.
    QVariant Also(int which) const
    {
        // Indices past the columns reach the extra names, so which 0 is the first name given in
        // alsoRead.
        const TValue& v = m_values[std::size_t(m_columnCount + which)];
        if (!v.entry || v.index < 0)
            return QVariant();
        return v.entry->fromStored(v.storage, m_select->Value(v.index));
    }
    // The stored value of one of them as the record's field reads it as text.
    QString AlsoStoredText(int which) const
    {
        const TValue& v = m_values[std::size_t(m_columnCount + which)];
        if (!v.entry || v.index < 0)
            return QString();
        return FieldStorage::AsString(v.storage, m_select->Value(v.index));
    }

private:
    TStoredLines() = default;

    struct TValue;

    // This works like Quoted(Guarded(text)) on bytes: the apostrophe goes just inside the opening
    // quote, and each inner quote is doubled.
    static void AppendQuoted(QByteArray& line, QByteArrayView text, bool guard)
    {
        line.append('"');
        if (guard && !text.isEmpty()) {
            const char c = text.front();
            if (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r')
                line.append('\'');
        }
        // Copies each run up to and including a quote, then adds a second quote: a"b becomes a""b.
        qsizetype from = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i) == '"') {
                line.append(text.sliced(from, i + 1 - from));
                line.append('"');
                from = i + 1;
            }
        line.append(text.sliced(from));
        line.append('"');
    }

    // Appends the value when it is in one of the forms read here; false
    // when the property's own reading must make its text.
    bool AppendStored(QByteArray& line, const TValue& v) const
    {
        const TStatement& row = *m_select;
        const int type = v.entry->valueType;
        if (type == QMetaType::QString && v.storage == TFieldType::String
            && v.entry->type == TPropertyType::String) {
            // A NULL string is an empty cell; a value stored in a non-text form is left to the
            // property's own reading.
            if (row.IsNull(v.index)) {
                line.append("\"\"");
                return true;
            }
            if (!row.IsText(v.index))
                return false;
            const QByteArrayView text = row.Utf8(v.index);
            for (const char c : text)
                if (uchar(c) >= 0x80)
                    return false; // read as the record would, which mends broken UTF-8
            AppendQuoted(line, text, m_guard);
            return true;
        }
        // A flag stored as an integer is written "True" when non-zero and NULL as "False"; a flag
        // stored in any other form falls back.
        if (type == QMetaType::Bool && v.entry->type == TPropertyType::Boolean) {
            if (row.IsNull(v.index))
                line.append("\"False\"");
            else if (row.IsInteger(v.index))
                line.append(row.Int64(v.index) != 0 ? "\"True\"" : "\"False\"");
            else
                return false;
            return true;
        }
        const bool whole = v.entry->type == TPropertyType::Integer || v.entry->type == TPropertyType::Unsigned;
        // Identifiers kept as text ("42"): written as they are when they are
        // the number's own spelling and fit the column's type.
        if (whole && v.storage == TFieldType::String && row.IsText(v.index)) {
            const QByteArrayView text = row.Utf8(v.index);
            // The digit limit is 18 for LongLong and 9 for Int or UInt, and 0 for any other type,
            // so nothing passes then. An Int held as "1234567890" therefore falls back, and UInt
            // refuses a minus sign.
            const int most = type == QMetaType::LongLong ? 18 : type == QMetaType::Int || type == QMetaType::UInt ? 9 : 0;
            if (!IsNumberSpelling(text, most, type != QMetaType::UInt))
                return false;
            line.append('"');
            line.append(text);
            line.append('"');
            return true;
        }
        // Whole numbers stored as integers are converted to the property's type before writing,
        // with StoredUnsigned for UInt; NULL is written as 0, and other value types fall back.
        if (whole && v.storage == TFieldType::Integer && (row.IsNull(v.index) || row.IsInteger(v.index))) {
            const qint64 stored = row.IsNull(v.index) ? 0 : row.Int64(v.index);
            qint64 value = 0;
            if (type == QMetaType::LongLong)
                value = stored;
            else if (type == QMetaType::Int)
                value = int(stored);
            else if (type == QMetaType::UInt)
                value = StoredUnsigned(stored);
            else
                return false;
            line.append('"');
            line.append(QByteArray::number(value));
            line.append('"');
            return true;
        }
        return false;
    }

    QString Text(const TValue& v) const
    {
        try {
            return TExportTemplate::FieldText(v.entry->fromStored(v.storage, m_select->Value(v.index)), v.entry->type);
        } catch (const EQuorvisError&) {
            // A value that cannot be read is written empty.
            return QString();
        }
    }

    struct TValue
    {
        int index; // in the statement; -1 when the table lacks the column
        TFieldType storage;
        const TRecordDeclaration::Entry* entry;
    };
    bool m_guard = false;
    int m_columnCount = 0;
    std::vector<TValue> m_values;
    std::unique_ptr<TStatement> m_select;
};

QString QuotedNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(Quoted(name));
    return quoted.join(u',');
}

} // namespace

const TExportTemplate::Columns& TExportTemplate::Cols()
{
    // One Columns instance, built on first use and returned by reference to every caller.
    static const Columns columns;
    return columns;
}

QStringList TExportTemplate::ColumnsOf(int kind)
{
    // Kind 0 stands for order-product lines, which have their own declaration.
    if (kind == 0)
        return Names(TOrderProduct::Declaration().ExportFields());
    return Names(DeclarationOf(kind).ExportFields());
}

QString TExportTemplate::FieldText(const QVariant& value, TPropertyType type)
{
    // An invalid or null value gives empty text whatever the type.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (type) {
    case TPropertyType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TPropertyType::Currency: {
        const TMoney money = value.typeId() == qMetaTypeId<TMoney>() ? value.value<TMoney>()
                                                                      : TMoney::FromDouble(value.toDouble());
        // Trailing zeros are trimmed only when there is a point: "12.5000" becomes "12.5",
        // "3.0000" becomes "3", and "100" stays "100".
        QString text = money.Format(4);
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
        return text;
    }
    case TPropertyType::Float: {
        // 'f' form always has a point, so trimming is safe: 2.0 gives "2", and -0.0000001 gives
        // "-0.000000", trimmed to "-0", which is written as "0".
        QString text = QString::number(value.toDouble(), 'f', 6);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text == u"-0" ? QStringLiteral("0") : text;
    }
    case TPropertyType::DateTime: {
        const QDateTime d = value.toDateTime();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    }
    case TPropertyType::Integer:
    case TPropertyType::Unsigned:
        // Both whole-number types are written through qint64.
        return QString::number(value.toLongLong());
    case TPropertyType::String:
        return value.toString();
    // Collections have no text of their own and give an empty cell.
    case TPropertyType::Collection:
        break;
    }
    return QString();
}

TExportResult TExportTemplate::Execute(TProgress& progress)
{
    // A product feed is made entirely by TProductFeed and uses none of the CSV logic below.
    if (DriverID() == int(TExportDriver::ProductFeed))
        return TProductFeed::Make(DataSet()->Database(), progress);
    const int kind = ExportType();
    const bool myob = DriverID() == int(TExportDriver::Myob);
    const TRecordDeclaration& declaration = DeclarationOf(kind);
    const QStringList columns = ColumnsOf(kind);
    // maker builds each record's line, and lineMaker builds order-product lines for orders;
    // guarding is off for MYOB files, whose values are written without the apostrophe.
    const TLineMaker maker{declaration.Properties(), columns, !myob};
    const TLineMaker lineMaker{TOrderProduct::Declaration().Properties(), ColumnsOf(0), !myob};

    TExportResult result;
    result.file = std::make_shared<TExportFile>(myob ? TExportFile::Layout::Myob : TExportFile::Layout::Csv, m_codePage);
    TExportFile& file = *result.file;
    QString heading = QuotedNames(columns);
    // MYOB product files gain IncomeAcct and TaxCode columns, filled on each line from
    // m_incomeAccount and m_taxCode.
    if (myob && kind == int(TExportKind::Products))
        heading += u',' + QuotedNames({QStringLiteral("IncomeAcct"), QStringLiteral("TaxCode")});
    // A MYOB order file has one line per order product, with the order's columns followed by the
    // product's.
    if (myob && kind == int(TExportKind::Orders))
        heading += u',' + QuotedNames(lineMaker.columns);
    file.Append(heading);
    // Plain CSV orders put their product lines in a second file with its own heading.
    if (!myob && kind == int(TExportKind::Orders)) {
        result.orderFile = std::make_shared<TExportFile>(TExportFile::Layout::Csv, m_codePage);
        result.orderFile->Append(QuotedNames(lineMaker.columns));
    }
    const QString accountAndCode = u',' + QuotedNames({m_incomeAccount, m_taxCode});
    // A record's line; a MYOB file follows each with an empty line.
    const auto add = [&](const QString& line, const QString& label) {
        // records counts each record once; the MYOB blank lines are not counted.
        ++result.records;
        if (!myob) {
            file.Append(line, label);
            return;
        }
        file.Append(kind == int(TExportKind::Products) ? line + accountAndCode : line, label);
        file.Append(QString());
    };

    const QByteArray accountAndCodeUtf8 = accountAndCode.toUtf8();
    // The same as add, for the UTF-8 lines of TStoredLines.
    const auto addUtf8 = [&](QByteArray line, const QString& label) {
        ++result.records;
        if (myob && kind == int(TExportKind::Products))
            line.append(accountAndCodeUtf8);
        file.AppendUtf8(line, label);
        if (myob)
            file.Append(QString());
    };

    // The store's own tables, in the order rows were stored, with no filter
    // a window may have set on the shared collections.
    const std::shared_ptr<TDatabase>& db = DataSet()->DatabasePtr();
    // The row count and every row below are read inside this one read transaction, held until
    // Execute returns.
    TReadTransaction read(*db);
    struct TFinish
    {
        TProgress& progress;
        // Finish runs however the loop ends, including a cancellation or a failure raised mid-way.
        ~TFinish() { progress.Finish(); }
    };
    const bool products = kind == int(TExportKind::Products);
    const QString nameProperty = kind == int(TExportKind::Orders) ? QStringLiteral("ID") : QStringLiteral("Name");

    std::unique_ptr<TStoredLines> stored;
    // The direct path is not tried for orders, which need each order's products, nor when
    // m_throughRecords is set; For may still return null.
    if (!m_throughRecords && kind != int(TExportKind::Orders))
        stored = TStoredLines::For(*db, declaration, columns, !myob,
                                   products ? QStringList{nameProperty, QStringLiteral("CategoryID")} : QStringList{nameProperty});
    if (stored) {
        // The count only sizes the progress bar.
        const int count = int(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdentifier(declaration.Table())).toLongLong());
        progress.Start(LangStr(1285), count, true);
        TFinish finish{progress};
        for (int i = 0; stored->Next(); ++i) {
            if (progress.Cancelled())
                throw EQuorvisError(LangStr(1284));
            // Products without a category are skipped, but progress still advances for them.
            if (!products || !stored->AlsoStoredText(1).trimmed().isEmpty())
                addUtf8(stored->Line(), stored->Also(0).toString());
            progress.SetPosition(i + 1);
        }
        return result;
    }

    // The record path reads every stored row through a fresh table and collection of the kind.
    auto table = std::make_shared<TTable>(db, declaration.Table());
    TRef<TCollection> collection;
    switch (TExportKind(kind)) {
    case TExportKind::Products:
        collection = TRef<TCollection>(new TProducts(table));
        break;
    case TExportKind::Customers:
        collection = TRef<TCollection>(new TCustomers(table));
        break;
    case TExportKind::Orders:
        // When orders are to be marked, only orders not yet marked are read, and a NULL Exported
        // counts as not marked.
        if (m_markExported)
            table->SetFilter(QStringLiteral("IFNULL(Exported, 0) = 0"));
        collection = TRef<TCollection>(new TOrders(table));
        break;
    case TExportKind::Categories:
        collection = TRef<TCollection>(new TCategories(table));
        break;
    }
    const int count = collection->Count();
    progress.Start(LangStr(1285), count, true);
    TFinish finish{progress};

    for (int i = 0; i < count; ++i) {
        if (progress.Cancelled())
            throw EQuorvisError(LangStr(1284));
        TRef<TItem> held;
        switch (TExportKind(kind)) {
        case TExportKind::Products: {
            TRef<TProduct> p = static_cast<TProducts*>(collection.get())->Items(i);
            // The same rule as the direct path: a product with a blank CategoryID writes nothing.
            if (p->Field(QStringLiteral("CategoryID")).AsString().trimmed().isEmpty())
                continue;
            held = p;
            break;
        }
        case TExportKind::Customers:
            held = static_cast<TCustomers*>(collection.get())->Items(i);
            break;
        case TExportKind::Orders:
            held = static_cast<TOrders*>(collection.get())->Items(i);
            break;
        case TExportKind::Categories:
            held = static_cast<TCategories*>(collection.get())->Items(i);
            break;
        }
        TItem* item = held.get();
        const QString line = maker.Line(*item);
        const QString label = item->GetProperty(nameProperty).toString();
        if (kind != int(TExportKind::Orders)) {
            add(line, label);
        } else {
            // An order counts as one record however many products it has.
            ++result.records;
            auto* order = static_cast<TOrder*>(item);
            TRef<TOrderProducts> products = order->Products();
            // A MYOB file holds an order only through its products.
            if (!myob || products->Count() > 0)
                result.orderNumbers.append(order->ID());
            // MYOB writes each product line after the order's columns, followed by a blank line;
            // plain CSV sends the product values to the order-lines file and then writes the
            // order's own line once.
            for (int j = 0; j < products->Count(); ++j) {
                const QString values = lineMaker.Line(*products->Items(j));
                if (myob) {
                    file.Append(line + u',' + values, label);
                    file.Append(QString());
                } else {
                    result.orderFile->Append(values);
                }
            }
            if (!myob)
                file.Append(line, label);
        }
        progress.SetPosition(i + 1);
    }
    return result;
}

void TExportTemplate::WriteFiles(const TExportResult& result, const QString& fileName, const QString& orderLinesFileName)
{
    // A character the MYOB layout cannot hold writes nothing at all.
    if (result.file)
        result.file->CheckWritable();
    if (result.orderFile)
        result.orderFile->CheckWritable();
    // The order-lines file is written only when a name for it is given.
    if (result.file)
        result.file->WriteTo(fileName);
    if (result.orderFile && !orderLinesFileName.isEmpty())
        result.orderFile->WriteTo(orderLinesFileName);

    TDatabase& db = DataSet()->Database();
    // Marking and saving run after both files are written, inside one transaction committed last.
    TTransaction transaction(db);
    if (m_markExported) {
        TStatement mark(db, QStringLiteral("UPDATE CustomerOrders SET Exported = 1 WHERE OrderNumber = ?1"));
        // orderNumbers leaves out MYOB orders without products, so they stay unmarked and are read
        // again by the next export.
        for (qint64 number : result.orderNumbers)
            mark.Execute({number});
    }
    const QFileInfo info(fileName);
    BeginEdit();
    // The folder and file name just written become the template's destination for the next run.
    Write(Cols().DestinationPath, TPaths::WithTrailingSlash(info.absolutePath()));
    Write(Cols().TableName, info.fileName());
    Save();
    transaction.Commit();
}
