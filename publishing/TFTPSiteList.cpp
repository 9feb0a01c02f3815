/*
 * Adds, edits and removes FTP site records and keeps the files' per-site date field in step with
 * them. An added site gets a field keyed by its ID, a removed site loses its field, and an edit
 * that changes the host or the initial directory deletes it. Each BeginEdit must be followed by
 * its FinishEdit, because the host and directory saved for comparison live in the list itself.
 */
#include "TFTPSiteList.h"

#include "TFTPSites.h"
#include "TGlobalResourceManager.h"
#include "TUploadFiles.h"

TRef<TFTPSite> TFTPSiteList::BeginAdd()
{
    TRef<TFTPSite> site = m_sites.Add();
    site->SetName(LangStr(913));
    site->SetHost(QString::fromLatin1(PlaceholderHost));
    site->SetInitialDirectory(QString());
    site->SetPort(21);
    // Many hosts refuse FTP without encryption, and it keeps the password off the line.
    site->SetUseTLS(true);
    site->SetConnections(TFTPSite::DefaultConnections);
    return site;
}

void TFTPSiteList::FinishAdd(TFTPSite& site, bool ok)
{
    if (!ok) {
        site.Cancel();
        return;
    }
    site.Save();
    m_files.AddDateField(site.ID());
}

void TFTPSiteList::BeginEdit(TFTPSite& site)
{
    m_editedHost = site.Host();
    m_editedDirectory = site.InitialDirectory();
    site.BeginEdit();
}

void TFTPSiteList::FinishEdit(TFTPSite& site, bool ok)
{
    if (!ok) {
        site.Cancel();
        return;
    }
    site.Save();
    // Compared with the values BeginEdit saved; a change of name, port or encryption alone keeps
    // the dates.
    if (site.Host() != m_editedHost || site.InitialDirectory() != m_editedDirectory)
        m_files.DeleteDateField(site.ID());
}

void TFTPSiteList::Remove(TFTPSite& site)
{
    // The field goes first, while the site record still exists.
    m_files.DeleteDateField(site.ID());
    site.Delete();
}
