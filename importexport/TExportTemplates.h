#pragma once

#include "TCollection.h"
#include "TExportTemplate.h"

// The seven export templates the store seeds.
class TExportTemplates : public TCollectionOf<TExportTemplate>
{
public:
    using TCollectionOf::TCollectionOf;

    // The template of that name (letter case ignored), or none.
    TRef<TExportTemplate> FindByName(const QString& name)
    {
        return StaticRefCast<TExportTemplate>(FindBase({QStringLiteral("vchName")}, {name}));
    }

protected:
    QString IdColumn() const override { return QStringLiteral("iExportTemplateID"); }
};
