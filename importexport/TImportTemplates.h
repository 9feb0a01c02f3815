#pragma once

#include "TCollection.h"
#include "TImportTemplate.h"

// Every import template of the store, in the order they were made.
class TImportTemplates : public TCollectionOf<TImportTemplate>
{
public:
    using TCollectionOf::TCollectionOf;

    // A new template in insert state; SaveWithMappings stores it.
    TRef<TImportTemplate> NewTemplate();
    // The template of that name (letter case ignored), or none.
    TRef<TImportTemplate> FindByName(const QString& name);
    // Deletes the template with its mappings, in one transaction.
    void DeleteTemplate(TImportTemplate& importTemplate);

protected:
    QString IdColumn() const override { return QStringLiteral("iImportTemplateID"); }
};
