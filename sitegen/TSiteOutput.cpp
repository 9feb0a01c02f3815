#include "TSiteOutput.h"

#include "EQuorvisError.h"
#include "TFileWriter.h"
#include "TPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The thread that writes and copies. Jobs wait in a queue of bounded size,
// so that a build far ahead of the disk does not hold every page in memory.
class TSiteOutput::TWorker
{
public:
    struct TJob
    {
        QString name;
        QString path;
        QString source;
        QByteArray bytes;
        bool copy = false;
    };
    struct TDone
    {
        QString name;
        bool written = false;
        QString failure;    // a copy that could not be made
        QString writeError; // a file that could not be written
    };

    TWorker()
        : m_thread([this] { Run(); })
    {
    }
    ~TWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void Add(TJob job)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queuedBytes < MaxQueuedBytes && m_jobs.size() < MaxJobs; });
        m_queuedBytes += job.bytes.size();
        m_jobs.push_back(std::move(job));
        ++m_outstanding;
        lock.unlock();
        m_wake.notify_one();
    }

    // What is done so far, after everything given when `wait`.
    std::vector<TDone> Take(bool wait)
    {
        std::unique_lock lock(m_mutex);
        if (wait)
            m_idle.wait(lock, [this] { return m_outstanding == 0; });
        return std::exchange(m_done, {});
    }

private:
    static constexpr qsizetype MaxQueuedBytes = 16 * 1024 * 1024;
    static constexpr size_t MaxJobs = 4096;

    void Run()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            TJob job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_queuedBytes -= job.bytes.size();
            lock.unlock();
            m_room.notify_one();

            TDone done{job.name, false, QString(), QString()};
            if (job.copy) {
                QString error;
                done.written = TFileWriter::CopyKeepingDate(job.source, job.path, &error, TFileWriter::Flush::No);
                if (!done.written && !error.isEmpty()) // empty: the same file is there already
                    done.failure = QStringLiteral("%1: %2").arg(job.name, error);
            } else {
                try {
                    done.written = TFileWriter::WriteIfChanged(job.path, job.bytes, TFileWriter::Flush::No);
                } catch (const EQuorvisError& error) {
                    done.writeError = error.Message();
                }
            }

            lock.lock();
            m_done.push_back(std::move(done));
            if (--m_outstanding == 0)
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_room, m_idle;
    std::deque<TJob> m_jobs;
    std::vector<TDone> m_done;
    qsizetype m_queuedBytes = 0;
    size_t m_outstanding = 0;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once everything above is made
};

