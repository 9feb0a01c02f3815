/*
 * Parses a component file of an earlier release into a root TEarlierObject. The root's class, from
 * TEarlierClasses, decides which stored properties are allowed and what type each value must have.
 * Read takes the signature, then the root through ReadStoredObject, which reads its properties
 * with ReadProperty and walks its contained objects with ReadChildren, and then the trailing
 * sections with ReadSections. A fault in the root throws. A fault in the sections is caught, kept
 * as a warning and clears the completeness flag. The static readers pick the path and code page
 * and turn a failure into false.
 */
#include "TComponentFileReader.h"

#include "EEarlierFileError.h"
#include "TCodePage.h"
#include "TEarlierObject.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"

#include <QHash>

#include <algorithm>
#include <optional>

using TEarlierClasses::Kind;
using Tag = TEarlierValueReader::Tag;

const QString TComponentFileReader::ComponentEnd = QStringLiteral("*** Component End ***");

namespace {

bool IsStringTag(quint8 tag)
{
    return tag == Tag::String || tag == Tag::LString || tag == Tag::WString || tag == Tag::Utf8String;
}

bool IsIntegerTag(quint8 tag)
{
    return tag == Tag::Int8 || tag == Tag::Int16 || tag == Tag::Int32 || tag == Tag::Int64;
}

// The named colours a file may store instead of a number; any other name is
// a colour of the Windows desktop scheme, which has no fixed value.
std::optional<qint64> NamedColour(const QString& name)
{
    // Names are looked up lower-cased, so "clRed" and "CLRED" find the same entry; the values
    // follow the 0x00BBGGRR order noted in ReadProperty.
    static const QHash<QString, qint64> colours{
        {"clblack", 0x000000},  {"clmaroon", 0x000080}, {"clgreen", 0x008000},   {"clolive", 0x008080},
        {"clnavy", 0x800000},   {"clpurple", 0x800080}, {"clteal", 0x808000},    {"clgray", 0x808080},
        {"clsilver", 0xC0C0C0}, {"clred", 0x0000FF},    {"cllime", 0x00FF00},    {"clyellow", 0x00FFFF},
        {"clblue", 0xFF0000},   {"clfuchsia", 0xFF00FF}, {"claqua", 0xFFFF00},   {"clwhite", 0xFFFFFF}};
    const auto it = colours.constFind(name.toLower());
    if (it == colours.cend())
        return std::nullopt;
    return *it;
}

} // namespace

TComponentFileReader::TComponentFileReader(const QByteArray& data, int codePage)
    : m_reader(data, codePage)
{
}

// The root must be read whole before the sections begin. Only a fault from ReadSections becomes a
// warning, and whatever the sections set before it stays in the objects.
void TComponentFileReader::Read(TEarlierObject& root)
{
    m_reader.ReadSignature();
    ReadStoredObject(root, 0);
    try {
        ReadSections(root, 0);
    } catch (const EEarlierFileError& error) {
        m_sectionsComplete = false;
        m_reader.Warn(LangStr(6024).arg(error.Message()));
    }
}

void TComponentFileReader::ReadStoredObject(TEarlierObject& object, int depth)
{
    m_reader.CheckDepth(depth);
    // The flags byte of an inherited or inline object, with its position
    // among its siblings when it has one.
    if ((m_reader.PeekTag() & 0xF0) == 0xF0) {
        // Only the low nibble matters; the position integer, present when bit 0x02 is set, is read
        // just to pass over it.
        const quint8 flags = m_reader.ReadTag() & 0x0F;
        if (flags & 0x02)
            m_reader.ReadInteger();
    }
    // The stored class name is read and dropped: the caller has already chosen the object's class,
    // and properties are checked against that class.
    m_reader.ReadShortString();
    object.objectName = m_reader.ReadShortString();
    // Properties run up to a Null tag, which is consumed before the contained objects; those are
    // ended by a second Null.
    while (m_reader.PeekTag() != Tag::Null)
        ReadProperty(object, m_reader.ReadShortString(), depth);
    m_reader.ReadTag();
    ReadChildren(depth + 1);
}

void TComponentFileReader::ReadChildren(int depth)
{
    // Each child's properties and its own children end with their own Null, consumed inside the
    // loop and by the recursive call. The loop therefore stops only at the Null that closes this
    // level, consumed at the end.
    while (m_reader.PeekTag() != Tag::Null) {
        m_reader.CheckDepth(depth);
        // A contained object is read by its own class and not kept: the
        // earlier releases kept nothing there that the import uses.
        if ((m_reader.PeekTag() & 0xF0) == 0xF0) {
            const quint8 flags = m_reader.ReadTag() & 0x0F;
            if (flags & 0x02)
                m_reader.ReadInteger();
        }
        const QString className = m_reader.ReadShortString();
        const TEarlierClasses::TClass* cls = TEarlierClasses::Find(className);
        // An unknown class name fails, because without its property table the child's values could
        // not be parsed.
        if (!cls)
            m_reader.Fail(LangStr(6016).arg(className));
        TEarlierObject child(*cls);
        child.objectName = m_reader.ReadShortString();
        while (m_reader.PeekTag() != Tag::Null)
            ReadProperty(child, m_reader.ReadShortString(), depth);
        m_reader.ReadTag();
        ReadChildren(depth + 1);
    }
    m_reader.ReadTag();
}

