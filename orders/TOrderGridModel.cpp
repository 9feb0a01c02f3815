/*
 * Shows the order collection as a grid. Each cell's raw value is read from the TOrders model by
 * field name, and the date, status and total are reformatted through TOrderFigures, while every
 * other column and role falls through to TGridColumns. The status column carries a writer that
 * turns text or "0"/"1" into a status and saves the order at once. Dragged rows carry their order
 * numbers as space-separated decimal text, and NumbersIn reads that text back, so a drop target
 * gets order numbers rather than row indexes.
 */
#include "TOrderGridModel.h"

#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOrders.h"

#include <QBrush>
#include <QDataStream>
#include <QMimeData>

TOrderGridModel::TOrderGridModel(TOrders* orders, const TOrderFigures& figures, QObject* parent)
    : TGridColumns(orders, parent), m_orders(orders), m_figures(figures)
{
    // Edits to the status column reach SetStatus through this writer; the other columns pass
    // nullptr.
    const Writer status = [this](int row, const QVariant& value) { return SetStatus(row, value); };
    SetColumns({{QStringLiteral("OrderNumber"), QString(), nullptr},
                {QStringLiteral("DateAndTime"), QString(), nullptr},
                {QStringLiteral("OrderStatus"), QString(), status},
                {QStringLiteral("CustomerName"), QString(), nullptr},
                {QStringLiteral("CustomerEmail"), QString(), nullptr},
                {QStringLiteral("PhoneNumber"), QString(), nullptr},
                {QStringLiteral("Total"), QString(), nullptr}});
    Relabel();
}

void TOrderGridModel::Relabel()
{
    // Captions are consecutive language strings: NumberColumn (0) takes 5850 and TotalColumn (6)
    // takes 5856.
    for (int column = NumberColumn; column <= TotalColumn; ++column)
        SetCaption(column, LangStr(5850 + column));
}

QVariant TOrderGridModel::Raw(int row, const QString& field) const
{
    // The source column is found by field name, so the grid's own column order does not matter.
    // EditRole gives the stored value rather than display text.
    const int column = SourceColumn(field);
    if (!m_orders || column < 0)
        return QVariant();
    return m_orders->data(m_orders->index(row, column), Qt::EditRole);
}

quint32 TOrderGridModel::OrderNumber(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    bool ok = false;
    // Input such as " 1024 " gives 1024. Input of "0", "-5", "abc" or 4294967296 gives 0, which
    // callers treat as no number.
    const qint64 number = Raw(row, QStringLiteral("OrderNumber")).toString().trimmed().toLongLong(&ok);
    return ok && number > 0 && number <= 0xffffffffLL ? quint32(number) : 0;
}

int TOrderGridModel::RowOf(quint32 number) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (OrderNumber(row) == number)
            return row;
    return -1;
}

bool TOrderGridModel::SetStatus(int row, const QVariant& value)
{
    qint64 status = -1;
    const QString text = value.toString().trimmed();
    // The text is compared with the language strings first, so the status text that data() returns
    // for EditRole is accepted back unchanged. Any other text, such as "2", leaves status at -1
    // and the call returns false.
    if (text == LangStr(1330))
        status = OrderStatus::Incomplete;
    else if (text == LangStr(1331))
        status = OrderStatus::Completed;
    else if (text == QLatin1StringView("0") || text == QLatin1StringView("1"))
        status = text.toInt();
    if (status < 0 || !m_orders || row < 0 || row >= m_orders->Count())
        return false;
    // The change and the save run inside TMessenger::Run, and Run's result is returned.
    return TMessenger::Run([&] {
        TRef<TOrder> order = m_orders->Items(row);
        order->SetStatus(status);
        order->Save();
    });
}

QList<quint32> TOrderGridModel::NumbersIn(const QMimeData* data)
{
    QList<quint32> numbers;
    if (!data || !data->hasFormat(QLatin1StringView(MimeType)))
        return numbers;
    // Tokens that do not parse, including the empty ones from doubled spaces, are skipped, and so
    // is 0. For example, "12  x 0 7" gives [12, 7].
    for (const QByteArray& n : data->data(QLatin1StringView(MimeType)).split(' ')) {
        bool ok = false;
        const uint number = n.toUInt(&ok);
        if (ok && number > 0)
            numbers.append(number);
    }
    return numbers;
}

QVariant TOrderGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (index.column()) {
    case DateColumn:
        if (role == Qt::DisplayRole)
            return m_figures.DateAndTime(Raw(index.row(), QStringLiteral("DateAndTime")).toDateTime());
        break;
    case StatusColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return TOrderFigures::Status(quint32(qMax<qint64>(0, Raw(index.row(), QStringLiteral("OrderStatus")).toLongLong())));
        break;
    case TotalColumn: {
        const TMoney total = Raw(index.row(), QStringLiteral("Total")).value<TMoney>();
        if (role == Qt::DisplayRole)
            return m_figures.Currency(total);
        // A negative total, compared with a default TMoney, is drawn in red.
        if (role == Qt::ForegroundRole && total < TMoney())
            return QBrush(Qt::red);
        break;
    }
    default:
        break;
    }
    return TGridColumns::data(index, role);
}

Qt::ItemFlags TOrderGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = TGridColumns::flags(index);
    // Only valid indexes can be dragged.
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TOrderGridModel::mimeTypes() const
{
    return {QLatin1StringView(MimeType)};
}

QMimeData* TOrderGridModel::mimeData(const QModelIndexList& indexes) const
{
    // A selection holds one index per cell, so the indexes are collapsed to distinct rows, kept in
    // the order they were first seen.
    QList<int> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && !rows.contains(i.row()))
            rows.append(i.row());
    QByteArrayList numbers;
    for (int row : rows)
        if (const quint32 n = OrderNumber(row))
            numbers.append(QByteArray::number(n));
    // When no selected row has a readable number, no drag data is made.
    if (numbers.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // For example, rows with orders 12 and 7 give "12 7".
    data->setData(QLatin1StringView(MimeType), numbers.join(' '));
    return data;
}
