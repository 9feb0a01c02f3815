/*
 * Presents a chosen, captioned set of a source model's columns as a flat table. Each column names
 * a source field, which is found by matching the source's horizontal headers without regard to
 * case, and read values are formatted for display. The constructor forwards the source's reset,
 * row and layout signals for top-level rows so that views stay in step, while SetColumns resets
 * the model itself. Edits go through each column's writer, not through the source.
 */
#include "TGridColumns.h"

#include "TMoney.h"
#include "TTypedNumbers.h"

TGridColumns::TGridColumns(QAbstractItemModel* source, QObject* parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    // With no source, the model shows no rows and forwards no signals.
    if (!source)
        return;
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    // Only top-level changes are forwarded, because this model is a flat table; child rows of a
    // tree source are ignored.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    beginInsertRows(QModelIndex(), first, last);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        if (!parent.isValid())
            endInsertRows();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    beginRemoveRows(QModelIndex(), first, last);
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) {
        if (!parent.isValid())
            endRemoveRows();
    });
    // A change anywhere in the source marks every column of the affected rows, since the source
    // columns behind them are looked up by name; source rows 3 to 5 become cells (3, 0) to (5,
    // n-1).
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (!m_columns.empty())
            emit dataChanged(index(from.row(), 0), index(to.row(), int(m_columns.size()) - 1));
    });
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { emit layoutAboutToBeChanged(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
}

void TGridColumns::SetColumns(std::vector<Column> columns)
{
    // The reset brackets the swap so that views drop their cached column count and captions.
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void TGridColumns::SetCaption(int column, const QString& caption)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    m_columns[size_t(column)].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TGridColumns::SourceColumn(const QString& field) const
{
    if (!m_source)
        return -1;
    // The search runs on every call, so a field the source lacks reads as empty, and a renamed
    // header is picked up at once.
    for (int c = 0; c < m_source->columnCount(); ++c)
        if (m_source->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TGridColumns::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int TGridColumns::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TGridColumns::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_source || index.column() >= int(m_columns.size()))
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return QVariant();
    const int column = SourceColumn(m_columns[size_t(index.column())].field);
    if (column < 0)
        return QVariant();
    // The EditRole value is read to get the raw typed value rather than the source's display text.
    const QVariant value = m_source->data(m_source->index(index.row(), column), Qt::EditRole);
    const bool isMoney = value.typeId() == qMetaTypeId<TMoney>();
    // Money, double and integer values are right-aligned; anything else keeps the default
    // alignment.
    const bool isNumber = isMoney || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong
                          || value.typeId() == QMetaType::Int;
    if (role == Qt::TextAlignmentRole)
        return isNumber ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    const TTypedNumbers numbers;
    // Money and doubles are turned into text here; integers and other values pass through as they
    // are.
    if (isMoney)
        return numbers.Money(value.value<TMoney>());
    if (value.typeId() == QMetaType::Double)
        return numbers.Shortest(value.toDouble());
    return value;
}

QVariant TGridColumns::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < int(m_columns.size()) ? QVariant(m_columns[size_t(section)].caption) : QVariant();
    // Vertical headers number the rows from 1.
    return section + 1;
}

Qt::ItemFlags TGridColumns::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A column is editable only when it has a writer.
    if (index.isValid() && index.column() < int(m_columns.size()) && m_columns[size_t(index.column())].writer)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TGridColumns::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= int(m_columns.size()))
        return false;
    const Writer& writer = m_columns[size_t(index.column())].writer;
    // A writer that returns false leaves the cell unchanged and emits nothing.
    if (!writer || !writer(index.row(), value))
        return false;
    emit dataChanged(index, index);
    return true;
}
