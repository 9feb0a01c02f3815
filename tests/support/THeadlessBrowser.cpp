/*
 * Runs a headless Chromium as a child process and drives it with the DevTools protocol over two
 * pipes, each message being compact JSON followed by a NUL byte. Start spawns the browser, opens
 * one page target and attaches to it with a flattened session, so page commands and events share
 * the pipe and carry that session's id. Every command goes through Call, which sends with a fresh
 * id and pumps the read pipe until the reply with that id arrives. Pump keeps only the awaited
 * reply and hands events to HandleEvent, which updates the loading state, URL, script errors and
 * dialogs that the public methods read. Once the browser is gone, Send and Pump refuse, and
 * Failure words the error with the tail of the browser's log.
 */
#include "THeadlessBrowser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, which BrowserEnvironment copies; the program has to declare it itself.
extern char** environ;

namespace {

// A first start on a busy machine takes a few seconds; nothing else comes near these.
constexpr int StartTimeoutMs = 30000;
// Deadlines for a command's reply and the writing of one message, for a navigation, screenshot or
// load wait, and in Stop for each of the waits for the browser to close and to exit.
constexpr int CommandTimeoutMs = 15000;
constexpr int LoadTimeoutMs = 30000;
constexpr int CloseTimeoutMs = 5000;
// How often WaitFor looks again when no event has come in between.
constexpr int PollIntervalMs = 50;

// The browser reads commands on fd 3 and writes replies and events on fd 4.
constexpr int BrowserReadFd = 3;
constexpr int BrowserWriteFd = 4;

// The profile folder becomes the user data directory; StartOnce appends m_extraArguments after
// this list.
QStringList BrowserArguments(const QString& profile)
{
    return {
        QStringLiteral("--headless=new"),
        // CI runs as root, where the sandbox refuses to start.
        QStringLiteral("--no-sandbox"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--user-data-dir=") + profile,
        QStringLiteral("--remote-debugging-pipe"),
        // Only loopback pages are loaded: nothing is to reach out on its own,
        // and a proxy in the environment is not to be asked for 127.0.0.1.
        QStringLiteral("--no-proxy-server"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-domain-reliability"),
        QStringLiteral("--disable-client-side-phishing-detection"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-extensions"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--disable-breakpad"),
        QStringLiteral("--no-service-autorun"),
        QStringLiteral("--metrics-recording-only"),
        QStringLiteral("--password-store=basic"),
        QStringLiteral("--use-mock-keychain"),
        QStringLiteral("--mute-audio"),
        // The last three are renderer processes kept in reserve and pages of the
        // browser's own user interface, which a test never shows.
        QStringLiteral("--disable-features=Translate,MediaRouter,OptimizationHints,AutofillServerCommunication,"
                       "SpareRendererForSitePerProcess,PreloadTopChromeWebUI,WebUIOmniboxPopup"),
        // A container's /dev/shm is often too small for the renderer.
        QStringLiteral("--disable-dev-shm-usage"),
        // A headless page counts as hidden; its timers must still run at full speed.
        QStringLiteral("--disable-background-timer-throttling"),
        QStringLiteral("--disable-renderer-backgrounding"),
        QStringLiteral("--disable-backgrounding-occluded-windows"),
        QStringLiteral("--disable-hang-monitor"),
        QStringLiteral("--disable-prompt-on-repost"),
        // Without a page to open it opens its new-tab page, which costs more.
        QStringLiteral("about:blank"),
    };
}

// A descriptor above the standard ones and the two the browser expects, so that
// placing the pipe ends on 3 and 4 in the child never overwrites one of them.
int MoveAbove(int fd)
{
    // F_DUPFD_CLOEXEC takes the lowest free descriptor from 10 up and keeps it close-on-exec, so
    // only the copies the spawn actions place on 3 and 4 reach the browser.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return moved;
}

// The test's own environment, except that what the browser keeps beside its profile
// (its crash reports, which it writes under the configuration folder whatever the
// profile) stays in the temporary folder instead of the user's.
std::vector<QByteArray> BrowserEnvironment(const QString& folder)
{
    // For example, with the folder /tmp/quorvis-chromium-ab12 the browser gets
    // XDG_CONFIG_HOME=/tmp/quorvis-chromium-ab12/config.
    const QByteArray config = "XDG_CONFIG_HOME=" + QFile::encodeName(folder + QStringLiteral("/config"));
    const QByteArray cache = "XDG_CACHE_HOME=" + QFile::encodeName(folder + QStringLiteral("/cache"));
    std::vector<QByteArray> environment;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        // Existing values of the two variables are dropped so the child sees exactly one of each,
        // the ones appended below.
        if (!entry.startsWith("XDG_CONFIG_HOME=") && !entry.startsWith("XDG_CACHE_HOME="))
            environment.push_back(entry);
    }
    environment.push_back(config);
    environment.push_back(cache);
    return environment;
}

QString FirstLine(const QString& text)
{
    // section returns the whole text when there is no line break; for a description it drops
    // whatever follows the first line, such as a stack trace.
    return text.section(u'\n', 0, 0);
}

// Strings come back verbatim, objects and arrays as compact JSON, and numbers, booleans and null
// through QVariant, null giving an empty string. Values JSON cannot hold arrive as
// unserializableValue, and anything else falls back to the first line of its description.
QString RemoteObjectText(const QJsonObject& object)
{
    if (object.contains(u"value")) {
        const QJsonValue value = object.value(u"value");
        if (value.isString())
            return value.toString();
        if (value.isObject() || value.isArray())
            return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
        return value.toVariant().toString();
    }
    if (object.contains(u"unserializableValue"))
        return object.value(u"unserializableValue").toString();
    return FirstLine(object.value(u"description").toString());
}

// Joins the exception's text and the thrown value with a space, or uses either alone when the
// other is empty, then adds its source. Protocol line numbers start at 0, hence the + 1: text
// "Uncaught", a thrown value described as "TypeError: x is not a function", url "app.js" and
// lineNumber 41 give "Uncaught TypeError: x is not a function (app.js:42)".
QString ExceptionText(const QJsonObject& details)
{
    const QJsonObject exception = details.value(u"exception").toObject();
    const QString text = details.value(u"text").toString();
    const QString thrown = exception.isEmpty() ? QString() : RemoteObjectText(exception);
    QString message = thrown.isEmpty() ? text : text.isEmpty() ? thrown : text + u' ' + thrown;
    const QString url = details.value(u"url").toString();
    if (!url.isEmpty())
        message += QStringLiteral(" (%1:%2)").arg(url).arg(details.value(u"lineNumber").toInt() + 1);
    return message;
}

// Undefined stays Undefined so that Shown can print it, -0 becomes 0, the infinities become
// doubles, and NaN becomes null, which Truthy counts as false just as JavaScript does.
QJsonValue RemoteValue(const QJsonObject& remote)
{
    if (remote.value(u"type").toString() == u"undefined")
        return QJsonValue(QJsonValue::Undefined);
    if (remote.contains(u"unserializableValue")) {
        const QString special = remote.value(u"unserializableValue").toString();
        if (special == u"-0")
            return 0.0;
        if (special == u"Infinity")
            return std::numeric_limits<double>::infinity();
        if (special == u"-Infinity")
            return -std::numeric_limits<double>::infinity();
        if (special == u"NaN")
            return QJsonValue(QJsonValue::Null);
        return special; // a BigInt, "12n"
    }
    return remote.value(u"value");
}

// Follows JavaScript truthiness for the JSON kinds: zero, NaN, the empty string, null and
// undefined are false, and any array or object, even an empty one, is true.
bool Truthy(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double: return value.toDouble() != 0 && !std::isnan(value.toDouble());
    case QJsonValue::String: return !value.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object: return true;
    default: return false;
    }
}

// QJsonDocument serialises only an array or an object, so the value is wrapped in a one-element
// array and the brackets are cut off: the string abc gives "abc" with its quotes, and 3 gives 3.
QString Shown(const QJsonValue& value)
{
    if (value.isUndefined())
        return QStringLiteral("undefined");
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// A null pointer means the caller does not want the text.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

// The profile folder is named from this pattern under the system temporary folder; StartOnce
// checks that it could be made.
THeadlessBrowser::THeadlessBrowser()
    : m_profile(QDir::tempPath() + QStringLiteral("/quorvis-chromium-XXXXXX"))
{
}

// Stop closes the browser, ends its process group and closes the pipes.
THeadlessBrowser::~THeadlessBrowser()
{
    Stop();
}

// QUORVIS_CHROMIUM, when set and not empty, names the browser; otherwise /usr/bin/chromium is
// used.
QString THeadlessBrowser::ExecutablePath()
{
    const QString path = qEnvironmentVariable("QUORVIS_CHROMIUM");
    return path.isEmpty() ? QStringLiteral("/usr/bin/chromium") : path;
}

// Does nothing while a browser runs. A failed StartOnce has already called Stop, which marks the
// browser gone and closes the pipes, so only one retry follows.
bool THeadlessBrowser::Start(QString* error)
{
    if (m_pid > 0)
        return true;
    // Now and then a browser starting beside others never answers; a second
    // one started in its place does.
    QString first;
    if (StartOnce(&first))
        return true;
    qWarning("%s; starting chromium again", qPrintable(first));
    // Reset before the retry: left set, m_gone would make Send refuse every command of the new
    // browser, and a partial message in m_input would be glued to its first reply. The profile is
    // removed so the second browser starts on an empty one, while command ids keep counting up.
    m_input.clear();
    m_replied = false;
    m_gone = false;
    m_goneReason.clear();
    m_sessionId.clear();
    m_frameId.clear();
    QDir(m_profile.filePath(QStringLiteral("profile"))).removeRecursively();
    return StartOnce(error);
}

// Checks the program and the profile, spawns the browser on two pipes, then within one deadline
// opens and attaches to a fresh page and enables the events the other methods rely on. Any failure
// leaves the object stopped, with the reason in error.
bool THeadlessBrowser::StartOnce(QString* error)
{
    const QString program = ExecutablePath();
    if (!QFileInfo(program).isExecutable()) {
        SetError(error, QStringLiteral("chromium is not installed: %1 is missing or not executable "
                                       "(scripts/install-deps installs it; QUORVIS_CHROMIUM names another browser)")
                            .arg(program));
        return false;
    }
    if (!m_profile.isValid()) {
        SetError(error, QStringLiteral("cannot make a temporary browser profile: ") + m_profile.errorString());
        return false;
    }

    int toBrowser[2];
    int fromBrowser[2];
    // Both pipes are close-on-exec, so no end leaks into the child except the copies placed on 3
    // and 4; if the second pipe fails, the first is closed.
    if (pipe2(toBrowser, O_CLOEXEC) != 0) {
        SetError(error, QStringLiteral("cannot make a pipe: ") + QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (pipe2(fromBrowser, O_CLOEXEC) != 0) {
        SetError(error, QStringLiteral("cannot make a pipe: ") + QString::fromLocal8Bit(strerror(errno)));
        close(toBrowser[0]);
        close(toBrowser[1]);
        return false;
    }
    for (int* fd : {&toBrowser[0], &toBrowser[1], &fromBrowser[0], &fromBrowser[1]})
        *fd = MoveAbove(*fd);

    const QByteArray programBytes = QFile::encodeName(program);
    const QByteArray log = QFile::encodeName(m_profile.filePath(QStringLiteral("chromium.log")));
    // argv and envp point into the byte arrays of arguments and environment, which therefore must
    // outlive the posix_spawn call; argv[0] is the program path.
    std::vector<QByteArray> arguments{programBytes};
    for (const QString& a : BrowserArguments(m_profile.filePath(QStringLiteral("profile"))) + m_extraArguments)
        arguments.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environment = BrowserEnvironment(m_profile.path());
    std::vector<char*> envp;
    for (QByteArray& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, fd 3 is the read end of the command pipe and fd 4 the write end of the reply
    // pipe; stdin reads /dev/null.
    posix_spawn_file_actions_adddup2(&actions, toBrowser[0], BrowserReadFd);
    posix_spawn_file_actions_adddup2(&actions, fromBrowser[1], BrowserWriteFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The browser talks a lot on stderr (no session bus in a container); it is kept
    // beside the profile and quoted when the browser fails.
    posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must come after the open of fd 1, so that stderr joins the log, which is truncated at each
    // start.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that its helper processes can be ended with it.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The child starts with no signals blocked, whatever this process blocks, and with SIGPIPE at
    // its default: this process ignores SIGPIPE after its first start, and an ignored signal would
    // stay ignored across exec.
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigaddset(&signalSet, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn stores the child's pid in m_pid and returns an error number instead of setting
    // errno.
    const int spawned = posix_spawn(&m_pid, programBytes.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent closes the child's ends, so that reading m_fromBrowser reports end of file once
    // the browser side has closed its end.
    close(toBrowser[0]);
    close(fromBrowser[1]);
    m_toBrowser = toBrowser[1];
    m_fromBrowser = fromBrowser[0];
    // m_pid is reset first, so Stop only closes the two remaining pipe ends and kills nothing.
    if (spawned != 0) {
        m_pid = -1;
        SetError(error, QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(strerror(spawned))));
        Stop();
        return false;
    }
    // Non-blocking ends let Pump read until EAGAIN and let Send wait in poll instead of hanging on
    // a full pipe.
    fcntl(m_toBrowser, F_SETFL, fcntl(m_toBrowser, F_GETFL) | O_NONBLOCK);
    fcntl(m_fromBrowser, F_SETFL, fcntl(m_fromBrowser, F_GETFL) | O_NONBLOCK);
    // A browser that dies while a command is written must fail that write, not end the test.
    signal(SIGPIPE, SIG_IGN);

    // One deadline covers all start-up commands together, not each one.
    const QDeadlineTimer deadline(StartTimeoutMs);
    QString why;
    // Browser-level calls go without a session id, since none exists yet.
    const Reply target = Call(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), QStringLiteral("about:blank")}},
                              deadline, &why, false);
    if (target.ok) {
        m_frameId = target.result.value(u"targetId").toString();
        // flatten makes the page's messages come over the same pipe, tagged with the session id
        // HandleEvent filters on; HandleEvent also compares an event's frameId with m_frameId to
        // tell the main frame.
        const Reply attached = Call(QStringLiteral("Target.attachToTarget"),
                                    {{QStringLiteral("targetId"), m_frameId}, {QStringLiteral("flatten"), true}}, deadline,
                                    &why, false);
        m_sessionId = attached.result.value(u"sessionId").toString();
        bool ok = attached.ok;
        // The page opened at start-up would only hold a renderer process.
        const Reply targets = Call(QStringLiteral("Target.getTargets"), {}, deadline, &why, false);
        // Each other page is closed with a bare Send; Pump drops its reply because no Call awaits
        // that id.
        for (const QJsonValue& t : targets.result.value(u"targetInfos").toArray())
            if (t[u"type"].toString() == u"page" && t[u"targetId"].toString() != m_frameId)
                Send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), t[u"targetId"].toString()}}, false, nullptr);
        // The && chain stops at the first enable that fails, leaving its message in why; the
        // page's events only flow once these succeed.
        ok = ok && Call(QStringLiteral("Page.enable"), {}, deadline, &why).ok;
        ok = ok && Call(QStringLiteral("Page.setLifecycleEventsEnabled"), {{QStringLiteral("enabled"), true}}, deadline, &why).ok;
        ok = ok && Call(QStringLiteral("Runtime.enable"), {}, deadline, &why).ok;
        ok = ok && Call(QStringLiteral("Network.enable"), {}, deadline, &why).ok;
        if (ok)
            return true;
    }
    SetError(error, QStringLiteral("chromium did not start: ") + why);
    Stop();
    return false;
}

