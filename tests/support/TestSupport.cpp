/*
 * Keeps a test run away from the user's own files and dialogs. TTestEnvironment points
 * QUORVIS_HOME at a home inside its temporary directory and restores the earlier value when it
 * goes. TMessageRecorder installs itself as the messenger, records messages and questions, and
 * answers from queued replies. The free functions make store files, set up the browser engine's
 * environment, and write, read and list test files.
 */
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <QtTest>

TTestEnvironment::TTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    m_home = m_dir.path() + QStringLiteral("/home");
    QDir().mkpath(m_home);
    m_previousHome = qgetenv("QUORVIS_HOME");
    // The earlier value is kept so that the destructor can put it back.
    qputenv("QUORVIS_HOME", m_home.toLocal8Bit());
}

TTestEnvironment::~TTestEnvironment()
{
    // A variable that was unset and one that was set to empty look the same here; both end up
    // unset.
    if (m_previousHome.isEmpty())
        qunsetenv("QUORVIS_HOME");
    else
        qputenv("QUORVIS_HOME", m_previousHome);
}

QString TTestEnvironment::NewFolder(const QString& name) const
{
    const QString folder = m_home + u'/' + name;
    // Any folder of that name is removed first, so asking twice for the same name gives an empty
    // folder again.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

TMessageRecorder::TMessageRecorder()
    : m_previous(&TMessenger::Current())
{
    TMessenger::Install(this);
}

TMessageRecorder::~TMessageRecorder()
{
    TMessenger::Install(nullptr);
}

void TMessageRecorder::Show(Kind kind, const QString& text)
{
    shown.append({kind, text});
}

bool TMessageRecorder::Confirm(const QString& text)
{
    asked.append(text);
    // Queued answers are used front first: with answers {true} and answer false, the replies are
    // true, then false every time after.
    return answers.isEmpty() ? answer : answers.takeFirst();
}

TMessenger::Choice TMessageRecorder::AskYesNoCancel(Kind, const QString& text)
{
    asked.append(text);
    return choices.isEmpty() ? Choice::Cancel : choices.takeFirst();
}

std::shared_ptr<TDatabase> CreateStoreFile(const QString& folder, const QStringList& statements)
{
    QDir().mkpath(folder);
    auto db = TDatabase::Open(folder + QStringLiteral("/store.db"));
    for (const QString& s : statements)
        db->Exec(s);
    return db;
}

void PrepareBrowserEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Running as root, the engine also wants to be told on its command line.
    if (!qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1StringView("--no-sandbox")))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
    // Qt reads this attribute only when it is set before the application object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void WriteTestFile(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    // A short write counts as a failure just as a failed open does.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
}

QByteArray ReadTestFile(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList FilesUnder(const QString& folder, bool hidden)
{
    QStringList names;
    QDir::Filters filters = QDir::Files;
    if (hidden)
        filters |= QDir::Hidden;
    for (QDirIterator it(folder, filters, QDirIterator::Subdirectories); it.hasNext();)
        names.append(QDir(folder).relativeFilePath(it.next()));
    names.sort();
    return names;
}
