#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A table of an earlier release as read from its file: the column names and
// each record's cells as text, in the order stored. The import parses the
// numbers by its own rule.
struct TEarlierTable
{
    QStringList columns;
    QList<QStringList> rows;

    // The index of the named column (letter case ignored), or -1.
    int Column(const QString& name) const
    {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    // The cell of the record in the named column; empty when there is none.
    QString Cell(int row, const QString& column) const
    {
        const int index = Column(column);
        return index < 0 || row < 0 || row >= rows.size() ? QString() : rows[row].value(index);
    }
    bool IsEmpty() const { return rows.isEmpty(); }
};