// Sends Page.navigate, then pumps until the main frame's load lifecycle event reports the loader
// id the reply named. That event may already have arrived while Call waited for the reply, in
// which case the loop does not run. One deadline covers both the command and the load, and an
// errorText in the reply means the navigation itself failed.
bool THeadlessBrowser::Navigate(const QUrl& url, QString* error)
{
    const QDeadlineTimer deadline(LoadTimeoutMs);
    const QString address = url.toString(QUrl::FullyEncoded);
    const Reply reply = Call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), address}}, deadline, error);
    if (!reply.ok)
        return false;
    const QString failed = reply.result.value(u"errorText").toString();
    if (!failed.isEmpty()) {
        SetError(error, QStringLiteral("cannot load %1: %2").arg(address, failed));
        return false;
    }
    const QString loaderId = reply.result.value(u"loaderId").toString();
    // A move within the same document has no load of its own.
    if (loaderId.isEmpty())
        return true;
    while (m_loadedLoaderId != loaderId) {
        if (deadline.hasExpired()) {
            SetError(error, QStringLiteral("%1 did not finish loading within %2 ms").arg(address).arg(LoadTimeoutMs));
            return false;
        }
        if (!Pump(deadline)) {
            SetError(error, Failure(QStringLiteral("loading ") + address));
            return false;
        }
    }
    return true;
}

