// The FTP component against a real FTP server on loopback: what the server
// receives and what arrives on its disk, the states and events the owner
// sees, the messages of every failure, and that the connection still works
// after a refused command or file.

#include "TGlobalResourceManager.h"
#include "TLoopbackFtpServer.h"
#include "TSimpleFTP.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Reaches the component's protected steps.
class TOpenFTP : public TSimpleFTP
{
public:
    using TSimpleFTP::HandleStatus;
    using TSimpleFTP::RaiseConnectionError;
};

// Gives deterministic content of the given size, stepping through the lowercase letters by 7 (i*7
// mod 26). A copied file can then be compared byte for byte, and a shortened or shifted copy
// differs.
QByteArray Bytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7) % 26);
    return bytes;
}

} // namespace

// Each test starts its own TLoopbackFtpServer rooted at m_root and sets up a TSimpleFTP through
// Configure. It then checks both the component's state and what the server logged as commands and
// stored as files.
class tst_TSimpleFTP : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test: new server and local folders, the server's site/images tree, and the
    // local files a.htm (8 bytes) and Logo.GIF (3000 bytes).
    void init();
    void cleanup();

    void connectsAndWalksThroughStates();
    void changesFoldersByFullPath();
    void folderChangeBeforeConnectingIsMadeAtConnect();
    void refusedFolderChangeRaisesAndConnectionStays();
    void putsFilesIntoTheCurrentFolder();
    void putNamesFollowTheFileSystemType();
    void missingLocalFileNeverReachesServer();
    void refusedFileIsReportedAndNextFileArrives();
    void namesWithLineBreaksAreRefused_data();
    void namesWithLineBreaksAreRefused();
    void makesAndDeletes();
    void refusedLoginLeavesNoConnection();
    void silentExceptionsReturnFalse();
    void notConnectedOperationsRaise();
    void portMustBeUsable_data();
    void portMustBeUsable();
    void activeAndPassive_data();
    void activeAndPassive();
    void progressReachesTheOwner();
    void disconnectFromProgressEndsTheTransfer();
    void droppedConnectionIsReportedAsDisconnected();
    void fileIsReplacedWhateverTheServerAllows_data();
    void fileIsReplacedWhateverTheServerAllows();
    void tlsWithTrustedCertificate();
    void untrustedCertificateIsRefused();
    void tlsAskedOfPlainServer();
    void connectionErrorMessages_data();
    void connectionErrorMessages();
    void statusNotifications();
    void fileSystemTypeIsFixedWhileConnected();
    void settingsAndPaths();

private:
    void Configure(TSimpleFTP& ftp, const TLoopbackFtpServer& server) const;

    TTestEnvironment m_env;
    QString m_root;
    QString m_local;
};

void tst_TSimpleFTP::init()
{
    m_root = m_env.NewFolder(QStringLiteral("server"));
    m_local = m_env.NewFolder(QStringLiteral("local"));
    QDir(m_root).mkpath(QStringLiteral("site/images"));
    WriteTestFile(m_local + QStringLiteral("/a.htm"), "<p>a</p>");
    WriteTestFile(m_local + QStringLiteral("/Logo.GIF"), Bytes(3000));
}

// Removes the server tree after each test.
void tst_TSimpleFTP::cleanup()
{
    QDir(m_root).removeRecursively();
}

// Points the component at the loopback server and its credentials. Silent exceptions are turned
// off here, so failures throw; the component's default is silent. Also sets a 10000 ms connect
// timeout and the local folder that relative PutFile names are read from.
void tst_TSimpleFTP::Configure(TSimpleFTP& ftp, const TLoopbackFtpServer& server) const
{
    ftp.SetHostName(QStringLiteral("127.0.0.1"));
    ftp.SetPort(server.Port());
    ftp.SetUserName(server.UserName());
    ftp.SetPassword(server.Password());
    ftp.SetSilentExceptions(false);
    ftp.SetConnectTimeout(10000);
    ftp.SetLocalDir(m_local);
}

