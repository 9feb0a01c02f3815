#pragma once

#include "TCollection.h"
#include "TEmailTemplate.h"

// The shop's e-mail templates.
class TEmailTemplates : public TCollectionOf<TEmailTemplate>
{
public:
    using TCollectionOf::TCollectionOf;

    // A new template numbered after the highest one (and recorded in
    // "EmailTemplatesGen" when saved), in insert state; the caller sets it and saves.
    TRef<TEmailTemplate> NewTemplate();

protected:
    QString IdColumn() const override { return QStringLiteral("TemplateNo"); }
};