namespace {

// The absolute path of a source, as QFileInfo gives it; a path that is
// absolute and clean already (almost every picture's) is taken as it is,
// since a large shop asks for tens of thousands.
bool IsCleanAbsolute(const QString& path)
{
    if (!path.startsWith(u'/') || path.endsWith(u'/'))
        return false;
    // No "//" and no "/." anywhere, in one pass.
    const QChar* const end = path.constEnd();
    for (const QChar* c = path.constBegin() + 1; c != end; ++c)
        if ((*c == u'/' || *c == u'.') && c[-1] == u'/')
            return false;
    return true;
}

QString AbsolutePath(const QString& path)
{
    if (IsCleanAbsolute(path))
        return path;
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

TSiteOutput::TSiteOutput(const QString& folder)
    : m_folder(TPaths::WithTrailingSlash(QDir::cleanPath(folder)))
    , m_worker(std::make_unique<TWorker>())
{
}

TSiteOutput::TSiteOutput(const QString& folder, TCaptureTag)
    : m_folder(folder), m_capture(true)
{
}

TSiteOutput::~TSiteOutput() = default;

std::unique_ptr<TSiteOutput> TSiteOutput::Capture(const TSiteOutput& from)
{
    std::unique_ptr<TSiteOutput> capture(new TSiteOutput(from.m_folder, TCaptureTag()));
    capture->m_files = from.Files();
    capture->m_sources = from.m_sources;
    capture->m_holders = from.m_holders;
    capture->m_kept = from.m_kept;
    return capture;
}

void TSiteOutput::NoteSize(const QString& name, const QString& attributes) const
{
    if (m_capture && m_journaling)
        Note({TJournalEntry::TKind::Size, QString(), attributes, name, QByteArray(), {}});
}

void TSiteOutput::Write(const QString& name, const QByteArray& bytes)
{
    ThrowIfFailed();
    if (m_capture)
        m_journal.append({TJournalEntry::TKind::Write, QString(), QString(), name, bytes, {}});
    else if (m_journaling)
        Note({TJournalEntry::TKind::Write, QString(), QString(), name, QByteArray(), {}});
    m_kept.remove(name);
    m_files.insert(name, m_files.value(name));
    m_holders.insert(name.toLower(), QStringLiteral("\n"));
    if (m_worker)
        m_worker->Add({name, Path(name), QString(), bytes, false});
}

QString TSiteOutput::NameFor(const QString& source, const QString& name) const
{
    return NameFor(source, name, nullptr);
}

QString TSiteOutput::NameFor(const QString& source, const QString& name, TNamed* named, const TPrepared* prepared) const
{
    if (source.isEmpty())
        return name;
    const QString from = prepared ? prepared->from : AbsolutePath(source);
    // Almost every name is free or the source's own already: the name is
    // taken apart only when it is not.
    const QString folded = prepared ? prepared->folded : name.toLower();
    const auto own = m_holders.constFind(folded);
    if (own == m_holders.cend() || *own == from) {
        if (m_journaling)
            Note({TJournalEntry::TKind::Name, source, name, name, QByteArray(), {}});
        if (named)
            *named = {source, name, folded, from};
        return name;
    }
    const QFileInfo wanted(name);
    const QString folder = name.left(name.size() - wanted.fileName().size());
    const QString base = wanted.completeBaseName();
    const QString extension = wanted.suffix().isEmpty() ? QString() : u'.' + wanted.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = folder + base + u'-' + QString::number(n) + extension;
        const auto holder = m_holders.constFind(candidate.toLower());
        if (holder == m_holders.cend() || *holder == from) {
            if (m_journaling)
                Note({TJournalEntry::TKind::Name, source, name, candidate, QByteArray(), {}});
            return candidate;
        }
    }
}

void TSiteOutput::Copy(const QString& source, const QString& name, const std::optional<QSize>& pictureSize)
{
    if (m_journaling)
        Note({TJournalEntry::TKind::Copy, source, QString(), name, QByteArray(), m_capture ? pictureSize : std::nullopt});
    // A picture shown on many pages is copied (or found missing) once per build.
    if (m_files.contains(name) || m_sources.contains(name))
        return;
    m_sources.insert(name, source);
    m_holders.insert(name.toLower(), source.isEmpty() ? QString() : AbsolutePath(source));
    m_files.insert(name, false);
    if (m_worker)
        m_worker->Add({name, Path(name), source, QByteArray(), true});
}

void TSiteOutput::Finish()
{
    Collect(true);
    ThrowIfFailed();
}

void TSiteOutput::ThrowIfFailed()
{
    Collect(false);
    if (m_writeError.isEmpty())
        return;
    throw EQuorvisError(std::exchange(m_writeError, QString()));
}

void TSiteOutput::Collect(bool wait) const
{
    if (!m_worker)
        return;
    for (TWorker::TDone& done : m_worker->Take(wait)) {
        if (!done.failure.isEmpty()) {
            // Not there: a later build must not take it for one it made.
            m_files.remove(done.name);
            m_failures.append(done.failure);
        } else if (!done.writeError.isEmpty()) {
            m_files.remove(done.name);
            if (m_writeError.isEmpty())
                m_writeError = done.writeError;
        } else if (done.written) {
            m_files[done.name] = true;
        }
    }
}

const QMap<QString, bool>& TSiteOutput::Files() const
{
    Collect(true);
    return m_files;
}

const QStringList& TSiteOutput::Failures() const
{
    Collect(true);
    return m_failures;
}

void TSiteOutput::Record(const QString& name, bool written)
{
    bool& entry = m_files[name];
    entry = entry || written;
}

void TSiteOutput::BeginJournal()
{
    m_journal.clear();
    m_noted.clear();
    m_journaling = true;
}

TSiteOutput::TJournal TSiteOutput::EndJournal()
{
    m_journaling = false;
    m_noted.clear();
    return std::exchange(m_journal, {});
}

void TSiteOutput::Note(const TJournalEntry& entry) const
{
    // A picture on a category page and on its product's page is asked for
    // twice; played back, the second time changes nothing.
    const qsizetype before = m_noted.size();
    m_noted.insert({entry.kind, entry.source, entry.requested, entry.name});
    if (m_noted.size() != before)
        m_journal.append(entry);
}

TSiteOutput::TPreparation TSiteOutput::Prepare(const TJournal& journal, const TLastBuild& last)
{
    TPreparation prepared(size_t(journal.size()));
    for (qsizetype i = 0; i < journal.size(); ++i) {
        const TJournalEntry& entry = journal.at(i);
        TPrepared& into = prepared[size_t(i)];
        switch (entry.kind) {
        case TJournalEntry::TKind::Name:
            if (!entry.source.isEmpty()) {
                into.from = AbsolutePath(entry.source);
                into.folded = entry.requested.toLower();
            }
            break;
        case TJournalEntry::TKind::Copy:
            into.line = last.asLeft.value(entry.name);
            break;
        case TJournalEntry::TKind::Write:
            into.line = last.asLeft.value(entry.name);
            into.folded = entry.name.toLower();
            break;
        case TJournalEntry::TKind::Size:
            break;
        }
    }
    return prepared;
}

bool TSiteOutput::Replay(const TJournal& journal, const TLastBuild& last, const TPreparation* prepared)
{
    // A rebuild plays back most of the last build's files: room for all of
    // them at once, not a rehash after each doubling.
    // The files kept have the line the last build's list gives them: the
    // list is written from there, without a copy of each.
    if (m_lastBuild != &last) {
        m_lastBuild = &last;
        m_kept.reserve(last.asLeft.size());
        m_holders.reserve(last.asLeft.size());
    }
    if (prepared && prepared->size() != size_t(journal.size()))
        prepared = nullptr;
    // The file's line in the last list, null when it is not as that build left it.
    const auto lineOf = [&](qsizetype i, const QString& name) {
        return prepared ? (*prepared)[size_t(i)].line : last.asLeft.value(name);
    };
    for (qsizetype i = 0; i < journal.size(); ++i) {
        const TJournalEntry& entry = journal.at(i);
        switch (entry.kind) {
        case TJournalEntry::TKind::Name:
            if (NameFor(entry.source, entry.requested, &m_lastNamed, prepared ? &(*prepared)[size_t(i)] : nullptr) != entry.name)
                return false;
            break;
        case TJournalEntry::TKind::Copy: {
            // The source is as it was (the inputs say so) and so is the copy:
            // nothing to compare.
            // Each name is looked for once and put in where it was looked
            // for: a rebuild plays back tens of thousands.
            const QByteArrayView line = lineOf(i, entry.name);
            const auto file = m_files.lowerBound(entry.name);
            if (line.isNull() || (file != m_files.end() && file.key() == entry.name) || m_sources.contains(entry.name)) {
                Copy(entry.source, entry.name);
                break;
            }
            m_sources.insert(entry.name, entry.source);
            // The name was just given to this source (a picture's entry
            // follows the one that named it): its folded name and path with it.
            if (entry.name == m_lastNamed.name && entry.source == m_lastNamed.source)
                m_holders.insert(m_lastNamed.folded, m_lastNamed.from);
            else
                m_holders.insert(entry.name.toLower(), entry.source.isEmpty() ? QString() : AbsolutePath(entry.source));
            m_files.insert(file, entry.name, false);
            m_kept.insert(entry.name, line);
            break;
        }
        case TJournalEntry::TKind::Write: {
            // Written again by this build already (a page another part made):
            // the part's own page must be made again too.
            const QByteArrayView line = lineOf(i, entry.name);
            const auto file = m_files.lowerBound(entry.name);
            const bool there = file != m_files.end() && file.key() == entry.name;
            if (line.isNull() || (there && !m_kept.contains(entry.name)))
                return false;
            if (!there) {
                m_files.insert(file, entry.name, false);
                m_holders.insert(prepared ? (*prepared)[size_t(i)].folded : entry.name.toLower(), QStringLiteral("\n"));
                m_kept.insert(entry.name, line);
            }
            break;
        }
        case TJournalEntry::TKind::Size:
            break;
        }
    }
    return true;
}

namespace {

bool IsPage(const QString& name)
{
    // Most of a shop's files are pictures: their last letter settles it.
    const char16_t last = name.isEmpty() ? u'\0' : name.back().toLower().unicode();
    if (last != u'm' && last != u'l' && last != u'p')
        return false;
    return name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".asp"), Qt::CaseInsensitive);
}

} // namespace