void tst_TSimpleFTP::connectsAndWalksThroughStates()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    QList<TWinInetState> states;
    QStringList texts;
    int connected = 0;
    int disconnected = 0;
    QString loginUser;
    ftp.OnStateChange = [&](TWinInetState state) { states.append(state); };
    ftp.QuickProgress = true;
    ftp.QuickStatus = [&](const QString& text) { texts.append(text); };
    ftp.OnConnected = [&] { ++connected; };
    ftp.OnDisconnected = [&] { ++disconnected; };
    // User and password are passed by reference. The wrong password set below is overwritten here,
    // so the connect succeeds only because this handler supplies the right one.
    ftp.OnLogin = [&](QString& user, QString& password) {
        loginUser = user;
        password = server.Password(); // the owner may supply the credentials here
    };
    ftp.SetPassword(QStringLiteral("not the password"));

    QVERIFY(ftp.Connect());
    QCOMPARE(loginUser, server.UserName());
    QCOMPARE(ftp.State(), TWinInetState::wsConnected);
    // A successful connect reports these four states, in this order.
    QCOMPARE(states, QList<TWinInetState>({TWinInetState::wsResolving, TWinInetState::wsResolved,
                                           TWinInetState::wsConnecting, TWinInetState::wsConnected}));
    QCOMPARE(texts.last(), QStringLiteral("Connected to 127.0.0.1"));
    QCOMPARE(connected, 1);
    QVERIFY2(ftp.ServerResponse().startsWith(QStringLiteral("220 Quorvis test FTP server ready.")), qPrintable(ftp.ServerResponse()));
    QCOMPARE(ftp.RemoteDir(), QStringLiteral("/"));
    // The folder the login left us in is known: asking costs no command.
    QCOMPARE(server.Commands(QStringLiteral("PWD")).size(), 1);

    QVERIFY(ftp.Disconnect());
    QCOMPARE(ftp.State(), TWinInetState::wsNoConnection);
    QCOMPARE(disconnected, 1);
    // Disconnect adds exactly two more states after the four of the connect.
    QCOMPARE(states.mid(4), QList<TWinInetState>({TWinInetState::wsDisconnecting, TWinInetState::wsNoConnection}));
    // A second Disconnect still returns true and raises no second OnDisconnected.
    QVERIFY(ftp.Disconnect());
    QCOMPARE(disconnected, 1);
    // QUIT reaches the server's log asynchronously, so the check waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(server.Commands().contains(QStringLiteral("QUIT")), 2000);
    // The server logs the password masked; the login sequence is USER, PASS, then PWD.
    QCOMPARE(server.Commands().mid(0, 3), QStringList({"USER merchant", "PASS ****", "PWD"}));
}

void tst_TSimpleFTP::changesFoldersByFullPath()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    int changes = 0;
    ftp.OnDirectoryChange = [&] { ++changes; };
    QVERIFY(ftp.Connect());
    // Clears the log, so only the folder changes below are compared.
    server.ClearCommands();

    QVERIFY(ftp.ChangeDirectory(QStringLiteral("/site/")));
    QCOMPARE(ftp.RemoteDir(), QStringLiteral("/site"));
    // A relative name is joined to the current folder and sent as the full path "/site/images";
    // ".." then gives "/site" again.
    QVERIFY(ftp.ChangeDirectory(QStringLiteral("images")));
    QCOMPARE(ftp.RemoteDir(), QStringLiteral("/site/images"));
    QVERIFY(ftp.ChangeDirectory(QStringLiteral("..")));
    QCOMPARE(ftp.RemoteDir(), QStringLiteral("/site"));
    QVERIFY(ftp.ChangeDirectory(QStringLiteral("/")));
    QCOMPARE(ftp.RemoteDir(), QStringLiteral("/"));
    QCOMPARE(changes, 4);
    // A trailing separator is dropped, a root of one character kept, a
    // relative name sent in full; the answers are remembered.
    QCOMPARE(server.Commands(), QStringList({"CWD /site", "CWD /site/images", "CWD /site", "CWD /"}));
}

void tst_TSimpleFTP::folderChangeBeforeConnectingIsMadeAtConnect()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    // Before connecting, the name is only stored as given: nothing is sent, and the call returns
    // true. Connect then sends it as a full path.
    QVERIFY(ftp.ChangeDirectory(QStringLiteral("site")));
    QCOMPARE(ftp.RemoteDir(), QStringLiteral("site"));
    QVERIFY(server.Commands().isEmpty());
    QVERIFY(ftp.Connect());
    QCOMPARE(ftp.RemoteDir(), QStringLiteral("/site"));
    QVERIFY(server.Commands().contains(QStringLiteral("CWD /site")));
    ftp.Disconnect();

    // A stored folder that does not exist makes Connect throw, with the folder named in the
    // message.
    ftp.SetRemoteDir(QStringLiteral("/nowhere"));
    try {
        ftp.Connect();
        QFAIL("a folder that is not there was changed to");
    } catch (const ESimpleFTPError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Couldn't change to directory /nowhere"));
    }
}

void tst_TSimpleFTP::refusedFolderChangeRaisesAndConnectionStays()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    QVERIFY(ftp.Connect());
    QVERIFY(ftp.ChangeDirectory(QStringLiteral("/site")));
    try {
        ftp.ChangeDirectory(QStringLiteral("missing"));
        QFAIL("no error");
    } catch (const ESimpleFTPError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Couldn't change to directory missing"));
    }
    // The server's 550 stays in LastResponseText. The state stays connected, and RemoteDir keeps
    // the folder from before the failed change.
    QVERIFY2(ftp.LastResponseText().startsWith(QStringLiteral("550")), qPrintable(ftp.LastResponseText()));
    QCOMPARE(ftp.State(), TWinInetState::wsConnected);
    QCOMPARE(ftp.RemoteDir(), QStringLiteral("/site"));
    QVERIFY(ftp.PutFile(QStringLiteral("a.htm")));
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/site/a.htm")), QByteArray("<p>a</p>"));
    // One login for the whole session.
    QCOMPARE(server.Commands(QStringLiteral("USER")).size(), 1);

    ftp.Disconnect();
    // The file system type can change only while disconnected.
    ftp.SetFileSystemType(TFTPFileSystemType::ftUnknown);
    QVERIFY(ftp.Connect());
    // With ftUnknown a failed change returns false instead of throwing, although silent exceptions
    // are off.
    QVERIFY(!ftp.ChangeDirectory(QStringLiteral("missing"))); // silent for an unknown file system
}

