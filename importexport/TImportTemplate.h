#pragma once

#include "TColumnMappings.h"
#include "TRecordDeclaration.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <optional>

class TProgress;

// Where an import reads from (iDriverID) and what it fills (iImportType).
enum class TImportDriver { Csv = 1, Access = 2, Paradox = 3, Custom = 4 };
enum class TImportKind { Customers = 1, Categories = 2, Products = 3, Accounts = 4 };

// A source record the import left out, or imported with a warning.
struct TImportListed
{
    qint64 row = 0; // the line of a text file, the record number of a table
    QString reason;
    bool skipped = true; // false: imported, with a value it could not read
};

struct TImportSummary
{
    int added = 0;
    int updated = 0;
    int skipped = 0;
    QList<TImportListed> listed;
};

// Raised when the merchant cancels a run (or declines the question before
// it); the store is then as it was.
class EImportCancelled : public EQuorvisError
{
public:
    using EQuorvisError::EQuorvisError;
};

// One import: its source, its kind and its column mappings. A row of "ImportTemplate".
class TImportTemplate : public TRecord<TImportTemplate>
{
public:
    using TRecord::TRecord;

    // The connection strings stored for the standard drivers; "#path" stands
    // for the source path.
    static QString StandardConnectionString(TImportDriver driver);
    // The destination names of a kind in their order, required ones marked 1.
    // Products also take "CategoryPath": a path of category names ("Garden >
    // Tools"; of several paths separated by commas, the first) that puts the
    // product into that category, made where it is missing.
    static TFieldList DestinationFields(int kind);
    static constexpr const char* CategoryPath = "CategoryPath";

    qint64 ID() const { return Read(Cols().ID); }
    QString Name() const { return Read(Cols().Name); }
    void SetName(const QString& value) { Write(Cols().Name, value); }
    QString Description() const { return Read(Cols().Description); }
    void SetDescription(const QString& value) { Write(Cols().Description, value); }
    QString ConnectionString() const { return Read(Cols().ConnectionString); }
    void SetConnectionString(const QString& value) { Write(Cols().ConnectionString, value); }
    QString SourcePath() const { return Read(Cols().SourcePath); }
    void SetSourcePath(const QString& value) { Write(Cols().SourcePath, value); }
    QString Table() const { return Read(Cols().Table); }
    void SetTable(const QString& value) { Write(Cols().Table, value); }
    int DriverID() const { return Read(Cols().DriverID); }
    void SetDriverID(int value) { Write(Cols().DriverID, value); }
    int ImportType() const { return Read(Cols().ImportType); }
    void SetImportType(int value) { Write(Cols().ImportType, value); }

    // The template's mappings, opened on first use and kept.
    TColumnMappings& Mappings();
    // Saves the template and replaces its mappings ({source, destination}
    // pairs, sources joined by "****") in one transaction: a failure leaves
    // the template and its maps as they were. Call in edit or insert state.
    void SaveWithMappings(const QList<QPair<QString, QString>>& mappings);

    // The category of imported products whose source maps none.
    qint64 DefaultCategoryID() const { return m_defaultCategoryId; }
    void SetDefaultCategoryID(qint64 id) { m_defaultCategoryId = id; }
    // A folder holding the pictures a source names (by file name, path or web
    // address): each one found there is copied into the website's pictures.
    void SetPictureFolder(const QString& folder) { m_pictureFolder = folder; }
    // The code page of text files that carry no byte-order mark and are not UTF-8.
    void SetCodePage(int codePage) { m_codePage = codePage; }
    // The source's column names of the current (or last) run.
    const QStringList& SourceColumns() const { return m_sourceColumns; }

    // Given the number of source records and of records already in the
    // store before anything is imported; false ends the run (EImportCancelled).
    std::function<bool(qint64 sourceRecords, qint64 existingRecords)> OnStart;
    // Asked for the password of a custom source that refuses a connection
    // without one; nothing (or no callback) means no password.
    std::function<std::optional<QString>()> OnPassword;

    // Runs the import in one transaction: a run that stops (an unknown kind,
    // a category ID that is no number, an unreadable source, Cancel) raises
    // and leaves the store as it was. A record the store or a record rule
    // refuses is left out and listed with its row and reason.
    TImportSummary Execute(TProgress& progress);

    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TImportTemplate", "ImportTemplate") {}
        TColumn<qint64> ID{this, "ID", "iImportTemplateID", P::Integer, Unpublished};
        TColumn<QString> Name{this, "Name", "vchName", P::String, Unpublished};
        TColumn<QString> Description{this, "Description", "vchDescription", P::String, Unpublished};
        TColumn<QString> ConnectionString{this, "ConnectionString", "vchConnectionString", P::String, Unpublished};
        TColumn<QString> SourcePath{this, "SourcePath", "vchSourcePath", P::String, Unpublished};
        TColumn<QString> Table{this, "Table", "vchTable", P::String, Unpublished};
        TColumn<int> DriverID{this, "DriverID", "iDriverID", P::Integer, Unpublished};
        TColumn<int> ImportType{this, "ImportType", "iImportType", P::Integer, Unpublished};
    };
    static const Columns& Cols();

private:
    TRef<TColumnMappings> m_mappings;
    qint64 m_defaultCategoryId = 0;
    int m_codePage = 1252;
    QString m_pictureFolder;
    QStringList m_sourceColumns;
};
