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

QString Quoted(QString text)
{
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A spreadsheet opening the file would take text beginning with one of these
// for a formula and run it.
QString Guarded(const QString& text)
{
    if (!text.isEmpty()) {
        const QChar c = text.at(0);
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r')
            return u'\'' + text;
    }
    return text;
}

struct TLineMaker
{
    const TPropertyTable& properties;
    QStringList columns;
    bool guard;

    // The line's values, each quoted.
    QStringList Values(const TItem& item) const
    {
        QStringList values;
        for (const QString& column : columns) {
            const TPropertyInfo* p = properties.Find(column);
            QString text;
            if (p && p->CanRead()) {
                try {
                    text = TExportTemplate::FieldText(p->read(item), p->type);
                } catch (const EQuorvisError&) {
                    // A value that cannot be read is written empty.
                }
                if (guard && p->type == TPropertyType::String)
                    text = Guarded(text);
            }
            values.append(Quoted(text));
        }
        return values;
    }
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
    static const Columns columns;
    return columns;
}

QStringList TExportTemplate::ColumnsOf(int kind)
{
    if (kind == 0)
        return Names(TOrderProduct::Declaration().ExportFields());
    return Names(DeclarationOf(kind).ExportFields());
}

QString TExportTemplate::FieldText(const QVariant& value, TPropertyType type)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (type) {
    case TPropertyType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TPropertyType::Currency: {
        const TMoney money = value.typeId() == qMetaTypeId<TMoney>() ? value.value<TMoney>()
                                                                      : TMoney::FromDouble(value.toDouble());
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
        return QString::number(value.toLongLong());
    case TPropertyType::String:
        return value.toString();
    case TPropertyType::Collection:
        break;
    }
    return QString();
}

TExportResult TExportTemplate::Execute(TProgress& progress)
{
    if (DriverID() == int(TExportDriver::ProductFeed))
        return TProductFeed::Make(DataSet()->Database(), progress);
    const int kind = ExportType();
    const bool myob = DriverID() == int(TExportDriver::Myob);
    const TRecordDeclaration& declaration = DeclarationOf(kind);
    const QStringList columns = ColumnsOf(kind);
    const TLineMaker maker{declaration.Properties(), columns, !myob};
    const TLineMaker lineMaker{TOrderProduct::Declaration().Properties(), ColumnsOf(0), !myob};

    TExportResult result;
    QString heading = QuotedNames(columns);
    if (myob && kind == int(TExportKind::Products))
        heading += u',' + QuotedNames({QStringLiteral("IncomeAcct"), QStringLiteral("TaxCode")});
    if (myob && kind == int(TExportKind::Orders))
        heading += u',' + QuotedNames(lineMaker.columns);
    result.lines.append(heading);
    result.labels.append(QString());
    if (!myob && kind == int(TExportKind::Orders))
        result.orderLines.append(QuotedNames(lineMaker.columns));

    // A table of its own, in the order rows were stored, with no filter a
    // window may have set on the shared collections.
    const std::shared_ptr<TDatabase>& db = DataSet()->DatabasePtr();
    TReadTransaction read(*db);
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
    struct TFinish
    {
        TProgress& progress;
        ~TFinish() { progress.Finish(); }
    } finish{progress};

    for (int i = 0; i < count; ++i) {
        if (progress.Cancelled())
            throw EQuorvisError(LangStr(1284));
        TItem* item = nullptr;
        TRef<TItem> held;
        switch (TExportKind(kind)) {
        case TExportKind::Products: {
            TRef<TProduct> p = static_cast<TProducts*>(collection.get())->Items(i);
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
        item = held.get();
        const QString line = maker.Values(*item).join(u',');
        const QString label = kind == int(TExportKind::Orders) ? item->GetProperty(QStringLiteral("ID")).toString()
                                                                : item->GetProperty(QStringLiteral("Name")).toString();
        ++result.records;
        if (kind == int(TExportKind::Orders)) {
            auto* order = static_cast<TOrder*>(item);
            TRef<TOrderProducts> products = order->Products();
            // A MYOB file holds an order only through its products.
            if (!myob || products->Count() > 0)
                result.orderNumbers.append(order->ID());
            for (int j = 0; j < products->Count(); ++j) {
                const QString values = lineMaker.Values(*products->Items(j)).join(u',');
                if (myob) {
                    result.lines.append(line + u',' + values);
                    result.labels.append(label);
                    result.lines.append(QString());
                    result.labels.append(QString());
                } else {
                    result.orderLines.append(values);
                }
            }
            if (!myob) {
                result.lines.append(line);
                result.labels.append(label);
            }
        } else if (myob) {
            QString full = line;
            if (kind == int(TExportKind::Products))
                full += u',' + QuotedNames({m_incomeAccount, m_taxCode});
            result.lines.append(full);
            result.labels.append(label);
            result.lines.append(QString());
            result.labels.append(QString());
        } else {
            result.lines.append(line);
            result.labels.append(label);
        }
        progress.SetPosition(i + 1);
    }
    return result;
}

QByteArray TExportTemplate::Encode(const QStringList& lines, const QStringList& labels) const
{
    if (DriverID() == int(TExportDriver::ProductFeed))
        return lines.isEmpty() ? QByteArray() : (lines.join(u'\n') + u'\n').toUtf8(); // the feed's own encoding
    const QString text = lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const TCodePage::TEncoded encoded = TCodePage::Encode(text, m_codePage);
    if (encoded.Ok())
        return encoded.bytes;
    if (DriverID() != int(TExportDriver::Myob))
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QString label;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(encoded.unencodable)) {
            label = labels.value(i);
            break;
        }
    throw EQuorvisError(LangStr(5878).arg(label, encoded.unencodable));
}

void TExportTemplate::WriteFiles(const TExportResult& result, const QString& fileName, const QString& orderLinesFileName)
{
    // Every file is made before the first is written, so that a character the
    // MYOB layout cannot hold writes nothing at all.
    const QByteArray main = Encode(result.lines, result.labels);
    const bool twoFiles = !result.orderLines.isEmpty();
    const QByteArray second = twoFiles ? Encode(result.orderLines) : QByteArray();
    QString error;
    if (!TFileWriter::WriteAtomically(fileName, main, &error))
        throw EQuorvisError(error);
    if (twoFiles && !orderLinesFileName.isEmpty() && !TFileWriter::WriteAtomically(orderLinesFileName, second, &error))
        throw EQuorvisError(error);

    TDatabase& db = DataSet()->Database();
    TTransaction transaction(db);
    if (m_markExported) {
        TStatement mark(db, QStringLiteral("UPDATE CustomerOrders SET Exported = 1 WHERE OrderNumber = ?1"));
        for (qint64 number : result.orderNumbers)
            mark.Execute({number});
    }
    const QFileInfo info(fileName);
    BeginEdit();
    Write(Cols().DestinationPath, TPaths::WithTrailingSlash(info.absolutePath()));
    Write(Cols().TableName, info.fileName());
    Save();
    transaction.Commit();
}