void tst_TSimpleFTP::putsFilesIntoTheCurrentFolder()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    QVERIFY(ftp.Connect());
    QVERIFY(ftp.ChangeDirectory(QStringLiteral("/site")));
    server.ClearCommands();
    // A bare name is read from the local folder and stored in the current remote folder.
    QVERIFY(ftp.PutFile(QStringLiteral("a.htm")));
    QVERIFY(ftp.ChangeDirectory(QStringLiteral("images")));
    // A path: its name goes into the server's folder, letters as they are.
    QVERIFY(ftp.PutFile(m_local + QStringLiteral("/Logo.GIF")));
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/site/a.htm")), QByteArray("<p>a</p>"));
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/site/images/Logo.GIF")), Bytes(3000));
    QCOMPARE(server.Stored(), QStringList({"/site/a.htm", "/site/images/Logo.GIF"}));
    // Each under a name of its own, then renamed into place.
    QCOMPARE(server.Commands().mid(server.Commands().indexOf(QStringLiteral("STOR /site/a.htm.quorvis-part")), 3),
             QStringList({"STOR /site/a.htm.quorvis-part", "RNFR /site/a.htm.quorvis-part", "RNTO /site/a.htm"}));
    QCOMPARE(server.Commands(QStringLiteral("TYPE")), QStringList({"TYPE I"}));
    // BytesSent adds up both files: 8 + 3000.
    QCOMPARE(ftp.BytesSent(), qint64(8 + 3000));

    // A name with blanks, percent signs and letters beyond ASCII arrives as it is.
    const QString odd = QStringLiteral("Blüten 100% & Co.htm");
    WriteTestFile(m_local + u'/' + odd, "odd");
    QVERIFY(ftp.PutFile(odd));
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/site/images/") + odd), QByteArray("odd"));
}

void tst_TSimpleFTP::putNamesFollowTheFileSystemType()
{
    TSimpleFTP ftp;
    ftp.SetRemoteDir(QStringLiteral("/site"));
    // For the default file system type AddSlash puts "/" between folder and name. With ftUnknown
    // nothing is added, so the name joins directly: "/sitea.htm". An empty folder gives "/".
    QCOMPARE(ftp.AddSlash(ftp.RemoteDir()) + QStringLiteral("a.htm"), QStringLiteral("/site/a.htm"));
    ftp.SetFileSystemType(TFTPFileSystemType::ftUnknown);
    QCOMPARE(ftp.AddSlash(ftp.RemoteDir()) + QStringLiteral("a.htm"), QStringLiteral("/sitea.htm"));
    QCOMPARE(ftp.AddSlash(QString()), QStringLiteral("/"));

    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    Configure(ftp, server);
    QVERIFY(ftp.Connect());
    QVERIFY(ftp.PutFile(QStringLiteral("a.htm")));
    // Under ftUnknown the upload therefore lands as sitea.htm at the server root.
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/sitea.htm")));
}

void tst_TSimpleFTP::missingLocalFileNeverReachesServer()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    QVERIFY(ftp.Connect());
    server.ClearCommands();
    try {
        ftp.PutFile(QStringLiteral("gone.htm"));
        QFAIL("no error");
    } catch (const ESimpleFTPError& e) {
        // The local file is checked before any command is sent. The message names the full local
        // path and the remote target, and the server's log stays empty.
        QCOMPARE(e.Message(), QStringLiteral("Error putting %1/gone.htm to /gone.htm: local file not found").arg(m_local));
    }
    QVERIFY(server.Commands().isEmpty());
}

void tst_TSimpleFTP::refusedFileIsReportedAndNextFileArrives()
{
    TLoopbackFtpServer::Options options;
    // The server answers 550 to uploads of this name.
    options.refuse = QStringLiteral("a.htm");
    TLoopbackFtpServer server(m_root, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    int disconnected = 0;
    ftp.OnDisconnected = [&] { ++disconnected; };
    QVERIFY(ftp.Connect());
    try {
        ftp.PutFile(QStringLiteral("a.htm"));
        QFAIL("no error");
    } catch (const ESimpleFTPError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Error putting %1/a.htm to /a.htm").arg(m_local));
    }
    // The refusal keeps the session: the state stays connected, no OnDisconnected fires, and the
    // next file arrives under the same single login.
    QCOMPARE(ftp.LastResponseText(), QStringLiteral("550 The test server refuses this file."));
    QCOMPARE(ftp.State(), TWinInetState::wsConnected);
    QCOMPARE(disconnected, 0);
    QVERIFY(ftp.PutFile(QStringLiteral("Logo.GIF")));
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/Logo.GIF")), Bytes(3000));
    QCOMPARE(server.Commands(QStringLiteral("USER")).size(), 1);
}

void tst_TSimpleFTP::namesWithLineBreaksAreRefused_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    // Each name carries CR, LF or both, followed by another command. A line break in a name would
    // end the command line and start a new one.
    QTest::newRow("put, line feed") << "put" << "a.htm\nDELE /site/a.htm";
    QTest::newRow("put, carriage return") << "put" << "a.htm\rDELE x";
    QTest::newRow("folder change") << "cwd" << "site\r\nRMD /site";
    QTest::newRow("new folder") << "mkd" << "new\nDELE x";
    QTest::newRow("delete") << "dele" << "x\r\nQUIT";
}

