#pragma once

#include "TEarlierClasses.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>

// An object of one of the earlier releases' classes as read from a file: the
// values of its published properties (the class's defaults until read) and
// the objects its object properties hold.
class TEarlierObject
{
public:
    // The class must be registered; throws EEarlierFileError otherwise.
    explicit TEarlierObject(const QString& className);
    explicit TEarlierObject(const TEarlierClasses::TClass& cls);

    const TEarlierClasses::TClass& Class() const { return *m_class; }
    // Back to the class's defaults, held objects included.
    void Reset();

    // The stored object name (the root's class name as stored is not checked).
    QString objectName;

    QVariant Value(const QString& property) const;
    void SetValue(const QString& property, const QVariant& value);
    QString String(const QString& property) const { return Value(property).toString(); }
    qint64 Integer(const QString& property) const { return Value(property).toLongLong(); }
    bool Boolean(const QString& property) const { return Value(property).toBool(); }
    // In ten-thousandths.
    qint64 Currency(const QString& property) const { return Value(property).toLongLong(); }
    double Float(const QString& property) const { return Value(property).toDouble(); }
    QByteArray Stream(const QString& property) const { return Value(property).toByteArray(); }
    QStringList Lines(const QString& property) const { return Value(property).toStringList(); }
    // The object an object property holds; nullptr for any other property.
    TEarlierObject* Object(const QString& property) const;

    // The string property accepted beyond the class's table, by its stored name.
    const QHash<QString, QString>& FurtherStrings() const { return m_further; }
    void SetFurtherString(const QString& property, const QString& value) { m_further.insert(property, value); }

private:
    void ApplyDefaults(const QVariantMap& overrides);

    const TEarlierClasses::TClass* m_class;
    QVariantMap m_overrides;
    QHash<QString, QVariant> m_values;
    std::map<QString, std::unique_ptr<TEarlierObject>> m_objects;
    QHash<QString, QString> m_further;
};
