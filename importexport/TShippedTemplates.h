#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TImportTemplate;
class TImportTemplates;
class TExportTemplate;
class TExportTemplates;
template <class T>
class TRef;

// Import templates for the product files of the shop systems merchants come
// from, offered beside a store's own templates and saved into the store the
// first time one is used.
struct TShippedTemplate
{
    QString name;
    QString description;
    int kind = 0;
    QList<QPair<QString, QString>> maps; // source column, destination
};

// An export template offered beside the store's own, saved into the store
// the first time it is used.
struct TShippedExportTemplate
{
    QString name;
    QString description;
    int driver = 0;
    int kind = 0;
};

namespace TShippedTemplates {

const QList<TShippedTemplate>& All();
// The template of that name (letter case ignored), or nullptr.
const TShippedTemplate* Find(const QString& name);
// Saves the template into the store, reading the text file given.
TRef<TImportTemplate> Install(TImportTemplates& templates, const TShippedTemplate& shipped, const QString& sourceFile);

const QList<TShippedExportTemplate>& Exports();
const TShippedExportTemplate* FindExport(const QString& name);
// Saves the export template into the store and gives the store's row.
TRef<TExportTemplate> InstallExport(TExportTemplates& templates, const TShippedExportTemplate& shipped);

} // namespace TShippedTemplates