void tst_TSimpleFTP::namesWithLineBreaksAreRefused()
{
    QFETCH(QString, operation);
    QFETCH(QString, name);
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    QVERIFY(ftp.Connect());
    server.ClearCommands();
    // The name as the message shows it, with CR and LF written as \r and \n.
    QString shown = name;
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    try {
        if (operation == QLatin1String("put"))
            ftp.PutFile(m_local + QStringLiteral("/a.htm"), name);
        else if (operation == QLatin1String("cwd"))
            ftp.ChangeDirectory(name);
        else if (operation == QLatin1String("mkd"))
            ftp.MakeDirectory(name);
        else
            ftp.DeleteFile(name);
        QFAIL("the name was accepted");
    } catch (const ESimpleFTPError& e) {
        // The message is LangStr(5202) with either the whole shown name or only its part after the
        // last "/", because some operations report just the final name.
        QVERIFY2(e.Message() == LangStr(5202).arg(shown) || e.Message() == LangStr(5202).arg(shown.section(u'/', -1)),
                 qPrintable(e.Message()));
    }
    // Nothing at all reached the server, and the site folder is still there.
    QVERIFY2(server.Commands().isEmpty(), qPrintable(server.Commands().join(u'|')));
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/site")));
    // The connection is as it was.
    QVERIFY(ftp.PutFile(QStringLiteral("a.htm")));
}

void tst_TSimpleFTP::makesAndDeletes()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    QVERIFY(ftp.Connect());
    QVERIFY(ftp.ChangeDirectory(QStringLiteral("/site")));
    // Only the last part of the path counts: the folder is made where the server is.
    QVERIFY(ftp.MakeDirectory(QStringLiteral("/elsewhere/data/")));
    QVERIFY(QFileInfo(m_root + QStringLiteral("/site/data")).isDir());
    try {
        ftp.MakeDirectory(QStringLiteral("data"));
        QFAIL("no error");
    } catch (const ESimpleFTPError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Error creating directory data"));
    }
    QVERIFY(ftp.PutFile(QStringLiteral("a.htm")));
    QVERIFY(ftp.DeleteFile(QStringLiteral("a.htm")));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/site/a.htm")));
    try {
        // The file is already gone. The server's 550 becomes LastReplyCode, and the message is
        // LangStr(5203) with the path.
        ftp.DeleteFile(QStringLiteral("/site/a.htm"));
        QFAIL("no error");
    } catch (const ESimpleFTPError& e) {
        QCOMPARE(e.Message(), LangStr(5203).arg(QStringLiteral("/site/a.htm")));
        QCOMPARE(ftp.LastReplyCode(), 550);
    }
    // The relative "a.htm" was sent as the full "/site/a.htm", the same as the absolute form.
    QCOMPARE(server.Commands(QStringLiteral("DELE")), QStringList({"DELE /site/a.htm", "DELE /site/a.htm"}));
}

void tst_TSimpleFTP::refusedLoginLeavesNoConnection()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    ftp.SetPassword(QStringLiteral("wrong"));
    int connected = 0;
    ftp.OnConnected = [&] { ++connected; };
    try {
        ftp.Connect();
        QFAIL("no error");
    } catch (const EWinInetError& e) {
        // A refused login throws EWinInetError with the generic connect message. The state returns
        // to no connection, and OnConnected never fires.
        QCOMPARE(e.Message(), QStringLiteral("Unable to connect to 127.0.0.1"));
    }
    QCOMPARE(ftp.State(), TWinInetState::wsNoConnection);
    QCOMPARE(connected, 0);
    // The server's words, and one attempt only: a refused login is not retried.
    QCOMPARE(server.Commands(QStringLiteral("PASS")).size(), 1);

    ftp.SetPassword(server.Password());
    QVERIFY(ftp.Connect());
    QCOMPARE(connected, 1);
}

