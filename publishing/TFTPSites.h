#pragma once

#include "TCollection.h"
#include "TFTPSite.h"

// The merchant's FTP sites: the rows of "FTPSites".
class TFTPSites : public TCollectionOf<TFTPSite>
{
public:
    using TCollectionOf::TCollectionOf;

    // A new site numbered after the highest one (and recorded in
    // "FTPSitesGen" when saved); the caller sets it and saves.
    TRef<TFTPSite> Add();
    // The sites whose name is this one, letter case ignored.
    QList<TRef<TFTPSite>> FindByName(const QString& name);

protected:
    QString IdColumn() const override { return QStringLiteral("FTPSiteID"); }
};
