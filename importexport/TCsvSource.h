#pragma once

#include "TCsvReader.h"
#include "TImportSource.h"

#include <QFile>

// A comma-separated text file as an import source: the folder is the
// database and the file the table.
class TCsvSource : public TImportSource
{
public:
    // Raises EQuorvisError when the file cannot be opened or its headings read.
    TCsvSource(const QString& fileName, int codePage);

    // The file of a table inside the folder. Older templates wrote
    // "stock.csv" as "stock#csv"; a name that would lead outside the folder
    // finds nothing (empty).
    static QString FileOfTable(const QString& folder, const QString& table);

    const QStringList& Columns() const override { return m_reader->Headings(); }
    qint64 Count() override;
    bool Next(QStringList& cells, qint64& row) override;
    QStringList TakeWarnings() override { return m_reader->TakeWarnings(); }

private:
    QFile m_file;
    int m_codePage;
    std::unique_ptr<TCsvReader> m_reader;
};