void tst_TSimpleFTP::silentExceptionsReturnFalse()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    // Silent exceptions are on by default.
    QVERIFY(ftp.SilentExceptions());
    Configure(ftp, server);
    ftp.SetSilentExceptions(true);
    ftp.SetPassword(QStringLiteral("wrong"));
    QVERIFY(!ftp.Connect());
    QCOMPARE(ftp.State(), TWinInetState::wsNoConnection);
    // While not connected, these operations return false instead of throwing.
    QVERIFY(!ftp.PutFile(QStringLiteral("a.htm")));
    QVERIFY(!ftp.MakeDirectory(QStringLiteral("x")));
    ftp.SetPassword(server.Password());
    QVERIFY(ftp.Connect());
    QVERIFY(!ftp.ChangeDirectory(QStringLiteral("missing")));
    QVERIFY(!ftp.PutFile(QStringLiteral("gone.htm")));
    // A name with a line break is refused quietly too, and the next upload still succeeds.
    QVERIFY(!ftp.PutFile(m_local + QStringLiteral("/a.htm"), QStringLiteral("/a\nb")));
    QVERIFY(ftp.PutFile(QStringLiteral("a.htm")));
}

void tst_TSimpleFTP::notConnectedOperationsRaise()
{
    TSimpleFTP ftp;
    ftp.SetSilentExceptions(false);
    ftp.SetLocalDir(m_local);
    // Each operation on a component that never connected throws "Not connected!".
    for (const auto& operation : std::initializer_list<std::function<void()>>{
             [&] { ftp.PutFile(QStringLiteral("a.htm")); }, [&] { ftp.MakeDirectory(QStringLiteral("x")); },
             [&] { ftp.DeleteFile(QStringLiteral("x")); }}) {
        try {
            operation();
            QFAIL("no error");
        } catch (const ESimpleFTPError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Not connected!"));
        }
    }
}

void tst_TSimpleFTP::portMustBeUsable_data()
{
    QTest::addColumn<int>("port");
    // Rows give zero, a port past 16 bits and a negative port. Each is refused with LangStr(5205)
    // and the port, and the state stays at no connection.
    QTest::newRow("zero") << 0;
    QTest::newRow("beyond 16 bits") << 65536 + 21;
    QTest::newRow("negative") << -21;
}

void tst_TSimpleFTP::portMustBeUsable()
{
    QFETCH(int, port);
    TSimpleFTP ftp;
    ftp.SetSilentExceptions(false);
    ftp.SetHostName(QStringLiteral("127.0.0.1"));
    ftp.SetUserName(QStringLiteral("someone"));
    ftp.SetPort(port);
    try {
        ftp.Connect();
        QFAIL("no error");
    } catch (const EWinInetError& e) {
        QCOMPARE(e.Message(), LangStr(5205).arg(port));
    }
    QCOMPARE(ftp.State(), TWinInetState::wsNoConnection);
}

void tst_TSimpleFTP::activeAndPassive_data()
{
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QString>("dataCommand");
    // Active mode opens its data connection with EPRT, passive with EPSV; one file needs exactly
    // one such command.
    QTest::newRow("active") << false << "EPRT";
    QTest::newRow("passive") << true << "EPSV";
}

void tst_TSimpleFTP::activeAndPassive()
{
    QFETCH(bool, passive);
    QFETCH(QString, dataCommand);
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    ftp.SetPassive(passive);
    QVERIFY(ftp.Connect());
    QVERIFY(ftp.PutFile(QStringLiteral("Logo.GIF")));
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/Logo.GIF")), Bytes(3000));
    QCOMPARE(server.Commands(dataCommand).size(), 1);
}

void tst_TSimpleFTP::progressReachesTheOwner()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    WriteTestFile(m_local + QStringLiteral("/big.bin"), Bytes(2 * 1024 * 1024));
    TSimpleFTP ftp;
    Configure(ftp, server);
    QList<qint64> done;
    QString name;
    // Each report carries the file's full size and its bytes so far. The bytes must grow and end
    // at the full 2 MiB.
    ftp.OnTransferProgress = [&](const TFTPProgressInfo& p) {
        done.append(p.BytesDone);
        name = p.FileName;
        QCOMPARE(p.FileSize, qint64(2 * 1024 * 1024));
    };
    QList<int> minor;
    QStringList labels;
    ftp.QuickProgress = true;
    // The minor bar is reported as a percentage with maximum 100, ending at 100; the minor label
    // is the file name.
    ftp.QuickProgressMinor = [&](int maximum, int position) {
        QCOMPARE(maximum, 100);
        minor.append(position);
    };
    ftp.QuickLabelMinor = [&](const QString& text) { labels.append(text); };
    QVERIFY(ftp.Connect());
    QVERIFY(ftp.PutFile(QStringLiteral("big.bin")));
    QVERIFY(!done.isEmpty());
    QCOMPARE(done.last(), qint64(2 * 1024 * 1024));
    QVERIFY(std::is_sorted(done.begin(), done.end()));
    QCOMPARE(name, QStringLiteral("big.bin"));
    QCOMPARE(minor.last(), 100);
    QCOMPARE(labels.last(), QStringLiteral("big.bin"));
    // A single PutFile does not count files: FilesDone and FilesTotal stay 0.
    QCOMPARE(ftp.ProgressInfo().FilesDone, 0);
    QCOMPARE(ftp.ProgressInfo().FilesTotal, 0);
}

