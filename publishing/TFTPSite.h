#pragma once

#include "TRecordDeclaration.h"

// One server the merchant publishes to: a row of "FTPSites". The user name
// and password are never stored; they are asked for at every upload.
class TFTPSite : public TRecord<TFTPSite>
{
public:
    using TRecord::TRecord;

    static constexpr int MinPort = 1;
    static constexpr int MaxPort = 65535;
    // Files sent at once, each over a connection of its own.
    static constexpr int DefaultConnections = 4;
    static constexpr int MaxConnections = 8;

    quint32 ID() const { return Read(Cols().ID); }
    QString Name() const { return Read(Cols().Name); }
    void SetName(const QString& value) { Write(Cols().Name, value); }
    QString Host() const { return Read(Cols().Host); }
    void SetHost(const QString& value) { Write(Cols().Host, value); }
    QString InitialDirectory() const { return Read(Cols().InitialDirectory); }
    void SetInitialDirectory(const QString& value) { Write(Cols().InitialDirectory, value); }
    // Kept as text; text that is no whole number reads as 0, which no upload accepts.
    int Port() const;
    // Refuses a port outside 1 to 65535 (language string 5205).
    void SetPort(int value);
    QString HomePage() const { return Read(Cols().HomePage); }
    void SetHomePage(const QString& value) { Write(Cols().HomePage, value); }
    // Explicit TLS on the connection, with the server's certificate checked.
    bool UseTLS() const { return Read(Cols().UseTLS); }
    void SetUseTLS(bool value) { Write(Cols().UseTLS, value); }
    // Active data connections (the server connects back); passive otherwise.
    bool ActiveMode() const { return Read(Cols().ActiveMode); }
    void SetActiveMode(bool value) { Write(Cols().ActiveMode, value); }
    // Certificates to trust besides the system's, for a host with its own.
    QString AuthorityFile() const { return Read(Cols().AuthorityFile); }
    void SetAuthorityFile(const QString& value) { Write(Cols().AuthorityFile, value); }
    // Files sent at once (1 to 8); a row without a valid number reads as the default.
    int Connections() const;
    // Refuses a number outside 1 to 8 (language string 5230).
    void SetConnections(int value);

    // Deletes the site's row; the item is stale afterwards.
    void Delete() { DeleteRecord(); }

    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TFTPSite", "FTPSites") {}
        TColumn<quint32> ID{this, "ID", "FTPSiteID", P::Unsigned, ReadOnly};
        TColumn<QString> Name{this, "Name", "FTPSiteName", P::String};
        TColumn<QString> Host{this, "Host", "Host", P::String};
        TColumn<QString> InitialDirectory{this, "InitialDirectory", "InitialDirectory", P::String};
        TPublished Port{this, "Port", "Port", P::Integer, &TFTPSite::Port, &TFTPSite::SetPort};
        TColumn<QString> HomePage{this, "HomePage", "HomePage", P::String};
        TColumn<bool> UseTLS{this, "UseTLS", "UseTLS", P::Boolean};
        TColumn<bool> ActiveMode{this, "ActiveMode", "ActiveMode", P::Boolean};
        TColumn<QString> AuthorityFile{this, "AuthorityFile", "AuthorityFile", P::String};
        TPublished Connections{this, "Connections", "Connections", P::Integer, &TFTPSite::Connections, &TFTPSite::SetConnections};
    };
    static const Columns& Cols();
};