// A scale factor of 1 keeps one screenshot pixel per CSS pixel.
bool THeadlessBrowser::SetViewport(int width, int height, bool mobile, QString* error)
{
    const QDeadlineTimer deadline(CommandTimeoutMs);
    return Call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                {{QStringLiteral("width"), width},
                 {QStringLiteral("height"), height},
                 {QStringLiteral("deviceScaleFactor"), 1},
                 {QStringLiteral("mobile"), mobile}},
                deadline, error)
        .ok;
}

// Returns PNG bytes, or an empty array on any failure. For a full page, the clip is measured from
// the document's scroll size and its height is capped at 8000: a page 1280 wide and 12000 high is
// captured as 1280 by 8000. captureBeyondViewport lets the clip reach past the viewport.
QByteArray THeadlessBrowser::Screenshot(bool fullPage, QString* error)
{
    const QDeadlineTimer deadline(LoadTimeoutMs);
    QJsonObject params{{QStringLiteral("format"), QStringLiteral("png")}};
    if (fullPage)
        params.insert(QStringLiteral("captureBeyondViewport"), true);
    QJsonObject clip;
    if (fullPage) {
        const QJsonValue size = EvaluateNow(QStringLiteral("({ w: document.documentElement.scrollWidth, h: document.documentElement.scrollHeight })"),
                                            deadline, error);
        if (!size.isObject())
            return QByteArray();
        clip = {{QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}, {QStringLiteral("scale"), 1},
                {QStringLiteral("width"), size[u"w"].toDouble()}, {QStringLiteral("height"), qMin(size[u"h"].toDouble(), 8000.0)}};
        params.insert(QStringLiteral("clip"), clip);
    }
    const Reply reply = Call(QStringLiteral("Page.captureScreenshot"), params, deadline, error);
    if (!reply.ok)
        return QByteArray();
    return QByteArray::fromBase64(reply.result.value(u"data").toString().toLatin1());
}

