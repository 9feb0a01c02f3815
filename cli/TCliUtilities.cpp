// quorvis-cli resize, backup, verify and restore.

#include "TCliCommands.h"
#include "TCliSupport.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TDatabaseBackup.h"
#include "TDatabaseVerify.h"
#include "TGlobalResourceManager.h"
#include "TImageResizer.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TResizerSettings.h"
#include "TUserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

using TCli::Err;
using TCli::Out;
using TCli::Refuse;

// The picture or stage being worked on, as a line on standard error.
class TLineProgress : public TProgress
{
public:
    // Progress goes to standard error, so standard output holds only the results a script reads.
    void SetText(const QString& text) override { Err(QStringLiteral("  ") + text); }
};

using TArguments = TCli::TCommandLine;
using TCli::ParseCommandLine;

// Case-insensitive: "JPG" and "Jpeg" both give Jpeg. On an unknown name it returns false and
// leaves *format as it was.
bool ParseFormat(const QString& text, TPictureFormat* format)
{
    const QString t = text.toLower();
    if (t == u"jpg" || t == u"jpeg")
        *format = TPictureFormat::Jpeg;
    else if (t == u"gif")
        *format = TPictureFormat::Gif;
    else
        return false;
    return true;
}

// Options over the settings the resizer window keeps; empty when all are understood.
QString ApplyResizeOptions(const TArguments& a, TResizerSettings& s)
{
    // An absent option counts as understood and leaves the target alone. A present one must parse
    // whole as an integer: "80%" leaves the target unchanged and returns false. No range is
    // checked here.
    auto number = [&](const QString& name, int* target) -> bool {
        if (!a.values.contains(name))
            return true;
        bool ok = false;
        const int v = a.values.value(name).toInt(&ok);
        if (ok)
            *target = v;
        return ok;
    };
    // Only digits, a lowercase x and digits are accepted. "120x90" gives a 120 by 90 box, while
    // "120X90" or "120 x 90" is refused.
    if (a.values.contains(QStringLiteral("thumb-size"))) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(a.values.value(QStringLiteral("thumb-size")));
        if (!m.hasMatch())
            return QStringLiteral("--thumb-size is WIDTHxHEIGHT");
        s.thumbBox = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    // The value is lowered first, so "640X480" and "Unscaled" are accepted.
    if (a.values.contains(QStringLiteral("large-size"))) {
        const QString v = a.values.value(QStringLiteral("large-size")).toLower();
        if (v == u"480x360")
            s.largeSize = TResizerSettings::LargeSize::Box480x360;
        else if (v == u"640x480")
            s.largeSize = TResizerSettings::LargeSize::Box640x480;
        else if (v == u"unscaled")
            s.largeSize = TResizerSettings::LargeSize::Unscaled;
        else
            return QStringLiteral("--large-size is 480x360, 640x480 or unscaled");
    }
    // The same three numbered options and two flags apply to each output under its prefix.
    // --thumb-quality sets s.thumbnail.quality, --no-large clears s.large.required, and
    // --thumb-stretch clears s.thumbnail.keepProportions.
    for (const auto& [prefix, output] : {std::pair<QString, TOutputSettings*>{QStringLiteral("thumb"), &s.thumbnail},
                                         std::pair<QString, TOutputSettings*>{QStringLiteral("large"), &s.large}}) {
        if (a.values.contains(prefix + QStringLiteral("-format"))
            && !ParseFormat(a.values.value(prefix + QStringLiteral("-format")), &output->format))
            return QStringLiteral("--%1-format is jpg or gif").arg(prefix);
        if (!number(prefix + QStringLiteral("-quality"), &output->quality))
            return QStringLiteral("--%1-quality is a number from 1 to 100").arg(prefix);
        if (!number(prefix + QStringLiteral("-border"), &output->borderThickness))
            return QStringLiteral("--%1-border is a number of pixels").arg(prefix);
        if (a.flags.contains(QStringLiteral("no-") + prefix))
            output->required = false;
        if (a.flags.contains(prefix + QStringLiteral("-stretch")))
            output->keepProportions = false;
    }
    // --quality is read after the loop, so it wins over both outputs: "--thumb-quality 60
    // --quality 90" leaves both at 90.
    if (!number(QStringLiteral("quality"), &s.thumbnail.quality) || !number(QStringLiteral("quality"), &s.large.quality))
        return QStringLiteral("--quality is a number from 1 to 100");
    // Clamp runs last, so it sees every option laid over the stored settings.
    s.Clamp();
    return QString();
}

} // namespace