int TSiteOutput::PagesMade() const
{
    Collect(true);
    int n = 0;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        n += IsPage(it.key()) && !m_kept.contains(it.key()) ? 1 : 0;
    return n;
}

int TSiteOutput::PagesKept() const
{
    int n = 0;
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it)
        n += IsPage(it.key()) ? 1 : 0;
    return n;
}

int TSiteOutput::Written() const
{
    Collect(true);
    int n = 0;
    for (bool written : m_files)
        n += written ? 1 : 0;
    return n;
}

int TSiteOutput::Unchanged() const
{
    Collect(true);
    return int(m_files.size()) - Written();
}

namespace {

constexpr const char* ManifestHeader = "#quorvis-build 2";
// The last build to write into the folder finished.
constexpr const char* CompleteMark = "#complete";
// A file a complete build took away, its name following.
constexpr const char* RemovedMark = "#removed\t";
// The folder held no left copies when the list was written.
constexpr const char* CleanMark = "#clean";
// Added at the end of the list as a build begins to write: until the next
// list, the folder may hold copies a killed build left.
constexpr const char* WritingMark = "#writing";

// A file's size and time to the nanosecond, as one text; empty when it is not
// a file.
// Written into `out`, which has room for StateRoom characters; the length.
constexpr int StateRoom = 64;
int FormatState(const struct stat& st, char* out)
{
    char* at = out;
    char* const end = out + StateRoom;
    at = std::to_chars(at, end, qint64(st.st_size)).ptr;
    *at++ = ' ';
    at = std::to_chars(at, end, qint64(st.st_mtim.tv_sec)).ptr;
    *at++ = '.';
    at = std::to_chars(at, end, qint64(st.st_mtim.tv_nsec)).ptr;
    return int(at - out);
}

QByteArray StateOf(const struct stat& st)
{
    char text[StateRoom];
    return QByteArray(text, FormatState(st, text));
}

QByteArray FileState(const QString& file)
{
    struct stat st{};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QByteArray();
    return StateOf(st);
}

// The states of the files in one folder, looked up from the open folder
// rather than from the root for each of a large site's files.
class TFolderStates
{
public:
    explicit TFolderStates(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~TFolderStates()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFolderStates(const TFolderStates&) = delete;
    TFolderStates& operator=(const TFolderStates&) = delete;

    // `name` is relative to the folder.
    QByteArray State(const QByteArray& name) const
    {
        struct stat st{};
        if (m_fd < 0 || ::fstatat(m_fd, name.constData(), &st, 0) != 0 || !S_ISREG(st.st_mode))
            return QByteArray();
        return StateOf(st);
    }
    // Whether the file's state is `state`, without a copy of either: a
    // rebuild asks this of every file of a large site.
    bool Is(const char* name, QByteArrayView state) const
    {
        struct stat st{};
        if (m_fd < 0 || ::fstatat(m_fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            return false;
        char text[StateRoom];
        return QByteArrayView(text, FormatState(st, text)) == state;
    }

private:
    int m_fd;
};

// Whether a file lies in one of the folders, given as CleanFolders makes them.
bool IsUnder(const QString& file, const QStringList& cleanFolders)
{
    const QString clean = IsCleanAbsolute(file) ? file : QDir::cleanPath(file);
    for (const QString& folder : cleanFolders)
        if (clean.startsWith(folder))
            return true;
    return false;
}

QStringList CleanFolders(const QStringList& folders)
{
    QStringList clean;
    for (const QString& folder : folders)
        if (!folder.isEmpty())
            clean.append(TPaths::WithTrailingSlash(QDir::cleanPath(folder)));
    return clean;
}

// A build killed while it replaced a file leaves the file's temporary copy
// (TFileWriter names it "<file>.tmp<process>-<n>") beside it. A complete
// build looks in every folder it wrote to and takes such copies away, so
// that they are neither kept nor published; a file the build made itself
// is never one of them.
void RemoveLeftCopies(const QString& root, const QMap<QString, bool>& files)
{
    static const QRegularExpression leftCopy(QStringLiteral("\\.tmp[0-9]+-[0-9]+$"));
    // The names come in order, so a folder's files mostly follow each other.
    QSet<QString> folders;
    QStringView previous;
    bool first = true;
    for (auto it = files.keyBegin(); it != files.keyEnd(); ++it) {
        const qsizetype slash = it->lastIndexOf(QLatin1Char('/'));
        const QStringView folder = slash < 0 ? QStringView() : QStringView(*it).left(slash);
        if (first || folder != previous)
            folders.insert(folder.toString());
        previous = folder;
        first = false;
    }
    // Read with readdir: the pictures' folder of a large shop holds tens of
    // thousands of names, and only those with ".tmp" in them are looked at.
    for (const QString& folder : std::as_const(folders)) {
        const QString path = folder.isEmpty() ? root : TPaths::WithTrailingSlash(root) + folder;
        DIR* dir = ::opendir(QFile::encodeName(path).constData());
        if (!dir)
            continue;
        QStringList names;
        while (const dirent* entry = ::readdir(dir))
            if (std::strstr(entry->d_name, ".tmp"))
                names.append(QFile::decodeName(entry->d_name));
        ::closedir(dir);
        for (const QString& name : std::as_const(names)) {
            const QString relative = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
            const QString file = TPaths::WithTrailingSlash(path) + name;
            if (leftCopy.match(name).hasMatch() && !files.contains(relative) && QFileInfo(file).isFile())
                QFile::remove(file);
        }
    }
}

} // namespace

int TSiteOutput::Forget(bool complete, const QByteArray& inputs, const QStringList& watched, const QByteArray& record)
{
    return Forget(complete, [&] { return TKept{inputs, record}; }, watched);
}

int TSiteOutput::Forget(bool complete, const std::function<TKept()>& keptInputs, const QStringList& watched)
{
    Collect(true);
    const QString manifest = Path(QLatin1String(ManifestName));
    // A build that stopped before it wrote anything (a theme without a
    // template) leaves the list of the last build as it was.
    if (!complete && m_files.isEmpty() && QFileInfo::exists(manifest))
        return 0;
    int removed = 0;
    QStringList kept;
    QStringList gone;
    // A file of the last build that this one did not make: gone, and taken
    // away when the build is complete.
    const auto notMade = [&](const QString& name) {
        if (!complete) {
            kept.append(name);
            return;
        }
        gone.append(name);
        // Only what lies inside the folder: a damaged list cannot reach beyond it.
        const QString file = TPaths::Resolve(m_folder, name);
        if (file.isEmpty() || !TPaths::IsStrictlyInside(m_folder, file) || !QFileInfo(file).isFile())
            return;
        if (QFile::remove(file))
            ++removed;
    };
    QFile previous(manifest);
    if (m_lastBuild && m_lastBuild->read) {
        // The list as the build read it at its start (nothing else writes
        // it): a large shop's is some megabytes, not to be read twice. Both
        // it and this build's files are in name order, walked side by side.
        for (const QString& name : m_lastBuild->removed)
            if (!m_files.contains(name))
                gone.append(name);
        auto file = m_files.cbegin();
        for (const QString& name : m_lastBuild->names) {
            while (file != m_files.cend() && file.key() < name)
                ++file;
            if ((file == m_files.cend() || file.key() != name) && !m_files.contains(name))
                notMade(name);
        }
    } else if (previous.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = previous.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith(RemovedMark)) {
                const QString name = QString::fromUtf8(line.mid(qstrlen(RemovedMark)));
                if (!m_files.contains(name))
                    gone.append(name);
                continue;
            }
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QString name = QString::fromUtf8(line.left(line.indexOf('\t') < 0 ? line.size() : line.indexOf('\t')));
            if (!m_files.contains(name))
                notMade(name);
        }
    }
    // Copies are left only by a build killed while it wrote: after a build
    // that began in a clean folder and was not killed, there are none.
    const bool swept = complete && !m_cleanBefore;
    if (swept)
        RemoveLeftCopies(m_folder, m_files);
    // The map's names are in order already; those an incomplete build keeps
    // from the last one go in among them.
    QStringList names;
    if (!kept.isEmpty()) {
        names = m_files.keys() + kept;
        names.sort();
    }
    gone.sort();
    gone.removeDuplicates();
    QByteArray files;
    if (complete)
        files += QByteArray(CompleteMark) + '\n';
    if (swept || m_cleanBefore)
        files += QByteArray(CleanMark) + '\n';
    for (const QString& name : std::as_const(gone))
        files += RemovedMark + name.toUtf8() + '\n';
    const TFolderStates states(m_folder);
    // A large site's list is some megabytes: made in place, line by line,
    // about as long as the last one.
    files.reserve(files.size() + std::max<qsizetype>(m_files.size() * 48, m_lastBuild ? m_lastBuild->text.size() : 0));
    const auto addLine = [&](const QString& name) {
        // A file kept as the last build left it has the line it had then.
        const auto line = m_kept.constFind(name);
        if (line != m_kept.cend() && !line->isNull()) {
            files.append(*line);
            files += '\n';
            return;
        }
        const QByteArray bytes = name.toUtf8();
        files += bytes;
        files += '\t';
        files += states.State(bytes);
        files += '\n';
    };
    if (kept.isEmpty()) {
        for (auto it = m_files.keyBegin(); it != m_files.keyEnd(); ++it)
            addLine(*it);
    } else {
        for (const QString& name : std::as_const(names))
            addLine(name);
    }
    QByteArray list = QByteArray(ManifestHeader) + '\n';
    const TKept keep = keptInputs ? keptInputs() : TKept();
    if (complete && !keep.inputs.isEmpty() && m_failures.isEmpty()) {
        list += "#inputs " + keep.inputs + '\n';
        const QStringList folders = CleanFolders(watched);
        // In the order of the names they were copied under, as always.
        QList<std::pair<QString, QString>> outside;
        for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
            if (!IsUnder(it.value(), folders))
                outside.append({it.key(), it.value()});
        std::sort(outside.begin(), outside.end());
        for (const auto& [name, source] : std::as_const(outside))
            list += "#source " + FileState(source) + '\t' + source.toUtf8() + '\n';
        list += keep.record;
    }
    list += files;
    TFileWriter::WriteIfChanged(manifest, list);
    return removed;
}

TSiteOutput::TLastBuild TSiteOutput::LastBuild(const TRecordRead& recordRead) const
{
    TLastBuild last;
    QFile file(Path(QLatin1String(ManifestName)));
    if (!file.open(QIODevice::ReadOnly))
        return last;
    // Read whole and looked at in place: the list of a large shop holds tens
    // of thousands of lines, and what is kept of them points into it.
    TLastBuild found;
    found.text = file.readAll();
    const QByteArrayView text(found.text);
    qsizetype at = 0;
    const auto nextLine = [&] {
        if (at > text.size())
            return QByteArrayView();
        const qsizetype end = text.indexOf('\n', at);
        const QByteArrayView line = text.sliced(at, (end < 0 ? text.size() : end) - at);
        at = end < 0 ? text.size() + 1 : end + 1;
        return line;
    };
    if (nextLine() != ManifestHeader)
        return last;
    const QByteArrayView inputs = nextLine();
    if (at > text.size() || !inputs.startsWith("#inputs "))
        return last;
    // A damaged list proves nothing: the last build counts as unknown.
    const auto damaged = [] { return TLastBuild(); };
    found.inputs = inputs.sliced(8).toByteArray();
    const qsizetype room = text.count('\n');
    found.asLeft.reserve(room / 2);
    found.names.reserve(room / 2);
    bool sourcesIntact = true;
    bool filesIntact = true;
    bool clean = false;
    bool writing = false;
    const TFolderStates states(m_folder);
    bool told = !recordRead;
    // The name is looked up as a C string of its own.
    char name[4096];
    while (at <= text.size()) {
        const QByteArrayView line = nextLine();
        if (line.isEmpty() || line == CompleteMark)
            continue;
        if (line == CleanMark) {
            clean = true;
            continue;
        }
        if (line == WritingMark) {
            writing = true;
            continue;
        }
        if (line.startsWith(RemovedMark)) {
            found.removed.append(QString::fromUtf8(line.sliced(qstrlen(RemovedMark))));
            continue;
        }
        if (line.startsWith("#dep")) {
            found.record.append(line);
            continue;
        }
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return damaged();
        if (!told && line.front() != '#') {
            // The files come after the record.
            told = true;
            if (sourcesIntact)
                recordRead(found.text, found.record);
        }
        if (line.startsWith("#source ")) {
            const QByteArrayView state = line.sliced(8, tab - 8);
            if (state.isEmpty() || FileState(QString::fromUtf8(line.sliced(tab + 1))) != state)
                sourcesIntact = false;
            continue;
        }
        const QByteArrayView bytes = line.first(tab);
        const QByteArrayView state = line.sliced(tab + 1);
        // Only files inside the folder count.
        if (state.isEmpty() || bytes.contains("..") || bytes.startsWith('/') || bytes.size() >= qsizetype(sizeof name))
            return damaged();
        // Names are kept in UTF-8, the file system's encoding here.
        const QString decoded = QString::fromUtf8(bytes);
        std::memcpy(name, bytes.data(), size_t(bytes.size()));
        name[bytes.size()] = '\0';
        if (states.Is(name, state))
            found.asLeft.insert(decoded, line);
        else
            filesIntact = false;
        found.names.append(decoded);
    }
    found.read = true;
    found.clean = clean && !writing;
    found.sourcesIntact = sourcesIntact;
    found.intact = sourcesIntact && filesIntact;
    return found;
}

void TSiteOutput::BeginWriting(const TLastBuild& last)
{
    m_cleanBefore = false;
    if (!last.clean)
        return;
    // Added to the list as it is, without a copy: the list a large shop's
    // build keeps is some megabytes. When the line cannot be added, the
    // folder is looked through at the end as after any other build.
    const int fd = ::open(QFile::encodeName(Path(QLatin1String(ManifestName))).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    const QByteArray line = QByteArray(WritingMark) + '\n';
    const bool added = ::write(fd, line.constData(), size_t(line.size())) == ssize_t(line.size());
    ::close(fd);
    m_cleanBefore = added;
}

TSiteOutput::TBuildList TSiteOutput::ReadBuildList(const QString& folder)
{
    TBuildList list;
    QFile file(TPaths::WithTrailingSlash(folder) + QLatin1String(ManifestName));
    if (!file.open(QIODevice::ReadOnly))
        return list;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.at(0) != ManifestHeader)
        return list;
    // Names that could reach outside the folder are no names of a build.
    auto inside = [](const QString& name) {
        return !name.isEmpty() && !name.startsWith(u'/') && !name.contains(u'\\')
            && !name.split(u'/').contains(QStringLiteral(".."));
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line == CompleteMark) {
            list.complete = true;
        } else if (line.startsWith(RemovedMark)) {
            const QString name = QString::fromUtf8(line.mid(qstrlen(RemovedMark)));
            if (inside(name))
                list.removed.append(name);
        } else if (!line.isEmpty() && !line.startsWith('#')) {
            const QString name = QString::fromUtf8(line.left(line.indexOf('\t') < 0 ? line.size() : line.indexOf('\t')));
            if (inside(name))
                list.names.append(name);
        }
    }
    return list;
}

bool TSiteOutput::UpToDate(const TLastBuild& last, const QByteArray& inputs)
{
    if (inputs.isEmpty() || !last.intact || last.inputs != inputs)
        return false;
    // The list is written in name order: each name goes in at the end.
    for (const QString& name : last.names)
        m_files.insert(m_files.cend(), name, false);
    // Without their lines: `last` may not outlive this output.
    m_kept.clear();
    m_kept.reserve(last.names.size());
    for (const QString& name : last.names)
        m_kept.insert(name, QByteArrayView());
    return true;
}