// Waits for a load in progress, ignoring its timeout, then evaluates with its own command
// deadline.
QJsonValue THeadlessBrowser::Evaluate(const QString& expression, QString* error)
{
    // A page that never finishes (a request left hanging) is still evaluated.
    WaitForLoad(QDeadlineTimer(LoadTimeoutMs), nullptr);
    return EvaluateNow(expression, QDeadlineTimer(CommandTimeoutMs), error);
}

// Each round drains pending events, fails at once if the browser is gone, waits for any load in
// progress, then evaluates the condition, returning true as soon as it evaluates without error to
// a truthy value. Otherwise the round keeps the last value or error for the message and waits up
// to 50 ms. For example, waiting 5000 ms for document.title == 'Cart' on a page titled otherwise
// ends with "waited 5000 ms for document.title == 'Cart' on <url>; it was false".
bool THeadlessBrowser::WaitFor(const QString& jsCondition, int timeoutMs, QString* error)
{
    const QDeadlineTimer deadline(timeoutMs);
    QString last;
    for (;;) {
        if (!Pump(QDeadlineTimer(0))) {
            SetError(error, Failure(QStringLiteral("waiting for ") + jsCondition));
            return false;
        }
        WaitForLoad(deadline, nullptr);
        // The last look is taken even when the load used up the time.
        const QDeadlineTimer evaluation(qMax<qint64>(deadline.remainingTime(), 2000));
        QString evaluationError;
        const QJsonValue value = EvaluateNow(jsCondition, evaluation, &evaluationError);
        // EvaluateNow clears evaluationError on success, so an empty text here means the
        // evaluation itself worked.
        if (evaluationError.isEmpty() && Truthy(value))
            return true;
        if (m_gone) {
            SetError(error, Failure(QStringLiteral("waiting for ") + jsCondition));
            return false;
        }
        last = evaluationError.isEmpty() ? QStringLiteral("it was ") + Shown(value) : evaluationError;
        if (deadline.hasExpired()) {
            SetError(error, QStringLiteral("waited %1 ms for %2 on %3; %4").arg(timeoutMs).arg(jsCondition, m_url, last));
            return false;
        }
        // Pumping instead of sleeping lets events that come in meanwhile, such as a new load
        // starting, be handled as soon as they arrive.
        Pump(QDeadlineTimer(qMin<qint64>(PollIntervalMs, deadline.remainingTime())));
    }
}