void TComponentFileReader::ReadProperty(TEarlierObject& object, const QString& name, int depth)
{
    m_reader.CheckDepth(depth);
    const TEarlierClasses::TClass& cls = object.Class();
    // A dotted name addresses a property of a property: "ISP.HostName" on TQuorvis_302 splits into
    // first "ISP" and rest "HostName".
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString first = dot < 0 ? name : name.left(dot);
    const QString rest = dot < 0 ? QString() : name.mid(dot + 1);
    const TEarlierClasses::TProperty* property = cls.Find(first);
    const auto doesNotFit = [&] { m_reader.Fail(LangStr(6018).arg(name)); };

    if (!property) {
        // A name the class lacks is taken only when it has no dot, the class accepts one further
        // string and none has been stored yet. On TISP the first unknown string property is kept
        // and a second one fails.
        if (rest.isEmpty() && cls.acceptsFurtherString && object.FurtherStrings().isEmpty()) {
            const TEarlierValueReader::TValue value = m_reader.ReadValue(depth + 1);
            if (!IsStringTag(value.tag))
                doesNotFit();
            object.SetFurtherString(name, value.value.toString());
            return;
        }
        m_reader.Fail(LangStr(6017).arg(cls.name, name));
    }

    if (!rest.isEmpty()) {
        switch (property->kind) {
        // Font and picture sub-properties hold nothing the import uses, so their value is read and
        // dropped.
        case Kind::Font:
        case Kind::Picture:
            m_reader.ReadValue(depth + 1);
            return;
        case Kind::Object:
            // Recurses one level deeper into the held object, for example with "HostName" on the
            // ISP object.
            ReadProperty(*object.Object(first), rest, depth + 1);
            return;
        case Kind::StringList:
            // A name such as "FrameHTML.Strings" breaks out to the list read below; any other
            // sub-name fails like an unknown property.
            if (rest.compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0)
                break;
            [[fallthrough]];
        default:
            m_reader.Fail(LangStr(6017).arg(cls.name, name));
        }
    }

    // The value is read before its type is checked, so every kind, even one that is not kept,
    // moves the reader past it.
    const TEarlierValueReader::TValue value = m_reader.ReadValue(depth + 1);
    const quint8 tag = value.tag;
    switch (property->kind) {
    case Kind::String:
        if (!IsStringTag(tag))
            doesNotFit();
        object.SetValue(first, value.value.toString());
        break;
    case Kind::Integer:
    case Kind::Byte: {
        if (!IsIntegerTag(tag))
            doesNotFit();
        const qint64 number = value.value.toLongLong();
        // Byte takes 0 to 255 and Integer takes the 32-bit int range: an Int8 of -1 fails as a
        // Byte, and an Int64 of 3000000000 fails as an Integer.
        const bool fits = property->kind == Kind::Byte ? number >= 0 && number <= 255 : number >= INT_MIN && number <= INT_MAX;
        if (!fits)
            doesNotFit();
        object.SetValue(first, number);
        break;
    }
    case Kind::Boolean:
        if (tag == Tag::True || tag == Tag::False)
            object.SetValue(first, tag == Tag::True);
        else if (tag == Tag::Ident && value.value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            object.SetValue(first, true);
        else if (tag == Tag::Ident && value.value.toString().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            object.SetValue(first, false);
        else
            doesNotFit();
        break;
    case Kind::Currency:
        // Currency is kept as an integer scaled by 10000. A plain integer of at most 32 bits is
        // scaled on the way, so an Int16 of 5 becomes 50000; an Int64 is refused.
        if (tag == Tag::Currency)
            object.SetValue(first, value.value.toLongLong());
        else if (IsIntegerTag(tag) && tag != Tag::Int64)
            object.SetValue(first, value.value.toLongLong() * 10000);
        else
            doesNotFit();
        break;
    case Kind::Float:
    case Kind::Date:
        // A currency value is divided back, so 50000 gives 5.0.
        if (tag == Tag::Extended || tag == Tag::Single || tag == Tag::Date || IsIntegerTag(tag))
            object.SetValue(first, value.value.toDouble());
        else if (tag == Tag::Currency)
            object.SetValue(first, value.value.toLongLong() / 10000.0);
        else
            doesNotFit();
        break;
    case Kind::Char:
        if (!IsStringTag(tag) || value.value.toString().size() != 1)
            doesNotFit();
        object.SetValue(first, value.value.toString());
        break;
    case Kind::Colour:
        if (IsIntegerTag(tag) && tag != Tag::Int64) {
            // 0x00BBGGRR; a number with its high byte set names a colour of
            // the desktop scheme and keeps the default, as its name would.
            const qint64 colour = value.value.toLongLong();
            // A value below 0 or above 0xFFFFFF is skipped without error, which leaves the class
            // default.
            if (colour >= 0 && colour <= 0xFFFFFF)
                object.SetValue(first, colour);
        } else if (tag == Tag::Ident) {
            // An unknown name also keeps the default instead of failing.
            if (const auto colour = NamedColour(value.value.toString()))
                object.SetValue(first, *colour);
        } else
            doesNotFit();
        break;
    case Kind::Identifier: {
        if (tag != Tag::Ident)
            doesNotFit();
        const QString stored = value.value.toString();
        // Matching ignores case and the table's spelling is what gets stored, so "categories" is
        // kept as "Categories".
        const auto it = std::find_if(property->identifiers.cbegin(), property->identifiers.cend(),
                                     [&](const QString& id) { return id.compare(stored, Qt::CaseInsensitive) == 0; });
        if (it == property->identifiers.cend())
            doesNotFit();
        object.SetValue(first, *it);
        break;
    }
    case Kind::StringList: {
        if (tag != Tag::List)
            doesNotFit();
        QStringList lines;
        for (const QVariant& item : value.value.toList()) {
            // Every item must be a string; one item of another type fails the whole property.
            if (item.typeId() != QMetaType::QString)
                doesNotFit();
            lines.append(item.toString());
        }
        object.SetValue(first, lines);
        break;
    }
    case Kind::Picture:
    case Kind::Font:
    case Kind::Alignment:
        break;
    case Kind::MemoryStream:
    // Streams and objects cannot appear inline: streams arrive in the sections, and objects
    // through dotted names or sections.
    case Kind::Object:
        doesNotFit();
    }
}

void TComponentFileReader::ReadSections(TEarlierObject& object, int depth)
{
    m_reader.CheckDepth(depth);
    // Whatever follows in the last byte alone is not a section.
    while (m_reader.Position() < m_reader.Size() - 1) {
        const QString name = m_reader.ReadString();
        if (name == ComponentEnd)
            return;
        const QString className = m_reader.ReadString();
        // A memory stream's block is always read so reading stays in step. It is kept only when
        // the object's class has a MemoryStream property of that name; otherwise it is dropped.
        if (className.compare(QLatin1String("TMemoryStream"), Qt::CaseInsensitive) == 0) {
            const TEarlierClasses::TProperty* property = object.Class().Find(name);
            const QByteArray block = m_reader.ReadBlock();
            if (property && property->kind == Kind::MemoryStream)
                object.SetValue(name, block);
            continue;
        }
        // Any other section class must be known, even when its object is then thrown away.
        if (!TEarlierClasses::Find(className))
            m_reader.Fail(LangStr(6016).arg(className));
        // A section for an object the class holds fills that object. A section for a name the
        // class does not hold is read into a throwaway object, so the sections after it still line
        // up.
        if (TEarlierObject* held = object.Object(name)) {
            ReadStoredObject(*held, depth + 1);
            ReadSections(*held, depth + 1);
        } else {
            TEarlierObject discarded(className);
            ReadStoredObject(discarded, depth + 1);
            ReadSections(discarded, depth + 1);
        }
    }
}

void TComponentFileReader::ReadFile(const QString& path, TEarlierObject& root, QStringList* warnings)
{
    // Read errors are not caught here, and warnings are copied only when the caller asks for them.
    const int codePage = TCodePage::ForLanguage(TGlobalResourceManager::Instance().LanguageID());
    TComponentFileReader reader(TEarlierValueReader::ReadWholeFile(path), codePage);
    reader.Read(root);
    if (warnings)
        *warnings = reader.Warnings();
}

bool TComponentFileReader::Read204(const QString& path, TEarlierObject& root)
{
    try {
        ReadFile(path, root);
        return true;
    } catch (const EEarlierFileError&) {
        // Any EEarlierFileError gives false with no message; exceptions of other types pass
        // through.
        return false;
    }
}

bool TComponentFileReader::Read302(const QString& path, TEarlierObject& root)
{
    root.Reset();
    try {
        ReadFile(TEarlierValueReader::CompanionFile(path, QStringLiteral(".vyo")), root);
        return true;
    } catch (const EEarlierFileError&) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(6009));
        return false;
    }
}

bool TComponentFileReader::ReadTlv(const QString& path, TEarlierObject& root)
{
    try {
        ReadFile(path, root);
        return true;
    } catch (const EEarlierFileError&) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(6010));
        return false;
    }
}