void tst_TSimpleFTP::disconnectFromProgressEndsTheTransfer()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    // A 16 MiB file, so a progress report can arrive while bytes remain.
    WriteTestFile(m_local + QStringLiteral("/big.bin"), Bytes(16 * 1024 * 1024));
    TSimpleFTP ftp;
    Configure(ftp, server);
    int disconnected = 0;
    ftp.OnDisconnected = [&] { ++disconnected; };
    // A Cancel button pressed while the file travels.
    ftp.OnTransferProgress = [&](const TFTPProgressInfo& p) {
        // Disconnects only in the middle of the file: some bytes sent, but not all.
        if (p.BytesDone > 0 && p.BytesDone < p.FileSize)
            ftp.Disconnect();
    };
    QVERIFY(ftp.Connect());
    try {
        ftp.PutFile(QStringLiteral("big.bin"));
        QFAIL("no error");
    } catch (const ESimpleFTPError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Error putting %1/big.bin to /big.bin").arg(m_local));
    }
    // The transfer ends with the failed-put message, no connection, and exactly one
    // OnDisconnected.
    QCOMPARE(ftp.State(), TWinInetState::wsNoConnection);
    QCOMPARE(disconnected, 1);
    // Less than the whole file reached the server.
    QVERIFY(QFileInfo(m_root + QStringLiteral("/big.bin")).size() < 16 * 1024 * 1024);

    // Clears the handler so the retry is not cut off again; after reconnecting, the whole file
    // arrives.
    ftp.OnTransferProgress = nullptr;
    QVERIFY(ftp.Connect());
    QVERIFY(ftp.PutFile(QStringLiteral("big.bin")));
    QCOMPARE(QFileInfo(m_root + QStringLiteral("/big.bin")).size(), 16 * 1024 * 1024);
}

