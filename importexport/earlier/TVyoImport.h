#pragma once

#include "EQuorvisError.h"
#include "TEarlierRelease.h"
#include "TEarlierTable.h"
#include "TProgress.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The source is no website of an earlier release (language string 1543).
class EInvalidWebsiteError : public EQuorvisError
{
public:
    using EQuorvisError::EQuorvisError;
};

// The import stopped: "Import Failed: " and why.
class EImportFailureError : public EQuorvisError
{
public:
    using EQuorvisError::EQuorvisError;
};

// Takes one website of an earlier release over into the store the
// application object has open (a new website made from the template): the
// merchant's settings, the FTP site, freight, categories, products, taxes,
// pages, payment methods, custom fields and workflows, and the pictures.
//
// Everything is stored in one transaction: an import that fails leaves the
// store as it was and removes the files it copied, so a website is either
// taken over whole or not at all. What could not be taken over as it stood
// (and why an import failed) is written to "Log.txt" in the website's folder.
// No widgets: messages the readers show go through TMessenger.
class TVyoImport
{
public:
    // Tells the release from the source; raises EInvalidWebsiteError for
    // anything else, before anything is written.
    explicit TVyoImport(const QString& sourcePath);

    TEarlierRelease::Code Release() const { return m_release; }
    const QString& Source() const { return m_source; }

    // Runs the release's readers and stores what they read. The progress
    // starts with the number of steps (language string 1561), moves to each
    // step, may get a new number of steps and is finished at the end, also
    // after a failure. Raises EImportFailureError ("Import Failed: " + why)
    // when anything stops it; the store is then as it was before.
    bool Import(TProgress& progress = TProgress::None());

    // Set by Import.
    const QString& WebSiteName() const { return m_webSiteName; }
    const QString& WebSiteDescription() const { return m_webSiteDescription; }
    // The source's product table as read (releases 2.01 to 3.02).
    const TEarlierTable& Products() const { return m_products; }
    // What was stored, each kind with its count ("categories", "products", ...).
    const QList<QPair<QString, qint64>>& Counts() const { return m_counts; }
    // What the readers and the import could not take over as it stood, each once.
    const QStringList& Warnings() const { return m_warnings; }
    // The Log.txt written; empty when none could be written.
    const QString& LogFile() const { return m_logFile; }

    // Folders below "Res" or "Images" deeper than this are not copied.
    static constexpr int MaxPictureDepth = 16;

private:
    friend class TVyoImportRun;

    QString m_source;
    TEarlierRelease::Code m_release = TEarlierRelease::Unknown;
    QString m_webSiteName;
    QString m_webSiteDescription;
    TEarlierTable m_products;
    QList<QPair<QString, qint64>> m_counts;
    QStringList m_warnings;
    QString m_logFile;
};
