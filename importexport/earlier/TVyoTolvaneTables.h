#pragma once

#include "TEarlierTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// The tables of the vyoTolvane edition: Paradox tables in the folder "wwwDB"
// beside the website's source, read through TParadoxSource. The edition
// protected them with a table password; pxlib reads encrypted tables without
// it, so the program keeps none. The folder, the tables and their memo files
// are found without regard to letter case.
class TVyoTolvaneTables
{
public:
    struct TTable
    {
        QString name;
        QStringList columns;
    };
    // The tables the import reads, in its order, each with the columns it reads.
    static const QList<TTable>& Tables();
    // The columns read of a table of that list (letter case ignored); empty for
    // any other name.
    static QStringList Columns(const QString& table);

    explicit TVyoTolvaneTables(const QString& sourcePath);
    // The "wwwDB" folder beside the source as it is on disk, or as it would be
    // when there is none.
    const QString& Folder() const { return m_folder; }
    // Opens "Products.DB", the table the edition opened first, and closes it
    // again: throws EEarlierFileError when the folder or the table is missing
    // or the table cannot be read.
    void Open() const;
    // Every record of a listed table in its stored order, with the listed
    // columns in the listed order (other columns are left out). Throws
    // EEarlierFileError, naming the table, when it is missing or damaged, a
    // memo it needs is missing, or a listed column is not in it; nothing of a
    // table is given unless the whole table was read.
    TEarlierTable Read(const QString& table) const;

private:
    QString FileOf(const QString& table) const;
    QString m_folder;
    int m_codePage;
};
