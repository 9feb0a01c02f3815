#pragma once

#include "TRef.h"

#include <QString>

class TFTPSite;
class TFTPSites;
class TUploadFiles;

// Adding, editing and removing FTP sites, as the site list offers them; the
// windows show the site editor between the start and the end of an add or an
// edit, quorvis-cli sets the fields itself.
//
// A site's upload times are kept while it keeps its server and folder: a new
// host or initial directory makes every file count as never uploaded there.
class TFTPSiteList
{
public:
    static constexpr const char* PlaceholderHost = "ftp.example.com";

    TFTPSiteList(TFTPSites& sites, TUploadFiles& files) : m_sites(sites), m_files(files) {}

    // A new site, not yet saved: named by language string 913, on port 21, encrypted.
    TRef<TFTPSite> BeginAdd();
    // OK saves it and gives it its upload column; Cancel forgets it.
    void FinishAdd(TFTPSite& site, bool ok);
    void BeginEdit(TFTPSite& site);
    void FinishEdit(TFTPSite& site, bool ok);
    // Removes the site and its upload times (the caller has asked the merchant).
    void Remove(TFTPSite& site);

private:
    TFTPSites& m_sites;
    TUploadFiles& m_files;
    QString m_editedHost;
    QString m_editedDirectory;
};
