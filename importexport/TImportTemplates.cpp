/*
 * Creates, finds and deletes import templates, casting the collection's base records to
 * TImportTemplate.
 */
#include "TImportTemplates.h"

#include "TDatabase.h"

TRef<TImportTemplate> TImportTemplates::NewTemplate()
{
    return StaticRefCast<TImportTemplate>(AppendBase());
}

TRef<TImportTemplate> TImportTemplates::FindByName(const QString& name)
{
    return StaticRefCast<TImportTemplate>(FindBase({QStringLiteral("vchName")}, {name}));
}

void TImportTemplates::DeleteTemplate(TImportTemplate& importTemplate)
{
    TDatabase& db = DataSet()->Database();
    const qint64 id = importTemplate.ID();
    // Mappings go first and both deletes share one transaction, so a failure keeps template and
    // maps together; Refresh reloads the collection afterwards.
    TTransaction transaction(db);
    db.Exec(QStringLiteral("DELETE FROM ImportTemplateColumnMap WHERE iTemplateID = ?1"), {id});
    db.Exec(QStringLiteral("DELETE FROM ImportTemplate WHERE iImportTemplateID = ?1"), {id});
    transaction.Commit();
    Refresh();
}
