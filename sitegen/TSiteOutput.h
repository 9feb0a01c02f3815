#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The output folder of a site build and what the build put into it: each
// file by its name in the folder (always "/" and the letters the build gives
// it), whether it was written or already right, and the files that could not
// be copied. Generated files are written only when their bytes differ, and
// copies keep their source's date, so that an unchanged site keeps its dates
// and publishing sends nothing again.
//
// The folder keeps a list of the files its builds wrote (".quorvis-build"),
// so that a later build removes the pages of products, categories and pages
// that are gone, and never a file the merchant put there.
//
// Files are compared, written and copied by a thread of their own while the
// build makes the next pages; Finish waits for it. Everything that reports
// on the files (Files, Written, Failures, Forget...) waits for it first.
class TSiteOutput
{
public:
    explicit TSiteOutput(const QString& folder);
    ~TSiteOutput();
    TSiteOutput(const TSiteOutput&) = delete;
    TSiteOutput& operator=(const TSiteOutput&) = delete;

    // Ends with "/".
    const QString& Folder() const { return m_folder; }
    QString Path(const QString& name) const { return m_folder + name; }

    // A file that cannot be written raises EQuorvisError, from this call or a
    // later Write or Finish.
    void Write(const QString& name, const QByteArray& bytes);
    // A copy that cannot be made is recorded in Failures(). `pictureSize`,
    // when the copy is a picture whose size was read, goes into a capture's
    // journal, so that the build playing it back need not read it again.
    void Copy(const QString& source, const QString& name, const std::optional<QSize>& pictureSize = std::nullopt);
    // The name under which the file `source` goes into the folder: `name`
    // itself unless another file has it (in letters of any case, as the
    // shop's server may not tell them apart), else "red-2.jpg", "red-3.jpg"...
    // Two pictures of one name from different folders so stay two pictures.
    QString NameFor(const QString& source, const QString& name) const;
    // Waits until every file given is written or copied; raises EQuorvisError
    // when one could not be written.
    void Finish();
    // A file another routine wrote or found right (true: written).
    void Record(const QString& name, bool written);

    // What a part of the build (a category's pages) did to the folder, in
    // order: the names it was given for files (NameFor), the files it copied
    // and those it wrote. Played back by a later build that does not make
    // that part again, so that the names chosen after it come out the same.
    struct TJournalEntry
    {
        // Size: a picture's size attributes as a page of a capture was given
        // them (in `requested`); never kept in a build's record.
        enum class TKind : char { Name = 'N', Copy = 'K', Write = 'W', Size = 'Z' };
        TKind kind = TKind::Write;
        QString source;
        QString requested;
        QString name;
        // What a capture would have written.
        QByteArray bytes;
        // The size of a picture a capture copied, as its producer read it.
        std::optional<QSize> pictureSize;
    };
    using TJournal = QList<TJournalEntry>;
    void BeginJournal();
    TJournal EndJournal();
    void RecordFailure(const QString& message) { m_failures.append(message); }

    // A stand-in that writes and copies nothing: it starts from what `from`
    // holds now and keeps, in its journal, the bytes of every file it is
    // given, so that pages made on another thread can be played into the
    // real output in order, or thrown away. Made on the thread of `from`.
    static std::unique_ptr<TSiteOutput> Capture(const TSiteOutput& from);
    bool Capturing() const { return m_capture; }
    // A picture's size attributes given to a page of a capture.
    void NoteSize(const QString& name, const QString& attributes) const;

    // The file this build copies or copied under `name`; empty for a file it
    // generated or was not given.
    QString SourceOf(const QString& name) const { return m_sources.value(name); }
    // Whether this build has already written, copied or found right this file.
    bool Has(const QString& name) const { return m_files.contains(name); }
    const QMap<QString, bool>& Files() const;
    const QStringList& Failures() const;
    int Written() const;
    int Unchanged() const;

