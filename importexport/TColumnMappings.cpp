/*
 * Holds the ImportTemplateColumnMap rows of the one template ID given at construction. New
 * mappings are stamped with that ID, lookups go by the destination column, and DeleteAllMappings
 * removes the template's rows in one SQL statement and then reloads the collection.
 */
#include "TColumnMappings.h"

#include "TGlobalResourceManager.h"

TColumnMappings::TColumnMappings(std::shared_ptr<TDatabase> db, qint64 templateId)
    : TCollectionOf(std::make_shared<TTable>(std::move(db), QStringLiteral("ImportTemplateColumnMap"))),
      m_templateId(templateId)
{
    SetFilter(QStringLiteral("iTemplateID = ?1"), {templateId});
}

TRef<TColumnMap> TColumnMappings::NewMapping()
{
    TRef<TColumnMap> map = StaticRefCast<TColumnMap>(AppendBase());
    map->SetTemplateID(m_templateId);
    return map;
}

TRef<TColumnMap> TColumnMappings::FindDestName(const QString& name)
{
    return StaticRefCast<TColumnMap>(FindBase({QStringLiteral("vchDestName")}, {name}));
}

TRef<TColumnMap> TColumnMappings::ByDestName(const QString& name)
{
    TRef<TColumnMap> map = FindDestName(name);
    if (!map)
        throw EQuorvisError(LangStr(1278));
    return map;
}

void TColumnMappings::DeleteAllMappings()
{
    // Any pending edit is cancelled before the rows are deleted beneath it; Refresh then reloads
    // the set.
    DataSet()->Cancel();
    DataSet()->Database().Exec(QStringLiteral("DELETE FROM ImportTemplateColumnMap WHERE iTemplateID = ?1"),
                               {m_templateId});
    Refresh();
}
