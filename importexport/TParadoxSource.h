#pragma once

#include "TImportSource.h"
#include "TParadoxHeader.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <memory>

class QIODevice;
class TParadoxMemo;
struct px_doc;

// A Paradox table (".db", its memo text in the ".mb" beside it) as an import
// source: the folder is the database and the file the table. The header is
// checked by us before pxlib reads the records; memo text is read by us.
// Cells are text in one fixed form that the import's rules read back:
// numbers with "." and no exponent, dates "yyyy-MM-dd", times "HH:mm:ss",
// logicals "True"/"False", an empty field empty. Binary fields (pictures,
// OLE objects, bytes) are left empty. The row is the record's number.
class TParadoxSource : public TImportSource
{
public:
    // Raises EQuorvisError (5876) when the table, or the memo file it needs,
    // cannot be opened or is damaged.
    TParadoxSource(const QString& fileName, int codePage);
    // A table and its memo file held in memory (`memo` null when there is none).
    TParadoxSource(const QByteArray& table, const QByteArray* memo, int codePage);
    ~TParadoxSource() override;

    // The file of a table inside the folder, found without regard to letter
    // case and with ".db" added when the name has no extension; empty for a
    // name that would lead outside the folder.
    static QString FileOfTable(const QString& folder, const QString& table);

    const QStringList& Columns() const override { return m_columns; }
    qint64 Count() override { return m_header.numRecords; }
    bool Next(QStringList& cells, qint64& row) override;

private:
    void Open(FILE* fp);
    [[noreturn]] void Fail(const QString& reason) const;
    QString Cell(const TParadoxField& field, const QByteArray& record);

    QString m_name;
    int m_codePage;
    QByteArray m_tableBytes;
    QByteArray m_memoBytes;
    std::unique_ptr<QIODevice> m_table;
    std::unique_ptr<QIODevice> m_memoDevice;
    std::unique_ptr<TParadoxMemo> m_memo;
    TParadoxHeader m_header;
    QStringList m_columns;
    // Members, so that a constructor that throws still closes them; the
    // document goes before the file it reads.
    struct TCloseFile
    {
        void operator()(FILE* fp) const;
    };
    struct TCloseDoc
    {
        void operator()(px_doc* doc) const;
    };
    std::unique_ptr<FILE, TCloseFile> m_fp;
    std::unique_ptr<px_doc, TCloseDoc> m_doc;
    QByteArray m_pxError;
    qint64 m_next = 0;
};
