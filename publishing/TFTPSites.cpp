/*
 * Creates site records under the FTP-site identifier kind and finds sites by name, comparing
 * trimmed names without regard to letter case, so " Shop " matches "shop".
 */
#include "TFTPSites.h"

#include "TIdentifiers.h"

TRef<TFTPSite> TFTPSites::Add()
{
    return StaticRefCast<TFTPSite>(NewRecordBase(IdentifierKinds::FTPSites));
}

QList<TRef<TFTPSite>> TFTPSites::FindByName(const QString& name)
{
    QList<TRef<TFTPSite>> found;
    for (int i = 0; i < Count(); ++i) {
        TRef<TFTPSite> site = Items(i);
        if (site->Name().trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            found.append(site);
    }
    return found;
}
