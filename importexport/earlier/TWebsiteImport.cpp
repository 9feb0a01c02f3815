#include "TWebsiteImport.h"

// Placeholder until the import engine lands: every source is skipped.
TWebsiteImport::TWebsiteImport(TWebsites& websites)
    : m_websites(websites)
{
}

TWebsiteImport::TOutcome TWebsiteImport::Import(const QString& source, TProgress&)
{
    TOutcome outcome;
    outcome.source = source;
    outcome.message = QStringLiteral("The import of earlier websites is not available yet.");
    return outcome;
}

void TWebsiteImport::Finish()
{
}
