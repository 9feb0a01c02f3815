/*
 * Builds objects of the registered earlier classes and keeps their property values. A new object
 * takes its class's defaults, and each object property gets a held object built the same way;
 * Reset rebuilds from the same overrides that first set the object up. Lookups go through the
 * class's table and store under the table's spelling of the name, so a property the table lacks
 * reads as an invalid QVariant, and setting it stores nothing.
 */
#include "TEarlierObject.h"

#include "EEarlierFileError.h"
#include "TGlobalResourceManager.h"

using TEarlierClasses::Kind;

namespace {

// Resolves a class name to its table, or throws message 6016 naming it, so no object is ever made
// for a class that is not registered.
const TEarlierClasses::TClass& Registered(const QString& className)
{
    const TEarlierClasses::TClass* cls = TEarlierClasses::Find(className);
    if (!cls)
        throw EEarlierFileError(LangStr(6016).arg(className));
    return *cls;
}

} // namespace

TEarlierObject::TEarlierObject(const QString& className)
    : TEarlierObject(Registered(className))
{
}

TEarlierObject::TEarlierObject(const TEarlierClasses::TClass& cls)
    : m_class(&cls)
{
    ApplyDefaults({});
}

void TEarlierObject::Reset()
{
    ApplyDefaults(m_overrides);
}

// Clears the object name, values, held objects and further strings before filling in defaults in
// table order. A property with no valid default stays absent, so String gives empty and Integer
// gives 0. The overrides are kept so that Reset can apply them again.
void TEarlierObject::ApplyDefaults(const QVariantMap& overrides)
{
    m_overrides = overrides;
    objectName.clear();
    m_values.clear();
    m_objects.clear();
    m_further.clear();
    for (const TEarlierClasses::TProperty& p : m_class->properties) {
        if (p.kind == Kind::Object) {
            // Each held object gets its property's objectDefaults as overrides, so a held object's
            // own Reset returns to those, not to its plain class defaults.
            auto held = std::make_unique<TEarlierObject>(Registered(p.objectClass));
            held->ApplyDefaults(p.objectDefaults);
            m_objects[p.name] = std::move(held);
        } else if (p.defaultValue.isValid()) {
            m_values.insert(p.name, p.defaultValue);
        }
    }
    // Overrides go through SetValue, so keys the class does not know are dropped.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        SetValue(it.key(), it.value());
}

QVariant TEarlierObject::Value(const QString& property) const
{
    const TEarlierClasses::TProperty* p = m_class->Find(property);
    return p ? m_values.value(p->name) : QVariant();
}

void TEarlierObject::SetValue(const QString& property, const QVariant& value)
{
    if (const TEarlierClasses::TProperty* p = m_class->Find(property))
        m_values.insert(p->name, value);
}

// nullptr for an unknown property or one that is not of kind Object; otherwise the object
// ApplyDefaults placed there.
TEarlierObject* TEarlierObject::Object(const QString& property) const
{
    const TEarlierClasses::TProperty* p = m_class->Find(property);
    if (!p || p->kind != Kind::Object)
        return nullptr;
    const auto it = m_objects.find(p->name);
    return it == m_objects.end() ? nullptr : it->second.get();
}
