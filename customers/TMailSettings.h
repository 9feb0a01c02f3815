#pragma once

#include <QString>

// How the mail service delivers: straight to each recipient's mail server,
// found through DNS, or everything through one relay (the smart host).
enum class TMailRoute { Dns = 0, SmartHost = 1 };

// How the connection to the smart host is protected. STARTTLS and implicit
// TLS check the server's certificate; there is no way to switch that off.
enum class TSmtpSecurity { None, StartTls, Tls };

// The mail service's settings: the user's own, in an INI file beside the
// program's settings ("VyoMailer.ini"), under the key
// "SOFTWARE\Halden\VyoMailer". Values that cannot be read keep the defaults.
struct TMailSettings
{
    static constexpr const char* Key = "SOFTWARE\\Halden\\VyoMailer";

    TMailRoute route = TMailRoute::Dns;      // "UseOption"
    QString nameServer;                      // "NameServer": empty for the system's
    QString smartHost;                       // "SmartHost": host, or host:port
    int smartHostPort = 0;                   // "SmartHostPort": 0 for the security's usual port
    TSmtpSecurity security = TSmtpSecurity::StartTls; // "SmartHostSecurity": none, starttls, tls
    QString userName;                        // "SmartHostUser": empty for no authentication
    QString password;                        // "SmartHostPassword"
    QString caFile;                          // "CAFile": PEM authorities trusted besides the system's
    QString mailPath;                        // "MailPath": the mail root; empty for the default
    int mxPort = 25;                         // "MXPort": the port of recipients' mail servers
    int retryHours = 48;                     // "RetryHours": how long a message waits out temporary failures

    // The settings file beside the program's settings file.
    static QString FileBeside(const QString& programSettingsFile);
    // Beside the program's default settings file (~/.config/Halden/VyoMailer.ini).
    static QString DefaultFile();

    static TMailSettings Read(const QString& file);
    // Writes every value; the file is readable by its owner only (it holds a password).
    void Write(const QString& file) const;

    // The mail root folder, ending with "/": MailPath (a Windows path is
    // turned into this system's), else "MailRoot/" in the program folder.
    QString MailRoot() const;
    // The smart host's name and port, the port from "host:port" or the
    // setting, else 25 (none), 587 (STARTTLS) or 465 (TLS).
    QString SmartHostName() const;
    int SmartHostPortNumber() const;

    static QString SecurityText(TSmtpSecurity security);
    static TSmtpSecurity SecurityFromText(const QString& text);
};