    // Remembers what this build wrote. A complete build first removes the
    // files an earlier build wrote that this one did not; an incomplete one
    // removes nothing and remembers both. The number removed.
    //
    // `inputs` is the digest of what the build was made from (TBuildInputs),
    // given only for a complete build without failures; it is kept with the
    // size and time of every file, and with those of every file copied in
    // from outside `watched` (folders the digest covers already), so that
    // UpToDate can tell later that nothing changed.
    // `record` (TBuildRecord's lines) is kept with the inputs, and only with them.
    int Forget(bool complete, const QByteArray& inputs = QByteArray(), const QStringList& watched = QStringList(),
               const QByteArray& record = QByteArray());
    // The same, with the inputs and the record asked for only once the files
    // gone are removed and the new list's lines are made, so that a build can
    // look at its inputs again meanwhile (on another thread: this one touches
    // nothing but the folder). Empty inputs keep none.
    struct TKept
    {
        QByteArray inputs;
        QByteArray record;
    };
    int Forget(bool complete, const std::function<TKept()>& kept, const QStringList& watched);
    // What the last complete build left, as its list says: the digest of its
    // inputs (empty when it kept none), and whether every file it made, and
    // every file it copied from elsewhere, is still as it left it. Reads only
    // files, so it may run on another thread while the digest is made.
    struct TLastBuild
    {
        QByteArray inputs;
        bool intact = false;
        QStringList names;
        // Every file copied from outside the watched folders is as it was.
        bool sourcesIntact = false;
        // The list as read: the lines below point into it.
        QByteArray text;
        // The files of the list that are still as the build left them, with
        // their lines there (name, tab, size and time).
        QHash<QString, QByteArrayView> asLeft;
        // The files it took away, as its list carries them on.
        QStringList removed;
        // The whole list was read (it kept its inputs and is not damaged):
        // names and removed are all it holds.
        bool read = false;
        // The lines the build kept for TBuildRecord, in order.
        QList<QByteArrayView> record;
        // No copy a killed build leaves (TFileWriter's "<file>.tmp<process>-<n>")
        // can be in the folder: the build that wrote the list left none, and
        // no build began to write since.
        bool clean = false;
    };
    // `recordRead`, when given, is told the record's lines (pointing into
    // `text`, which it may keep) as soon as they are read and the list has
    // kept its inputs and found every file copied from elsewhere as it was so
    // far, before the files are looked at, so that the record can be read
    // meanwhile. What LastBuild returns is what counts.
    using TRecordRead = std::function<void(const QByteArray& text, const QList<QByteArrayView>& lines)>;
    TLastBuild LastBuild(const TRecordRead& recordRead = {}) const;
    // Said before the build writes anything into the folder: a build killed
    // from here on may leave copies of files it was replacing, and the list
    // says so (a line at its end) until a complete build takes them away.
    // Only a build that knows the folder was clean looks for none: every
    // other complete build looks in every folder it wrote to.
    void BeginWriting(const TLastBuild& last);
    // The folder's list as publishing reads it: whether the last build that
    // wrote into the folder was complete, the files it made, and every file
    // a complete build took away since (a deleted product's page), so that
    // the server loses only those and never a file that merely went missing here.
    struct TBuildList
    {
        bool complete = false;
        QStringList names;
        QStringList removed;
    };
    static TBuildList ReadBuildList(const QString& folder);
    // True when the last complete build had these inputs and left its files
    // intact; they then count as found right.
    bool UpToDate(const TLastBuild& last, const QByteArray& inputs);
    bool UpToDate(const QByteArray& inputs) { return UpToDate(LastBuild(), inputs); }
    // Plays back what a part of the last build did, with the files it wrote
    // kept as they are: false, part way, when a name would now come out
    // otherwise or a file is not as that build left it; the part must then be
    // made again (which gives the same names to what was played back).
    // `prepared`, when given, is Prepare's answer for the journal and `last`.
    struct TPrepared
    {
        // The entry's file's line in the last list when it is as that build
        // left it; null otherwise.
        QByteArrayView line;
        // The name as names are compared (in any letter case), and the
        // source's absolute path.
        QString folded;
        QString from;
    };
    using TPreparation = std::vector<TPrepared>;
    bool Replay(const TJournal& journal, const TLastBuild& last, const TPreparation* prepared = nullptr);
    // What playing the journal back looks up that depends on nothing but the
    // journal and the last build: worked out on another thread while the
    // parts before it are played back. Touches nothing of the output.
    static TPreparation Prepare(const TJournal& journal, const TLastBuild& last);
    // The pages (.htm, .html, .asp) this build made, and those it kept.
    int PagesMade() const;
    int PagesKept() const;
    static constexpr const char* ManifestName = ".quorvis-build";

private:
    class TWorker;
    // Takes in what the worker has done so far; waits for all of it when `wait`.
    void Collect(bool wait) const;
    void ThrowIfFailed();

    struct TCaptureTag
    {
    };
    TSiteOutput(const QString& folder, TCaptureTag);

    QString m_folder;
    bool m_capture = false;
    std::unique_ptr<TWorker> m_worker;
    mutable QMap<QString, bool> m_files;
    // Where each copied file came from.
    QHash<QString, QString> m_sources;
    // Every name given, in lower case, with the file copied under it (a
    // generated file has none).
    QHash<QString, QString> m_holders;
    mutable QStringList m_failures;
    // The files the last build left that this one takes as they are, with
    // their lines in its list (a null line when the list gave none).
    QHash<QString, QByteArrayView> m_kept;
    // What the last name given to a copy was, for the copy's own entry
    // played back right after it.
    struct TNamed
    {
        QString source;
        QString name;
        QString folded;
        QString from;
    };
    mutable TNamed m_lastNamed;
    QString NameFor(const QString& source, const QString& name, TNamed* named, const TPrepared* prepared = nullptr) const;
    // The last build's list as played back from (it outlives this build's
    // Forget): the lines of the files kept, and the names it held.
    const TLastBuild* m_lastBuild = nullptr;
    // The folder held no left copies when this build began to write (BeginWriting).
    bool m_cleanBefore = false;
    mutable TJournal m_journal;
    // The entries noted in the journal so far, by what they say (the
    // strings are shared with the entries, not copied).
    struct TNoted
    {
        TJournalEntry::TKind kind;
        QString source;
        QString requested;
        QString name;
        bool operator==(const TNoted& other) const
        {
            return kind == other.kind && name == other.name && requested == other.requested && source == other.source;
        }
        friend size_t qHash(const TNoted& noted, size_t seed = 0)
        {
            return qHashMulti(seed, char(noted.kind), noted.source, noted.requested, noted.name);
        }
    };
    mutable QSet<TNoted> m_noted;
    void Note(const TJournalEntry& entry) const;
    bool m_journaling = false;
    mutable QString m_writeError;
};