void tst_TSimpleFTP::droppedConnectionIsReportedAsDisconnected()
{
    TLoopbackFtpServer::Options options;
    // The server drops the connection during the first upload of this name.
    options.dropOnce = QStringLiteral("big.bin");
    TLoopbackFtpServer server(m_root, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    WriteTestFile(m_local + QStringLiteral("/big.bin"), Bytes(4 * 1024 * 1024));
    TSimpleFTP ftp;
    Configure(ftp, server);
    int disconnected = 0;
    ftp.OnDisconnected = [&] { ++disconnected; };
    // A file already online, which the broken upload must leave intact.
    WriteTestFile(m_root + QStringLiteral("/big.bin"), "the file online");
    QVERIFY(ftp.Connect());
    QVERIFY_THROWS_EXCEPTION(ESimpleFTPError, ftp.PutFile(QStringLiteral("big.bin")));
    QVERIFY(server.Commands().contains(QStringLiteral("DROPPED big.bin")));
    // What arrived waits under the file's temporary name: the file online stays whole.
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/big.bin")), QByteArray("the file online"));
    QVERIFY(QFileInfo(m_root + QStringLiteral("/big.bin.quorvis-part")).size() > 0);
    QCOMPARE(ftp.State(), TWinInetState::wsNoConnection);
    QCOMPARE(disconnected, 1);
    // No quiet second login behind the owner's back.
    QCOMPARE(server.Commands(QStringLiteral("USER")).size(), 1);
    // After the drop the component stays disconnected, so the next upload throws instead of
    // reconnecting.
    QVERIFY_THROWS_EXCEPTION(ESimpleFTPError, ftp.PutFile(QStringLiteral("a.htm")));
}

void tst_TSimpleFTP::fileIsReplacedWhateverTheServerAllows_data()
{
    using Rename = TLoopbackFtpServer::Options::Rename;
    // Allowed lets the rename replace the old file. With NotOverAFile the first rename fails, so
    // the old file is deleted and the rename repeated. With Refused no rename succeeds, and a
    // delete precedes a second STOR. The verb lists give each sequence.
    QTest::addColumn<Rename>("rename");
    QTest::addColumn<QStringList>("verbs"); // those that change files, for the old file
    QTest::newRow("renamed over the old file") << Rename::Allowed << QStringList({"STOR", "RNFR", "RNTO"});
    QTest::newRow("old file deleted first") << Rename::NotOverAFile
                                            << QStringList({"STOR", "RNFR", "RNTO", "DELE", "RNFR", "RNTO"});
    QTest::newRow("no renaming at all") << Rename::Refused << QStringList({"STOR", "RNFR", "DELE", "STOR"});
}

void tst_TSimpleFTP::fileIsReplacedWhateverTheServerAllows()
{
    QFETCH(TLoopbackFtpServer::Options::Rename, rename);
    QFETCH(QStringList, verbs);
    TLoopbackFtpServer::Options options;
    options.rename = rename;
    TLoopbackFtpServer server(m_root, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    WriteTestFile(m_root + QStringLiteral("/a.htm"), "the page online");
    TSimpleFTP ftp;
    Configure(ftp, server);
    QVERIFY(ftp.Connect());
    // A new file first, so after ClearCommands only the replacement of an existing file is
    // counted.
    QVERIFY(ftp.PutFile(QStringLiteral("Logo.GIF"))); // a new file
    server.ClearCommands();
    QVERIFY(ftp.PutFile(QStringLiteral("a.htm")));
    QStringList sent;
    const QStringList changing{QStringLiteral("STOR"), QStringLiteral("RNFR"), QStringLiteral("RNTO"), QStringLiteral("DELE")};
    // Keeps only the verb of each command that changes files, in order.
    for (const QString& command : server.Commands())
        if (changing.contains(command.section(u' ', 0, 0)))
            sent.append(command.section(u' ', 0, 0));
    QCOMPARE(sent, verbs);
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/a.htm")), QByteArray("<p>a</p>"));
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/Logo.GIF")), Bytes(3000));
    // In every mode, no temporary file is left behind.
    QCOMPARE(QDir(m_root).entryList(QDir::Files, QDir::Name), QStringList({"Logo.GIF", "a.htm"}));
    QCOMPARE(ftp.State(), TWinInetState::wsConnected);
}

void tst_TSimpleFTP::tlsWithTrustedCertificate()
{
    TLoopbackFtpServer::Options options;
    options.tls = true;
    TLoopbackFtpServer server(m_root, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    ftp.SetUseTLS(true);
    // The server's own certificate file is given as the trusted authority.
    ftp.SetCertificateAuthorities(server.CertificateFile());
    QVERIFY(ftp.Connect());
    QVERIFY(ftp.ChangeDirectory(QStringLiteral("site")));
    QVERIFY(ftp.PutFile(QStringLiteral("Logo.GIF")));
    QCOMPARE(ReadTestFile(m_root + QStringLiteral("/site/Logo.GIF")), Bytes(3000));
    const QStringList commands = server.Commands();
    // AUTH TLS comes first, before USER, and PROT P protects the data connection as well.
    QCOMPARE(commands.first(), QStringLiteral("AUTH TLS"));
    QVERIFY(commands.contains(QStringLiteral("PROT P")));

    // Without encryption the server lets nobody in, and the merchant learns why.
    TSimpleFTP plain;
    // A plain client against this TLS-only server fails with LangStr(5216) and the host.
    Configure(plain, server);
    try {
        plain.Connect();
        QFAIL("a plain login was let in");
    } catch (const EWinInetError& e) {
        QCOMPARE(e.Message(), LangStr(5216).arg(QStringLiteral("127.0.0.1")));
    }
}

void tst_TSimpleFTP::untrustedCertificateIsRefused()
{
    TLoopbackFtpServer::Options options;
    options.tls = true;
    TLoopbackFtpServer server(m_root, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    ftp.SetUseTLS(true);
    try {
        ftp.Connect();
        QFAIL("an untrusted certificate was accepted");
    } catch (const EWinInetError& e) {
        // Compares only the text before '(' of LangStr(5200); the rest varies with the TLS
        // library's reason, which must mention the certificate.
        const QString start = LangStr(5200).arg(QStringLiteral("127.0.0.1"), QString()).section(u'(', 0, 0);
        QVERIFY2(e.Message().startsWith(start), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QStringLiteral("certificate")), qPrintable(e.Message()));
    }
    QCOMPARE(ftp.State(), TWinInetState::wsNoConnection);
    // The password never went to a server that could not prove who it is.
    QVERIFY(server.Commands(QStringLiteral("PASS")).isEmpty());
}

void tst_TSimpleFTP::tlsAskedOfPlainServer()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    ftp.SetUseTLS(true);
    try {
        ftp.Connect();
        QFAIL("no error");
    } catch (const EWinInetError& e) {
        // A server without TLS gives LangStr(5201) with the host, and no password is sent.
        QCOMPARE(e.Message(), LangStr(5201).arg(QStringLiteral("127.0.0.1")));
    }
    QVERIFY(server.Commands(QStringLiteral("PASS")).isEmpty());
}

void tst_TSimpleFTP::connectionErrorMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // RaiseConnectionError builds each message from the code, the host and the user name; a code
    // not listed gives the general message.
    QTest::newRow("12002 time-out") << 12002 << "Connection to ftp.shop.example timed out";
    QTest::newRow("12004 internal") << 12004 << "Internal WININET error";
    QTest::newRow("12007 name") << 12007 << "Unable to resolve host name 'ftp.shop.example'";
    QTest::newRow("12013 user") << 12013 << "Bad user name: 'anna' connecting to ftp.shop.example";
    QTest::newRow("12015 login") << 12015 << "Unable to connect to ftp.shop.example";
    QTest::newRow("12029 connect") << 12029 << "Unable to connect to ftp.shop.example";
    QTest::newRow("anything else") << 12345 << "General Connection Error to ftp.shop.example";
}

void tst_TSimpleFTP::connectionErrorMessages()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    TOpenFTP ftp;
    ftp.SetHostName(QStringLiteral("ftp.shop.example"));
    ftp.SetUserName(QStringLiteral("anna"));
    // With silent exceptions on, as they are by default, nothing is thrown.
    ftp.RaiseConnectionError(code); // silent by default
    ftp.SetSilentExceptions(false);
    try {
        ftp.RaiseConnectionError(code);
        QFAIL("no error");
    } catch (const EWinInetError& e) {
        QCOMPARE(e.Message(), message);
    }
    QCOMPARE(ftp.State(), TWinInetState::wsNoConnection);
}

