/*
 * Tracks per-site uploads over the UploadFile rows. Each public operation stores the site ID
 * first, so records made by MakeItem read and write that site's column. Find puts the data set's
 * cursor on the name's row, trying the current row before Locate. NeedsUpload compares the raw
 * stored text with StoredText of the file's time, while RecordUpload and ForgetUpload write
 * through a record and save it. Column management is passed on to TUploadFile's static helpers.
 */
#include "TUploadFiles.h"

#include "TIdentifiers.h"

TItem* TUploadFiles::MakeItem()
{
    auto* item = new TUploadFile(DataSetPtr());
    // A record made here works on the column of the site set at that moment.
    item->SetSiteID(m_siteID);
    return item;
}

TRef<TUploadFile> TUploadFiles::Add()
{
    return StaticRefCast<TUploadFile>(NewRecordBase(IdentifierKinds::UploadFiles));
}

bool TUploadFiles::Find(const QString& name)
{
    TDataSet* data = DataSet();
    const int nameField = data->FieldIndex(QStringLiteral("vchName"));
    // The walk asks for a file and then records it: the row is often the current one.
    if (!data->IsEmpty() && !data->Eof() && data->RawValue(nameField).toString() == name)
        return true;
    // Moves the cursor to the matching row, or returns false when no row has the name.
    return data->Locate(QStringLiteral("vchName"), name);
}

bool TUploadFiles::NeedsUpload(const QString& name, qint64 siteID, const QDateTime& time)
{
    m_siteID = siteID;
    if (!Find(name))
        return true;
    // The data set has no column for this site, so the file counts as never uploaded.
    const int column = DataSet()->FieldIndex(TUploadFile::DateFieldName(siteID));
    if (column < 0)
        return true;
    const QVariant stored = DataSet()->RawValue(column);
    // Compared as text in the form StoredText writes; a null stored value means the file was never
    // uploaded there.
    return stored.isNull() || stored.toString() != TUploadFile::StoredText(time);
}

void TUploadFiles::RecordUpload(const QString& name, qint64 siteID, const QDateTime& time)
{
    m_siteID = siteID;
    // The row Find found is reused; a new row is added only when the name has none.
    TRef<TUploadFile> file = Find(name) ? CurrentItem() : Add();
    // Set on the record itself, so that SetDateTime writes this site's column whatever site the
    // record was made for.
    file->SetSiteID(siteID);
    file->SetFileName(name);
    file->SetDateTime(time);
    file->Save();
}

void TUploadFiles::ForgetUpload(const QString& name, qint64 siteID)
{
    m_siteID = siteID;
    // Without the site's column there is nothing to clear.
    if (!Find(name) || !HasDateField(siteID))
        return;
    TRef<TUploadFile> file = CurrentItem();
    file->SetSiteID(siteID);
    // Writing null keeps the row and the other sites' times.
    file->SetDateTime(QDateTime());
    file->Save();
}

QStringList TUploadFiles::UploadedNames(qint64 siteID)
{
    QStringList names;
    if (!HasDateField(siteID))
        return names;
    TDataSet* data = DataSet();
    // The column name is built from the site ID and quoted as an identifier. Rows where it is
    // null, whether never uploaded or forgotten, are left out, and the names come back sorted.
    TStatement statement(data->Database(), QStringLiteral("SELECT vchName FROM UploadFile WHERE %1 IS NOT NULL ORDER BY vchName")
                                               .arg(QuoteIdentifier(TUploadFile::DateFieldName(siteID))));
    while (statement.Step())
        names.append(statement.Value(0).toString());
    return names;
}

void TUploadFiles::AddDateField(qint64 siteID)
{
    TUploadFile::AddDateField(*DataSet(), siteID);
}

void TUploadFiles::DeleteDateField(qint64 siteID)
{
    TUploadFile::DeleteDateField(*DataSet(), siteID);
}

bool TUploadFiles::HasDateField(qint64 siteID) const
{
    // Asks the database schema rather than the open data set, so it sees a column added after the
    // data set was opened.
    return DataSet()->Database().HasColumn(QStringLiteral("UploadFile"), TUploadFile::DateFieldName(siteID));
}
