#include "TWebsiteImport.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "TVyoImport.h"
#include "TWebsites.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

QString WithoutSlash(const QString& folder)
{
    return folder.endsWith(u'/') && folder.size() > 1 ? folder.chopped(1) : folder;
}

QString MessageOf(const std::exception& error)
{
    if (const auto* quorvis = dynamic_cast<const EQuorvisError*>(&error))
        return quorvis->Message();
    return QString::fromLocal8Bit(error.what());
}

// The new website's folder with the template extracted into it, its store
// opened. Raises EQuorvisError with the folder removed again when any of it fails.
QString PrepareWebsite(TWebsites& websites, const QString& source, TProgress& progress)
{
    progress.Start(LangStr(1559), 0, false);
    QString folder;
    try {
        folder = websites.CreateFolder(progress);
    } catch (...) {
        progress.Finish();
        throw;
    }
    try {
        progress.Finish();
        progress.Start(LangStr(1560).arg(QFileInfo(source).fileName()), 0, false);
        if (!TWebsites::OpenFolder(folder)) {
            const QString why = TApp::Instance().LastAttachError();
            throw EQuorvisError(why.isEmpty() ? LangStr(1338) : why);
        }
        progress.Finish();
        return folder;
    } catch (...) {
        TApp::Instance().CloseDatabase();
        // Made here a moment ago: nothing of the merchant's is in it.
        QDir(WithoutSlash(folder)).removeRecursively();
        progress.Finish();
        throw;
    }
}

} // namespace

TWebsiteImport::TWebsiteImport(TWebsites& websites)
    : m_websites(websites)
{
}

TWebsiteImport::TOutcome TWebsiteImport::Import(const QString& source, TProgress& progress)
{
    TOutcome outcome;
    outcome.source = QFileInfo(source).absoluteFilePath();
    TApp& app = TApp::Instance();
    app.CloseDatabase();

    // An unknown source is turned away before any folder is made for it.
    std::unique_ptr<TVyoImport> engine;
    try {
        engine = std::make_unique<TVyoImport>(outcome.source);
    } catch (const std::exception& error) {
        outcome.message = MessageOf(error);
        return outcome;
    }
    outcome.release = int(engine->Release());

    try {
        outcome.folder = PrepareWebsite(m_websites, outcome.source, progress);
    } catch (const std::exception& error) {
        outcome.message = MessageOf(error);
        return outcome;
    }

    TWebsite row;
    row.path = outcome.folder;
    try {
        try {
            engine->Import(progress);
            outcome.result = TResult::Imported;
            row.name = engine->WebSiteName().trimmed().isEmpty() ? outcome.source : engine->WebSiteName();
            row.description = TWebsites::DescriptionFromRtf(engine->WebSiteDescription());
        } catch (const EImportFailureError& error) {
            outcome.result = TResult::Failed;
            outcome.message = error.Message();
            row.name = QStringLiteral("Failed Import : ") + outcome.source;
            row.description = row.name;
        }
        app.CloseDatabase();
        outcome.name = row.name;
        outcome.description = row.description;
        outcome.websiteID = m_websites.Add(row);
        // Only a source whose website is listed counts as imported: otherwise
        // the next import would offer it unticked.
        if (outcome.result == TResult::Imported)
            app.Settings().Write(QStringLiteral("Imported Files"), outcome.source, outcome.folder);
    } catch (const std::exception& error) {
        app.CloseDatabase();
        QDir(WithoutSlash(outcome.folder)).removeRecursively();
        TOutcome skipped;
        skipped.source = outcome.source;
        skipped.release = outcome.release;
        skipped.message = MessageOf(error);
        skipped.warnings = engine->Warnings();
        return skipped;
    } catch (...) {
        // What the progress throws goes on to its caller, with no website
        // left open or half made.
        app.CloseDatabase();
        QDir(WithoutSlash(outcome.folder)).removeRecursively();
        throw;
    }
    outcome.counts = engine->Counts();
    outcome.warnings = engine->Warnings();
    outcome.logFile = engine->LogFile();
    return outcome;
}

void TWebsiteImport::Finish()
{
    TApp::Instance().CloseDatabase();
}