// Drains waiting events first so that a navigation already reported is reflected; the URL is the
// main frame's, fragment included.
QString THeadlessBrowser::CurrentUrl()
{
    Pump(QDeadlineTimer(0));
    return m_url;
}

// Errors are not reported; a failed call gives an empty array.
QJsonArray THeadlessBrowser::Cookies()
{
    const Reply reply = Call(QStringLiteral("Network.getCookies"), {}, QDeadlineTimer(CommandTimeoutMs), nullptr);
    return reply.result.value(u"cookies").toArray();
}

// Errors accumulate from the start or from the last ClearScriptErrors; pending events are drained
// first so that none already sent is missed.
QStringList THeadlessBrowser::ScriptErrors()
{
    Pump(QDeadlineTimer(0));
    return m_scriptErrors;
}

// Draining first clears errors already sent too, instead of reporting them later.
void THeadlessBrowser::ClearScriptErrors()
{
    Pump(QDeadlineTimer(0));
    m_scriptErrors.clear();
}

// Each entry is the dialog's type and message, such as "alert: Saved"; HandleEvent has already
// accepted the dialogs themselves.
QStringList THeadlessBrowser::Dialogs()
{
    Pump(QDeadlineTimer(0));
    return m_dialogs;
}

// Only one command is awaited at a time: m_awaitedId names it, and Pump keeps just that reply. A
// protocol error becomes "method failed: message data", trimmed when data is empty; on any failure
// the reply's ok stays false and its result empty.
THeadlessBrowser::Reply THeadlessBrowser::Call(const QString& method, const QJsonObject& params,
                                               const QDeadlineTimer& deadline, QString* error, bool toPage)
{
    Reply reply;
    const int id = Send(method, params, toPage, error);
    if (id < 0)
        return reply;
    // Set after Send, which may itself pump while the pipe is full; the reply cannot come before
    // the whole command has been written.
    m_awaitedId = id;
    m_replied = false;
    while (!m_replied) {
        if (deadline.hasExpired()) {
            SetError(error, QStringLiteral("no reply to %1 within the time allowed").arg(method));
            return reply;
        }
        if (!Pump(deadline)) {
            SetError(error, Failure(method));
            return reply;
        }
    }
    m_awaitedId = 0;
    if (m_reply.contains(u"error")) {
        const QJsonObject failure = m_reply.value(u"error").toObject();
        SetError(error, QStringLiteral("%1 failed: %2 %3")
                            .arg(method, failure.value(u"message").toString(), failure.value(u"data").toString())
                            .trimmed());
        return reply;
    }
    reply.ok = true;
    reply.result = m_reply.value(u"result").toObject();
    return reply;
}

