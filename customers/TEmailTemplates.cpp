/*
 * Makes a new template numbered under the EmailTemplates identifier kind.
 */
#include "TEmailTemplates.h"

#include "TIdentifiers.h"

TRef<TEmailTemplate> TEmailTemplates::NewTemplate()
{
    return StaticRefCast<TEmailTemplate>(NewRecordBase(IdentifierKinds::EmailTemplates));
}
