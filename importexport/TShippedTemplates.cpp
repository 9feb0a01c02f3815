/*
 * Holds the built-in templates: two CSV import templates that map columns of other shop systems'
 * product exports to fields, and one product feed export template. Find and FindExport look a
 * template up by name, trimmed and case-insensitive, and return pointers into static lists built
 * once on first use. Install writes a new import template that reads the given CSV file, on every
 * call. InstallExport returns an export template already stored under the same name, or inserts
 * one and reads it back.
 */
#include "TShippedTemplates.h"

#include "TDatabase.h"
#include "TExportTemplates.h"
#include "TImportTemplates.h"
#include "TPaths.h"

#include <QFileInfo>

const QList<TShippedTemplate>& TShippedTemplates::All()
{
    // The columns are those of the files these systems export. A product
    // type or category path becomes the category tree ("Flowers > Roses").
    static const QList<TShippedTemplate> templates{
        {QStringLiteral("Shopify products"), QStringLiteral("Products from a Shopify product CSV file"), 3,
         {{QStringLiteral("Handle"), QStringLiteral("Code")},
          {QStringLiteral("Title"), QStringLiteral("Name")},
          {QStringLiteral("Body (HTML)"), QStringLiteral("LongDescription")},
          {QStringLiteral("Type"), QStringLiteral("CategoryPath")},
          {QStringLiteral("Variant Price"), QStringLiteral("Cost")},
          {QStringLiteral("Image Src"), QStringLiteral("LargeImage")}}},
        {QStringLiteral("WooCommerce products"), QStringLiteral("Products from a WooCommerce product CSV file"), 3,
         {{QStringLiteral("SKU"), QStringLiteral("Code")},
          {QStringLiteral("Name"), QStringLiteral("Name")},
          {QStringLiteral("Published"), QStringLiteral("Enabled")},
          {QStringLiteral("Short description"), QStringLiteral("ShortDescription")},
          {QStringLiteral("Description"), QStringLiteral("LongDescription")},
          {QStringLiteral("Regular price"), QStringLiteral("Cost")},
          {QStringLiteral("Categories"), QStringLiteral("CategoryPath")},
          {QStringLiteral("Images"), QStringLiteral("LargeImage")}}},
    };
    return templates;
}

const TShippedTemplate* TShippedTemplates::Find(const QString& name)
{
    // Only the name asked for is trimmed; the shipped names are compared as they stand.
    for (const TShippedTemplate& t : All())
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

TRef<TImportTemplate> TShippedTemplates::Install(TImportTemplates& templates, const TShippedTemplate& shipped,
                                                  const QString& sourceFile)
{
    const QFileInfo source(sourceFile);
    // No existing template is looked for, so each call adds another one.
    TRef<TImportTemplate> t = templates.NewTemplate();
    t->SetName(shipped.name);
    t->SetDescription(shipped.description);
    t->SetImportType(shipped.kind);
    t->SetDriverID(int(TImportDriver::Csv));
    t->SetConnectionString(TImportTemplate::StandardConnectionString(TImportDriver::Csv));
    // The folder, with a trailing slash, is the source path and the file name is the table, which
    // is how the CSV driver finds the file.
    t->SetSourcePath(TPaths::WithTrailingSlash(source.absolutePath()));
    t->SetTable(source.fileName());
    // The template and the shipped column mappings are saved together.
    t->SaveWithMappings(shipped.maps);
    return t;
}

const QList<TShippedExportTemplate>& TShippedTemplates::Exports()
{
    static const QList<TShippedExportTemplate> templates{
        {QStringLiteral("Google Merchant Center feed"),
         QStringLiteral("Tab-separated feed for Google Merchant Center"),
         int(TExportDriver::ProductFeed), int(TExportKind::Products)},
    };
    return templates;
}

const TShippedExportTemplate* TShippedTemplates::FindExport(const QString& name)
{
    for (const TShippedExportTemplate& t : Exports())
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

TRef<TExportTemplate> TShippedTemplates::InstallExport(TExportTemplates& templates, const TShippedExportTemplate& shipped)
{
    // A template already stored under this name is returned unchanged, so repeated installs never
    // duplicate it.
    if (TRef<TExportTemplate> installed = templates.FindByName(shipped.name))
        return installed;
    // Inserted straight into the table with bound parameters.
    templates.DataSet()->Database().Exec(QStringLiteral("INSERT INTO ExportTemplate (vchName, vchDescription, iDriverID, iExportType) "
                                             "VALUES (?1, ?2, ?3, ?4)"),
                              {shipped.name, shipped.description, shipped.driver, shipped.kind});
    // The list is refreshed so that the lookup below sees the new row.
    templates.Refresh();
    return templates.FindByName(shipped.name);
}