// Frames the command as compact JSON ending in a NUL byte and writes it whole, looping over
// partial writes. Page commands carry the session id; browser ones do not. Returns the new id, or
// -1 when the browser is gone, the write fails (SIGPIPE being ignored, a closed pipe fails with an
// error), or the message is not taken within 15 seconds.
int THeadlessBrowser::Send(const QString& method, const QJsonObject& params, bool toPage, QString* error)
{
    if (m_gone || m_toBrowser < 0) {
        SetError(error, Failure(method));
        return -1;
    }
    const int id = ++m_nextId;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (toPage)
        message.insert(QStringLiteral("sessionId"), m_sessionId);
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    const QDeadlineTimer deadline(CommandTimeoutMs);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(m_toBrowser, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            m_gone = true;
            m_goneReason = QStringLiteral("the browser has exited");
            SetError(error, Failure(method));
            return -1;
        }
        pollfd fd{m_toBrowser, POLLOUT, 0};
        // While the browser's pipe is full, it may be waiting for us to read.
        pollfd both[2] = {fd, {m_fromBrowser, POLLIN, 0}};
        if (deadline.hasExpired() || poll(both, 2, int(deadline.remainingTime())) == 0) {
            SetError(error, QStringLiteral("the browser did not take %1 within %2 ms").arg(method).arg(CommandTimeoutMs));
            return -1;
        }
        // Reading what the browser has sent lets it go on reading the command; anything read is
        // handled as in any other Pump.
        if (both[1].revents & (POLLIN | POLLHUP))
            Pump(QDeadlineTimer(0));
    }
    return id;
}