// Every option is checked before the resizer exists, so a wrong option ends with exit code 2
// before any picture is written.
int TCliCommands::Resize(const QStringList& arguments)
{
    const TArguments a = ParseCommandLine(arguments,
                                        {QStringLiteral("dest"), QStringLiteral("thumb-size"), QStringLiteral("large-size"),
                                         QStringLiteral("thumb-format"), QStringLiteral("large-format"),
                                         QStringLiteral("thumb-quality"), QStringLiteral("large-quality"),
                                         QStringLiteral("quality"), QStringLiteral("thumb-border"),
                                         QStringLiteral("large-border")},
                                        {QStringLiteral("no-thumb"), QStringLiteral("no-large"),
                                         QStringLiteral("thumb-stretch"), QStringLiteral("large-stretch")});
    if (!a.error.isEmpty())
        return Refuse(a.error);
    if (a.positional.isEmpty())
        return Refuse(QStringLiteral("resize takes a picture or a folder of pictures"));
    if (!a.values.contains(QStringLiteral("dest")))
        return Refuse(QStringLiteral("resize needs --dest DIR"));

    TProgramFolders::Seed();
    const TUserSettings stored(TResizerSettings::DefaultFileName());
    // The starting point is what the resizer window stored, so options change only what they name.
    TResizerSettings settings = TResizerSettings::Load(stored, TProgramFolders::ProgramFolder());
    const QString problem = ApplyResizeOptions(a, settings);
    if (!problem.isEmpty())
        return Refuse(problem);
    const QString destination = a.values.value(QStringLiteral("dest"));

    try {
        const TImageResizer resizer(settings);
        TLineProgress progress;
        TResizeReport report;
        // A single folder is resized as a batch. Otherwise every word must be a file, and all are
        // checked before any is resized, so one wrong name refuses the whole run with code 2. Two
        // folders given together fail that check.
        if (a.positional.size() == 1 && QFileInfo(a.positional.first()).isDir()) {
            report = resizer.Batch(a.positional.first(), destination, progress);
        } else {
            for (const QString& file : a.positional) {
                if (!QFileInfo(file).isFile())
                    return Refuse(QStringLiteral("%1 is not a picture file").arg(QDir::toNativeSeparators(file)));
            }
            report = resizer.ResizeFiles(a.positional, destination, progress);
        }
        for (const QString& file : report.written)
            Out(QDir::toNativeSeparators(file));
        for (const QString& line : report.problems)
            Err(line);
        Out(QStringLiteral("resized %1, skipped %2, failed %3").arg(report.resized).arg(report.skipped).arg(report.failed));
        // A cancelled run or any failure gives 1. Skipped pictures alone still give 0.
        return report.failed > 0 || report.cancelled ? 1 : 0;
    } catch (const EQuorvisError& e) {
        Err(QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}

int TCliCommands::Backup(const QStringList& arguments)
{
    const TArguments a = ParseCommandLine(arguments, {}, {QStringLiteral("no-pictures")});
    if (!a.error.isEmpty())
        return Refuse(a.error);
    if (a.positional.size() != 2)
        return Refuse(QStringLiteral("backup takes a website folder and the archive to write"));
    TDatabaseBackup::TOptions options;
    // Pictures go into the archive unless --no-pictures is given.
    options.pictures = !a.flags.contains(QStringLiteral("no-pictures"));
    try {
        TLineProgress progress;
        const TBackupManifest manifest = TDatabaseBackup::Backup(a.positional.at(0), a.positional.at(1), progress, options);
        Out(LangStr(978));
        // Tables with no rows are left out. Each listed table is a name and a count separated by a
        // tab.
        for (auto it = manifest.rowCounts.begin(); it != manifest.rowCounts.end(); ++it) {
            if (it.value() > 0)
                Out(QStringLiteral("%1\t%2").arg(it.key()).arg(it.value()));
        }
        Out(QStringLiteral("files\t%1").arg(manifest.files.size()));
        return 0;
    } catch (const EQuorvisError& e) {
        Err(QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}

// An existing file is taken as an archive and only checked. Anything else, a folder or a missing
// path, goes through OpenWebsite, which reports a path that is not a folder.
int TCliCommands::Verify(const QStringList& arguments)
{
    const TArguments a = ParseCommandLine(arguments, {}, {});
    if (!a.error.isEmpty())
        return Refuse(a.error);
    if (a.positional.size() != 1)
        return Refuse(QStringLiteral("verify takes a website folder or a backup archive"));
    const QString target = QFileInfo(a.positional.first()).absoluteFilePath();
    try {
        if (QFileInfo(target).isFile()) {
            const TBackupManifest manifest = TDatabaseBackup::VerifyArchive(target);
            Out(QStringLiteral("The archive is sound: made %1 by %2.")
                    .arg(manifest.made.toString(Qt::ISODate), manifest.program));
            for (auto it = manifest.rowCounts.begin(); it != manifest.rowCounts.end(); ++it) {
                if (it.value() > 0)
                    Out(QStringLiteral("%1\t%2").arg(it.key()).arg(it.value()));
            }
            Out(QStringLiteral("files\t%1").arg(manifest.files.size()));
            return 0;
        }
        // The application object is made only for a folder, after the archive case has returned.
        TApp application;
        if (!TCli::OpenWebsite(target))
            return 1;
        TLineProgress progress;
        const TVerifyReport report = TDatabaseVerify::Run(application, progress);
        Out(report.Summary());
        // The safety copy's path is printed so the store as it was before verifying can be found.
        Out(QStringLiteral("The store as it was is kept in %1").arg(QDir::toNativeSeparators(report.safetyCopy)));
        return 0;
    } catch (const EQuorvisError& e) {
        Err(QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}

int TCliCommands::Restore(const QStringList& arguments)
{
    const TArguments a = ParseCommandLine(arguments, {}, {QStringLiteral("replace")});
    if (!a.error.isEmpty())
        return Refuse(a.error);
    if (a.positional.size() != 2)
        return Refuse(QStringLiteral("restore takes a backup archive and a website folder"));
    // Only the folder is made absolute; the archive path is passed on as given.
    const QString folder = QFileInfo(a.positional.at(1)).absoluteFilePath();
    try {
        TLineProgress progress;
        const bool replace = a.flags.contains(QStringLiteral("replace"));
        // Without --replace the archive goes through RestoreInto, and with it through
        // RestoreReplacing. The line about the kept store is printed only in the second case.
        const TBackupManifest manifest = replace ? TDatabaseBackup::RestoreReplacing(a.positional.at(0), folder, progress)
                                                 : TDatabaseBackup::RestoreInto(a.positional.at(0), folder, progress);
        Out(QStringLiteral("Restored the backup of %1 into %2.")
                .arg(manifest.made.toString(Qt::ISODate), QDir::toNativeSeparators(folder)));
        if (replace)
            Out(QStringLiteral("The store as it was is kept as store.db.pre-restore."));
        return 0;
    } catch (const EQuorvisError& e) {
        Err(QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}
