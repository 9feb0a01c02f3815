/*
 * Presents a TProducts collection as a fixed seven-column table, reading cells straight from its
 * dataset by field index. Resets, row inserts and row removals of the source are relayed as the
 * same begin and end calls, so rows here are the source's rows. A reset also drops the cached
 * field indexes, so they are looked up again on next use. Cell formats values for data and export,
 * and mimeData packs the selected rows' product ids for dragging.
 */
#include "TProductGrid.h"

#include "TCategoryTree.h"
#include "TMoney.h"
#include "TPriceText.h"

#include <QLocale>
#include <QMimeData>

namespace {

// Field indexes this array by Column, so the entries must stay in enum order and number
// ColumnCount.
const char* const ColumnFields[] = {"ProductCode", "ProductName", "Cost", "CostExTax", "PerUnitWeight", "Enabled", "DetPage"};

QLocale Numbers()
{
    QLocale locale;
    // Without a group separator, a weight of 1234.5 shows as "1234.5".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

TProductGrid::TProductGrid(TRef<TProducts> products, QObject* parent)
    : QAbstractTableModel(parent), m_products(std::move(products))
{
    TProducts* source = m_products.get();
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        m_fields.clear();
        endResetModel();
    });
    // The source's parent index is ignored, which treats the source as a flat list.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
        beginInsertRows(QModelIndex(), first, last);
    });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        beginRemoveRows(QModelIndex(), first, last);
    });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // A changed source range is widened to every grid column of its rows.
        emit dataChanged(index(from.row(), 0), index(to.row(), ColumnCount - 1));
    });
}

void TProductGrid::SetTaxNames(QHash<qint64, QString> names)
{
    m_taxNames = std::move(names);
    // With no rows there is no range to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0, Tax), index(rowCount() - 1, Tax));
}

void TProductGrid::SetCaptions(const QStringList& captions)
{
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int TProductGrid::Field(Column column) const
{
    TDataSet* set = m_products->DataSet();
    if (!set)
        return -1;
    // Filled lazily on first use, and only once a dataset exists; a field the dataset lacks gives
    // a negative index, which Raw turns into an empty value.
    if (m_fields.empty())
        for (const char* name : ColumnFields)
            m_fields.push_back(set->FieldIndex(QLatin1StringView(name)));
    return m_fields[size_t(column)];
}

QVariant TProductGrid::Raw(int row, Column column) const
{
    const int field = Field(column);
    if (field < 0)
        return QVariant();
    TDataSet* set = m_products->DataSet();
    return FieldStorage::FromStorage(set->FieldDef(field).type, set->RawValueAt(row, field));
}

qint64 TProductGrid::ProductID(int row) const
{
    TDataSet* set = m_products->DataSet();
    if (!set || row < 0 || row >= rowCount())
        return 0;
    const int field = set->FieldIndex(QStringLiteral("ProductID"));
    // The id is read as trimmed text, so " 42 " gives 42 and text that is not a number gives 0.
    return field < 0 ? 0 : set->RawValueAt(row, field).toString().trimmed().toLongLong();
}

int TProductGrid::RowOf(qint64 productId) const
{
    // Searches row by row, looking up the ProductID field anew for each row.
    for (int row = 0; row < rowCount(); ++row)
        if (ProductID(row) == productId)
            return row;
    return -1;
}

QVariant TProductGrid::Cell(int row, int column) const
{
    const QVariant value = Raw(row, Column(column));
    switch (column) {
    case Price:
        // Formats through TPriceText with the locale's separator, so 12.5 shows as "12.50" where
        // it is a point.
        return value.isNull() ? QVariant() : QVariant(TPriceText().Format(value.value<TMoney>()));
    case Tax:
        // Shows the tax name for a known TaxID; otherwise the raw value as text, or empty for
        // NULL.
        return m_taxNames.value(value.toLongLong(), value.isNull() ? QString() : value.toString());
    case Weight:
        return value.isNull() ? QVariant() : QVariant(Numbers().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest));
    case Enabled:
    case DetailPage:
        return value.toBool();
    default:
        return value.toString();
    }
}

int TProductGrid::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_products->rowCount();
}

int TProductGrid::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TProductGrid::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int column = index.column();
    const bool check = column == Enabled || column == DetailPage;
    switch (role) {
    case Qt::DisplayRole:
        // The check columns show no text, only a check state.
        return check ? QVariant() : Cell(index.row(), column);
    case Qt::CheckStateRole:
        return check ? QVariant(Cell(index.row(), column).toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        return column == Price || column == Weight ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TProductGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_captions.size() ? QVariant(m_captions.at(section)) : QVariant();
    // The vertical header numbers rows from 1.
    return section + 1;
}

Qt::ItemFlags TProductGrid::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TProductGrid::mimeTypes() const
{
    return {TCategoryTree::ProductsMimeType};
}

QMimeData* TProductGrid::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (int row : rows)
        ids.append(QString::number(ProductID(row)));
    // Without a valid row there is nothing to drag.
    if (ids.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(TCategoryTree::ProductsMimeType, ids.join(u'\n').toLatin1());
    return mime;
}
