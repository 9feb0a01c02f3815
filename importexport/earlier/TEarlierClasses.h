#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The classes of the earlier releases' component files, by the names stored
// in the files: the three roots and the classes of their sections. Each is a
// table of published properties with their kinds and defaults; a file naming
// any other class is refused.
namespace TEarlierClasses {

enum class Kind {
    String,
    Integer,
    Byte,
    Boolean,
    Currency,     // ten-thousandths, as qint64
    Float,
    Date,         // days since 30 December 1899, as double
    Char,
    Colour,       // 0x00BBGGRR; named system colours keep the default
    Identifier,   // one of the property's identifiers
    StringList,
    MemoryStream, // filled from a section, never stored as a property
    Object,       // an object of objectClass, filled from a section
    Picture,      // accepted and ignored
    Font,         // accepted and ignored
    Alignment,    // accepted and ignored
};

struct TProperty
{
    QString name;
    Kind kind = Kind::String;
    QVariant defaultValue;
    // Identifier: the values allowed. Object: the class.
    QStringList identifiers;
    QString objectClass;
    // Object: defaults of the held object that differ from its class's.
    QVariantMap objectDefaults;
};

struct TClass
{
    QString name;
    QList<TProperty> properties;
    // Accepts one string property beyond its table, whatever its name.
    bool acceptsFurtherString = false;

    const TProperty* Find(const QString& property) const;
};

// The class of that name (case-insensitive as the format's own reader), or
// nullptr when it is not one of ours.
const TClass* Find(const QString& className);
// Every registered class.
const QList<TClass>& All();

} // namespace TEarlierClasses
