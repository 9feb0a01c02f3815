#pragma once

#include "TCollection.h"
#include "TColumnMap.h"

// The mappings of one import template, in the order they were written.
class TColumnMappings : public TCollectionOf<TColumnMap>
{
public:
    TColumnMappings(std::shared_ptr<TDatabase> db, qint64 templateId);

    qint64 TemplateID() const { return m_templateId; }
    // A new mapping of the template in insert state; the caller sets it and saves.
    TRef<TColumnMap> NewMapping();
    // Raises 1277 when there is no mapping at that position.
    TRef<TColumnMap> MappingAt(int index) { return Items(index); }
    // The mapping of that destination (letter case ignored); raises 1278 when
    // the template maps nothing to it.
    TRef<TColumnMap> ByDestName(const QString& name);
    // The mapping of that destination, or none.
    TRef<TColumnMap> FindDestName(const QString& name);
    // Deletes every mapping of the template.
    void DeleteAllMappings();

private:
    qint64 m_templateId;
};