// Waits until the pipe is readable or the deadline passes, reads everything available, then
// handles each complete NUL-terminated message in order, keeping a partial tail in m_input for the
// next call. Messages already buffered are handled even when end of file was just seen. Returns
// false when the browser is gone or poll fails; a deadline with nothing to read returns true.
bool THeadlessBrowser::Pump(const QDeadlineTimer& deadline)
{
    if (m_gone || m_fromBrowser < 0)
        return false;
    pollfd fd{m_fromBrowser, POLLIN, 0};
    int ready;
    do
        ready = poll(&fd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return ready == 0;

    // Reads until EAGAIN, so one readiness takes in every message already written.
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(m_fromBrowser, chunk, sizeof chunk);
        if (n > 0) {
            m_input.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN) {
            m_gone = true;
            m_goneReason = QStringLiteral("the browser has exited");
        }
        break;
    }
    qsizetype end;
    while ((end = m_input.indexOf('\0')) >= 0) {
        // A message that is not valid JSON gives an empty object, which has no id and matches
        // nothing in HandleEvent.
        const QJsonObject message = QJsonDocument::fromJson(m_input.left(end)).object();
        m_input.remove(0, end + 1);
        if (message.contains(u"id")) {
            // Replies to any other id, such as those of bare Sends, are dropped.
            if (message.value(u"id").toInt() == m_awaitedId) {
                m_reply = message;
                m_replied = true;
            }
        } else {
            HandleEvent(message);
        }
    }
    return !m_gone;
}

// Counts only events of this page's session, apart from that session's detachment, which marks the
// browser gone. Load state follows the main frame: starting to load sets m_loading, and the load
// lifecycle event or stopped loading clears it. The load event also records the loader id that
// Navigate waits for.
void THeadlessBrowser::HandleEvent(const QJsonObject& message)
{
    const QString method = message.value(u"method").toString();
    const QJsonObject params = message.value(u"params").toObject();
    if (method == u"Target.detachedFromTarget" && params.value(u"sessionId").toString() == m_sessionId) {
        m_gone = true;
        m_goneReason = QStringLiteral("the page was closed");
        return;
    }
    if (message.value(u"sessionId").toString() != m_sessionId || m_sessionId.isEmpty())
        return;
    const bool mainFrame = params.value(u"frameId").toString() == m_frameId;

    if (method == u"Page.frameStartedLoading" && mainFrame) {
        m_loading = true;
    } else if (method == u"Page.lifecycleEvent" && mainFrame && params.value(u"name").toString() == u"load") {
        m_loadedLoaderId = params.value(u"loaderId").toString();
        m_loading = false;
    } else if (method == u"Page.frameStoppedLoading" && mainFrame) {
        // Also ends a navigation that never gets a document (a download, a 204).
        m_loading = false;
    } else if (method == u"Page.frameNavigated") {
        const QJsonObject frame = params.value(u"frame").toObject();
        // Only a frame without a parent is the main one; its URL is stored with the fragment
        // appended, as the protocol sends the two apart.
        if (!frame.contains(u"parentId"))
            m_url = frame.value(u"url").toString() + frame.value(u"urlFragment").toString();
    } else if (method == u"Page.navigatedWithinDocument" && mainFrame) {
        m_url = params.value(u"url").toString();
    } else if (method == u"Runtime.exceptionThrown") {
        m_scriptErrors.append(ExceptionText(params.value(u"exceptionDetails").toObject()));
    } else if (method == u"Runtime.consoleAPICalled") {
        const QString type = params.value(u"type").toString();
        // Only console.error and console.assert count as script errors, recorded as, for example,
        // "console.error: bad value 3".
        if (type != u"error" && type != u"assert")
            return;
        QStringList parts;
        for (const QJsonValue& argument : params.value(u"args").toArray())
            parts.append(RemoteObjectText(argument.toObject()));
        m_scriptErrors.append(QStringLiteral("console.%1: %2").arg(type, parts.join(u' ')));
    } else if (method == u"Page.javascriptDialogOpening") {
        // An open dialog stops the page's script; a test sees its text instead.
        m_dialogs.append(params.value(u"type").toString() + QStringLiteral(": ") + params.value(u"message").toString());
        // The dialog is accepted at once, a prompt with its default text; the reply is not
        // awaited, so no Call is nested inside one that may be pumping.
        Send(QStringLiteral("Page.handleJavaScriptDialog"),
             {{QStringLiteral("accept"), true}, {QStringLiteral("promptText"), params.value(u"defaultPrompt").toString()}},
             true, nullptr);
    } else if (method == u"Inspector.targetCrashed") {
        m_gone = true;
        m_goneReason = QStringLiteral("the page crashed");
    }
}

