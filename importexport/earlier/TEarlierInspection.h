#pragma once

#include "TEarlierRelease.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the readers find in a website of an earlier release, read without
// changing anything: for the merchant to see before importing it, and for
// scripts (quorvis-cli import-website --inspect). No password is kept.
struct TEarlierInspection
{
    QString source;
    TEarlierRelease::Code release = TEarlierRelease::Unknown;
    QString title;       // WWWTitle
    QString websiteName; // the vyoTolvane company's website name
    QString ftpHost;
    qint64 ftpPort = 0;
    // As the import would take them: categories by name (letter case and
    // blanks around ignored) for 2.01 to 3.02, the category rows for
    // vyoTolvane; pages of the 3.02 page table or the vyoTolvane page rows
    // other than the cart's page.
    qint64 categories = 0;
    qint64 products = 0;
    qint64 pages = 0;
    qint64 taxes = 0;
    // vyoTolvane: each table of "wwwDB" read, with its rows.
    QList<QPair<QString, qint64>> tables;
    // What the readers could not read as it stood, and the messages they
    // would have shown the merchant, each once.
    QStringList warnings;

    // Throws EEarlierFileError when the release is unknown (1543) or a file
    // the import cannot go without is missing or damaged; nothing is shown
    // to the merchant meanwhile, and nothing written.
    static TEarlierInspection Inspect(const QString& sourcePath);
};
