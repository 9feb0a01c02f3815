#pragma once

#include "TCollection.h"
#include "TUploadFile.h"

#include <QDateTime>
#include <QStringList>

// What was uploaded to which site: the rows of "UploadFile". The collection
// works for one site at a time (set by NeedsUpload and RecordUpload), whose
// column the records' DateTime reads and writes.
//
// A file is found by its name through the table's index on the name, never
// by reading the rows one after another.
class TUploadFiles : public TCollectionOf<TUploadFile>
{
public:
    using TCollectionOf::TCollectionOf;

    // A new row numbered one more than the highest; the caller sets it and saves.
    TRef<TUploadFile> Add();

    qint64 SiteID() const { return m_siteID; }
    void SetSiteID(qint64 siteID) { m_siteID = siteID; }

    // Whether the file (relative name, exact letter case) has changed since
    // it was last uploaded to the site: true when it never was, or was
    // uploaded with another modification time.
    bool NeedsUpload(const QString& name, qint64 siteID, const QDateTime& time);
    // Remembers that the file, with this modification time, has arrived on the site.
    void RecordUpload(const QString& name, qint64 siteID, const QDateTime& time);
    // Forgets the file's upload to the site (it was removed there).
    void ForgetUpload(const QString& name, qint64 siteID);
    // Every file uploaded to the site, by name.
    QStringList UploadedNames(qint64 siteID);

    void AddDateField(qint64 siteID);
    void DeleteDateField(qint64 siteID);
    bool HasDateField(qint64 siteID) const;

protected:
    QString IdColumn() const override { return QStringLiteral("ID"); }
    TItem* MakeItem() override;

private:
    // Puts the cursor on the file's row; false when it has none.
    bool Find(const QString& name);

    qint64 m_siteID = 0;
};