// Returns true at once when no main-frame load is in progress; otherwise pumps until HandleEvent
// clears m_loading, the deadline passes or the browser is gone.
bool THeadlessBrowser::WaitForLoad(const QDeadlineTimer& deadline, QString* error)
{
    while (m_loading) {
        if (deadline.hasExpired()) {
            SetError(error, QStringLiteral("%1 is still loading").arg(m_url));
            return false;
        }
        if (!Pump(deadline)) {
            SetError(error, Failure(QStringLiteral("loading ") + m_url));
            return false;
        }
    }
    return true;
}

// returnByValue brings the result back as JSON instead of an object handle, awaitPromise resolves
// a promise before the reply, and userGesture lets the expression do what a page allows only after
// a user action. A thrown exception gives null, with the expression and exception text as the
// error; success clears error, which WaitFor relies on.
QJsonValue THeadlessBrowser::EvaluateNow(const QString& expression, const QDeadlineTimer& deadline, QString* error)
{
    const Reply reply = Call(QStringLiteral("Runtime.evaluate"),
                             {{QStringLiteral("expression"), expression},
                              {QStringLiteral("returnByValue"), true},
                              {QStringLiteral("awaitPromise"), true},
                              {QStringLiteral("userGesture"), true}},
                             deadline, error);
    if (!reply.ok)
        return QJsonValue(QJsonValue::Null);
    if (reply.result.contains(u"exceptionDetails")) {
        SetError(error, expression + QStringLiteral(" threw: ")
                            + ExceptionText(reply.result.value(u"exceptionDetails").toObject()));
        return QJsonValue(QJsonValue::Null);
    }
    SetError(error, QString());
    return RemoteValue(reply.result.value(u"result").toObject());
}

QString THeadlessBrowser::Failure(const QString& what) const
{
    QString text = what + QStringLiteral(": ") + (m_goneReason.isEmpty() ? QStringLiteral("the browser is not running") : m_goneReason);
    QFile log(m_profile.filePath(QStringLiteral("chromium.log")));
    const QString said = m_gone && log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed() : QString();
    if (!said.isEmpty()) {
        const QStringList lines = said.split(u'\n');
        text += QStringLiteral("; its last words: ") + lines.mid(qMax(0, int(lines.size()) - 5)).join(u'\n');
    }
    return text;
}

// Asks a live browser to close and pumps until it closes its pipe or the time runs out. It then
// waits, in 10 ms steps, for the group leader to exit without reaping it, kills the whole group,
// and only then reaps. Afterwards the pipes are closed and the object counts as gone.
void THeadlessBrowser::Stop()
{
    if (m_pid > 0) {
        if (!m_gone && Send(QStringLiteral("Browser.close"), {}, false, nullptr) > 0) {
            const QDeadlineTimer deadline(CloseTimeoutMs);
            while (!deadline.hasExpired() && Pump(deadline)) {
            }
        }
        // The browser has closed its pipe or run out of time. Whatever of its
        // group is left is ended while the group leader is not yet reaped, so
        // that its process group id cannot belong to anyone else.
        siginfo_t info{};
        const QDeadlineTimer exited(CloseTimeoutMs);
        // With WNOHANG, si_pid stays 0 while the leader has not exited; WNOWAIT leaves it
        // unreaped.
        while (waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0
               && !exited.hasExpired())
            usleep(10000);
        kill(-m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    if (m_toBrowser >= 0)
        close(m_toBrowser);
    if (m_fromBrowser >= 0)
        close(m_fromBrowser);
    m_toBrowser = m_fromBrowser = -1;
    m_gone = true;
    // An earlier reason, such as a crash, is kept, so later Failure messages still give it.
    if (m_goneReason.isEmpty())
        m_goneReason = QStringLiteral("the browser was closed");
}
