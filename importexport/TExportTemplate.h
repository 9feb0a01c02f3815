#pragma once

#include "TExportFile.h"
#include "TRecordDeclaration.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

class TProgress;

// ProductFeed: the tab-separated product feed of a shopping search engine.
enum class TExportDriver { Csv = 1, Myob = 2, ProductFeed = 3 };
enum class TExportKind { Products = 1, Customers = 2, Orders = 3, Categories = 4 };

// What an export made, before anything is written: the main file and, for
// plain CSV orders, the order-line file, and the orders they hold.
struct TExportResult
{
    std::shared_ptr<TExportFile> file;
    std::shared_ptr<TExportFile> orderFile;
    QList<qint64> orderNumbers;
    int records = 0;
    // The records left out, each with the reason (the product feed's).
    QStringList skipped;

    // The lines of each file, as made.
    QStringList Lines() const { return file ? file->Lines() : QStringList(); }
    QStringList OrderLines() const { return orderFile ? orderFile->Lines() : QStringList(); }
};

// One of the fixed export files. A row of "ExportTemplate".
class TExportTemplate : public TRecord<TExportTemplate>
{
public:
    using TRecord::TRecord;

    // The column headings of a kind, in file order; the order lines' for kind 0.
    static QStringList ColumnsOf(int kind);
    // A value as the files write it, whatever the locale: "." decimals, up to
    // four of them for money, dates as "yyyy-MM-dd hh:mm:ss", flags True/False.
    static QString FieldText(const QVariant& value, TPropertyType type);

    qint64 ID() const { return Read(Cols().ID); }
    QString Name() const { return Read(Cols().Name); }
    QString Description() const { return Read(Cols().Description); }
    int DriverID() const { return Read(Cols().DriverID); }
    int ExportType() const { return Read(Cols().ExportType); }
    QString DestinationPath() const { return Read(Cols().DestinationPath); }
    QString TableName() const { return Read(Cols().TableName); }

    // MYOB product files: the account and tax code written after every product.
    void SetIncomeAccount(const QString& account) { m_incomeAccount = account; }
    void SetTaxCode(const QString& code) { m_taxCode = code; }
    // Orders: write only those not exported yet, and mark them once written.
    bool MarkExported() const { return m_markExported; }
    void SetMarkExported(bool mark) { m_markExported = mark; }
    // The code page the files are written in when all their text fits it.
    void SetCodePage(int codePage) { m_codePage = codePage; }

    // Reads the store (its own unfiltered tables, never a window's) and makes
    // the files' text, kept aside until WriteFiles. Cancel raises 1284.
    TExportResult Execute(TProgress& progress);
    // Writes the files (each whole or not at all): the shop's code page when
    // every character fits, else (plain CSV) UTF-8 with a byte-order mark; a
    // MYOB file is only ever in the code page, and a character that does not
    // fit raises 5878 before anything is written. Then marks the orders they
    // hold when marking, and remembers the folder and name for next time. A
    // failed write raises and marks nothing.
    void WriteFiles(const TExportResult& result, const QString& fileName, const QString& orderLinesFileName = QString());
    // Reads every kind through its records, one property at a time, as
    // orders always are, instead of straight from one statement: the two
    // must make the same bytes, which a test holds them to.
    void SetReadThroughRecords(bool throughRecords) { m_throughRecords = throughRecords; }

    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TExportTemplate", "ExportTemplate") {}
        TColumn<qint64> ID{this, "ID", "iExportTemplateID", P::Integer, Unpublished};
        TColumn<QString> Name{this, "Name", "vchName", P::String, Unpublished};
        TColumn<QString> Description{this, "Description", "vchDescription", P::String, Unpublished};
        TColumn<int> DriverID{this, "DriverID", "iDriverID", P::Integer, Unpublished};
        TColumn<int> ExportType{this, "ExportType", "iExportType", P::Integer, Unpublished};
        TColumn<QString> DestinationPath{this, "DestinationPath", "vchDestinationPath", P::String, Unpublished};
        TColumn<QString> TableName{this, "TableName", "vchTableName", P::String, Unpublished};
    };
    static const Columns& Cols();

private:
    QString m_incomeAccount;
    QString m_taxCode;
    bool m_markExported = false;
    int m_codePage = 1252;
    bool m_throughRecords = false;
};
