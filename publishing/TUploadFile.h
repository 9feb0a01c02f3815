#pragma once

#include "TRecordDeclaration.h"

#include <QDateTime>

class TDataSet;

// What was uploaded of one file of the site build: a row of "UploadFile",
// with the file's path relative to the build folder (folders joined by
// backslashes, "images\logo.gif") and, for each FTP site, the file's
// modification time when it was last uploaded there, in a column of its own
// ("DateTime" + the site's ID).
//
// Times are kept in UTC to the millisecond and compared as they are stored, so
// that a time read back is exactly the time written, on any day of the year.
class TUploadFile : public TRecord<TUploadFile>
{
public:
    using TRecord::TRecord;

    quint32 ID() const { return Read(Cols().ID); }
    QString FileName() const { return Read(Cols().FileName); }
    void SetFileName(const QString& value) { Write(Cols().FileName, value); }
    // The time of the site the record works for (see SetSiteID); null when
    // the file was never uploaded there.
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime& value);

    qint64 SiteID() const { return m_siteID; }
    void SetSiteID(qint64 siteID) { m_siteID = siteID; }

    void Delete() { DeleteRecord(); }
    // The site's column: added when missing, dropped when there. Dropping it
    // makes every file count as never uploaded to that site.
    void AddDateField(qint64 siteID);
    void DeleteDateField(qint64 siteID);

    // "DateTime5" for site 5.
    static QString DateFieldName(qint64 siteID);
    // A time as the column keeps it.
    static QString StoredText(const QDateTime& time);
    static QDateTime FromStoredText(const QString& text);
    static void AddDateField(TDataSet& dataSet, qint64 siteID);
    static void DeleteDateField(TDataSet& dataSet, qint64 siteID);

    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TUploadFile", "UploadFile") {}
        TColumn<quint32> ID{this, "ID", "ID", P::Unsigned, ReadOnly};
        TColumn<QString> FileName{this, "FileName", "vchName", P::String};
        TPublished DateTime{this, "DateTime", nullptr, P::DateTime, &TUploadFile::DateTime, &TUploadFile::SetDateTime};
    };
    static const Columns& Cols();

private:
    qint64 m_siteID = 0;
};
