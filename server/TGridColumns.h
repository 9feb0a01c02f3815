#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

// Chosen columns of a collection (TCollection, one column per field) as a
// grid shows them: in the order given, with captions, numbers written with
// the regional decimal separator (money with two decimals at least), and
// editing where the window supplies a writer. Rows follow the collection,
// filter and all.
class TGridColumns : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Writes an edited cell; false refuses the value (the cell keeps its old one).
    using Writer = std::function<bool(int row, const QVariant& value)>;

    struct Column
    {
        QString field;   // the field's name in the source
        QString caption;
        Writer writer;   // none: read-only
    };

    explicit TGridColumns(QAbstractItemModel* source, QObject* parent = nullptr);

    void SetColumns(std::vector<Column> columns);
    void SetCaption(int column, const QString& caption);
    // The source column of a field; -1 when the source has none.
    int SourceColumn(const QString& field) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QPointer<QAbstractItemModel> m_source;
    std::vector<Column> m_columns;
};
