/*
 * Reads and writes one row of the UploadFile table, where each FTP site has its own time column
 * named from the site's ID, and the record reads and writes the column of the site held in
 * m_siteID. Times are written as UTC and read back by parsing the stored text field by field as
 * UTC. The static helpers add or drop a site's column through TStoreSchema, closing the data set
 * before the schema changes and reopening it afterwards so that its fields match the table.
 */
#include "TUploadFile.h"

#include "TDataSet.h"
#include "TStoreSchema.h"

namespace {

// The table that HasColumn, AddColumn and DropColumn work on.
const QString TableName = QStringLiteral("UploadFile");

} // namespace

QString TUploadFile::DateFieldName(qint64 siteID)
{
    return QStringLiteral("DateTime") + QString::number(siteID);
}

QString TUploadFile::StoredText(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    // Milliseconds are written only when there are some: a time with 250 ms ends in ".250" and a
    // whole second has no fraction. These are the two forms FromStoredText accepts.
    return time.toUTC().toString(time.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                         : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime TUploadFile::FromStoredText(const QString& text)
{
    // Read as UTC field by field: read as a local time, an hour that a
    // change to summer time skips would come back as another time.
    const QString t = text.trimmed();
    // The first space splits date from time; text without a space gives a null QDateTime.
    const qsizetype blank = t.indexOf(u' ');
    if (blank < 0)
        return QDateTime();
    const QDate date = QDate::fromString(t.left(blank), QStringLiteral("yyyy-MM-dd"));
    const QString timeText = t.mid(blank + 1);
    // The form with milliseconds is tried first, then the whole-second form.
    QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss.zzz"));
    if (!time.isValid())
        time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QDateTime TUploadFile::DateTime() const
{
    const TField field = Field(DateFieldName(m_siteID));
    // A null field reads as never uploaded; otherwise the raw value's text is parsed instead of
    // the field's typed value.
    return field.IsNull() ? QDateTime() : FromStoredText(DataSet()->RawValue(field.Index()).toString());
}

// An invalid time writes null, which DateTime then reads back as never uploaded.
void TUploadFile::SetDateTime(const QDateTime& value)
{
    // A QDateTime in UTC is written field by field, never read back as local.
    SetValue(DateFieldName(m_siteID), value.isValid() ? QVariant(value.toUTC()) : QVariant());
}

void TUploadFile::AddDateField(qint64 siteID)
{
    AddDateField(*DataSet(), siteID);
}

void TUploadFile::DeleteDateField(qint64 siteID)
{
    DeleteDateField(*DataSet(), siteID);
}

void TUploadFile::AddDateField(TDataSet& dataSet, qint64 siteID)
{
    const QString column = DateFieldName(siteID);
    // The column already exists: the data set is reopened only when it was opened before the
    // column appeared, so a repeated call changes nothing.
    if (dataSet.Database().HasColumn(TableName, column)) {
        if (!dataSet.HasField(column)) {
            dataSet.Close();
            dataSet.Open();
        }
        return;
    }
    // Closed before the schema change and reopened after it, so that the field list includes the
    // new column.
    dataSet.Close();
    TStoreSchema::AddColumn(dataSet.Database(), TableName, QStringLiteral("TIMESTAMP"), column);
    dataSet.Open();
}

void TUploadFile::DeleteDateField(TDataSet& dataSet, qint64 siteID)
{
    const QString column = DateFieldName(siteID);
    // Dropping a column that is not there is skipped, so the call can be repeated.
    if (!dataSet.Database().HasColumn(TableName, column))
        return;
    dataSet.Close();
    TStoreSchema::DropColumn(dataSet.Database(), TableName, column);
    dataSet.Open();
}

const TUploadFile::Columns& TUploadFile::Cols()
{
    // Built once, on the first call, and shared by every caller.
    static const Columns columns;
    return columns;
}