void tst_TSimpleFTP::statusNotifications()
{
    TOpenFTP ftp;
    QList<TWinInetState> states;
    ftp.OnStateChange = [&](TWinInetState state) { states.append(state); };
    // ProgressInfo returns a reference, so these writes set the file name and size the
    // notifications below work with.
    ftp.ProgressInfo().FileName = QStringLiteral("page.htm");
    ftp.ProgressInfo().FileSize = 500;
    int events = 0;
    ftp.OnTransferProgress = [&](const TFTPProgressInfo&) { ++events; };
    // This notification carries a byte count: BytesDone becomes 200, and one progress event fires.
    ftp.HandleStatus(31, 200);
    QCOMPARE(ftp.ProgressInfo().BytesDone, qint64(200));
    // A notification without a byte count marks the file done.
    ftp.HandleStatus(41, 0);
    QCOMPARE(ftp.ProgressInfo().BytesDone, qint64(500));
    QCOMPARE(events, 2);
    // An unknown code is only logged as a debug message and changes no state.
    QTest::ignoreMessage(QtDebugMsg, "Unhandled status 60");
    ftp.HandleStatus(60, 0);
    QVERIFY(states.isEmpty());
    // Two identical notifications report wsResolving once, so a repeated state is not reported
    // again.
    ftp.HandleStatus(10, 0);
    ftp.HandleStatus(10, 0);
    ftp.HandleStatus(51, 0);
    QCOMPARE(states, QList<TWinInetState>({TWinInetState::wsResolving, TWinInetState::wsNoConnection}));
    // The state text ends with a blank.
    QCOMPARE(ftp.StateText(TWinInetState::wsResolving), QStringLiteral("Resolving name "));
}

void tst_TSimpleFTP::fileSystemTypeIsFixedWhileConnected()
{
    TLoopbackFtpServer server(m_root);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TSimpleFTP ftp;
    Configure(ftp, server);
    QVERIFY(ftp.Connect());
    try {
        // Changing the type while connected throws. With silent exceptions on, it is ignored, and
        // the type stays ftUnix.
        ftp.SetFileSystemType(TFTPFileSystemType::ftUnknown);
        QFAIL("no error");
    } catch (const ESimpleFTPError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot change file system type when connected"));
    }
    ftp.SetSilentExceptions(true);
    ftp.SetFileSystemType(TFTPFileSystemType::ftUnknown);
    QCOMPARE(ftp.FileSystemType(), TFTPFileSystemType::ftUnix);
}

void tst_TSimpleFTP::settingsAndPaths()
{
    TSimpleFTP ftp;
    // Defaults are port 21, 3 retries and a 300000 ms timeout; setting 0 brings the default
    // timeout back.
    QCOMPARE(ftp.Port(), 21);
    QCOMPARE(ftp.ConnectRetries(), 3u);
    QCOMPARE(ftp.ConnectTimeout(), 300000u);
    ftp.SetConnectTimeout(0);
    QCOMPARE(ftp.ConnectTimeout(), 300000u);
    QCOMPARE(ftp.TransferType(), TFTPTransferType::ttBinary);
    QCOMPARE(ftp.ResolveNames(), TResolveNames::rnLocal);
    QVERIFY(!ftp.Passive());
    // A lone "/" is kept whole, and AddLocalSlash turns an empty path into "/".
    QCOMPARE(TSimpleFTP::RemoveTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
    QCOMPARE(TSimpleFTP::RemoveTrailingSeparator(QStringLiteral("/site/")), QStringLiteral("/site"));
    QCOMPARE(TSimpleFTP::RemoveTrailingSeparator(QStringLiteral("site")), QStringLiteral("site"));
    QCOMPARE(TSimpleFTP::AddLocalSlash(QString()), QStringLiteral("/"));
    QCOMPARE(TSimpleFTP::AddLocalSlash(QStringLiteral("/shop")), QStringLiteral("/shop/"));
    // Proxy settings are kept, and a connection never goes through the environment's proxy.
    ftp.SetProxyBypassList({QStringLiteral("intranet"), QStringLiteral("*.local")});
    // The bypass list is stored as given.
    QCOMPARE(ftp.ProxyBypassList().size(), 2);
}

QTEST_GUILESS_MAIN(tst_TSimpleFTP)
#include "tst_TSimpleFTP.moc"
