#pragma once

#include "TProgress.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TWebsites;

// Takes one website of an earlier release over into a new website of its own:
// a new numbered folder with the template extracted into it, its store
// opened, the earlier website imported into it (TVyoImport), the source
// remembered under the settings' "Imported Files", and the new website listed
// under its imported name, or as "Failed Import : " + the source when the
// import failed. The selection window's import and `quorvis-cli
// import-website` both go through here, one source after another, and call
// Finish() after the last. No widgets: nothing is shown, callers show the
// outcome.
class TWebsiteImport
{
public:
    enum class TResult {
        Imported, // a new website, listed under its imported name
        Failed,   // the import failed: the new website is listed as "Failed Import : " + source
        Skipped   // not a website of an earlier release, or the folder or its store could not be made: nothing listed, no folder left
    };

    struct TOutcome
    {
        QString source;
        TResult result = TResult::Skipped;
        int release = 5;         // TEarlierRelease::Code; 5 when unknown
        qint64 websiteID = 0;    // the new row of "Websites" (Imported, Failed)
        QString folder;          // the new website's folder (Imported, Failed)
        QString name;            // as listed
        QString description;     // as listed
        // Why it failed or was skipped, as the merchant is to read it. For
        // Failed: the import's own message ("Import Failed: ...").
        QString message;
        QString logFile;         // the import's Log.txt, in the new folder; empty when none was written
        // What was taken over, each kind with its count ("categories", "products", ...).
        QList<QPair<QString, qint64>> counts;
        // What the readers and the import could not take over as it stood.
        QStringList warnings;
    };

    // On the websites list given (the selection window's, or the CLI's on the
    // program's common database).
    explicit TWebsiteImport(TWebsites& websites);

    // The whole sequence for one source. The progress shows its stages
    // (language strings 1559, 1560 and 1561) and the import's steps.
    // Whatever happens, no website is left open when it returns (the one open
    // before is closed at the start); it throws nothing but what the
    // progress itself throws.
    TOutcome Import(const QString& source, TProgress& progress = TProgress::None());

    // After the last source: the application object's store is detached, so
    // the merchant chooses which website to open.
    static void Finish();

private:
    TWebsites& m_websites;
};
