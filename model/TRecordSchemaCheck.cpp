/*
 * Checks one record declaration against the store's table definitions and returns a message for
 * each mismatch; an empty list means they agree. It looks up the declared table, then compares
 * each column-backed entry's property type with the column's stored type. It then makes sure every
 * import field names a writable property and every export field a readable one.
 */
#include "TRecordSchemaCheck.h"

#include "TDataSet.h"
#include "TRecordDeclaration.h"
#include "TStoreSchema.h"

namespace {

// Category and product identifiers, order numbers and FTP ports are whole
// numbers kept as decimal text.
bool HoldsDigitsAsText(const QString& table, const QString& column)
{
    // Built once; entries are "Table.Column" and are matched without regard to case.
    static const QStringList columns{QStringLiteral("Categories.CategoryID"), QStringLiteral("Categories.ParentCategory"),
                                     QStringLiteral("Products.ProductID"), QStringLiteral("Products.CategoryID"),
                                     QStringLiteral("ProductsCustomFieldsMM.ProductID"), QStringLiteral("FTPSites.Port"),
                                     QStringLiteral("CustomerOrders.OrderNumber")};
    return columns.contains(table + u'.' + column, Qt::CaseInsensitive);
}

// Whether a column of the given stored type can keep every value of the property type; collections
// have no column, so they never match.
bool Holds(TPropertyType property, TFieldType column, bool digitsAsText)
{
    switch (property) {
    case TPropertyType::String:
        return column == TFieldType::String;
    case TPropertyType::Unsigned:
    case TPropertyType::Integer:
        // A floating-point column holds every whole number a property gives it
        // (box widths, page positions); the reverse would lose fractions.
        return column == TFieldType::Integer || column == TFieldType::Float
            || (digitsAsText && column == TFieldType::String);
    case TPropertyType::Float:
        return column == TFieldType::Float;
    case TPropertyType::Currency:
        return column == TFieldType::Currency;
    case TPropertyType::Boolean:
        return column == TFieldType::Boolean;
    case TPropertyType::DateTime:
        return column == TFieldType::DateTime;
    case TPropertyType::Collection:
        return false;
    }
    return false;
}

} // namespace

QStringList RecordSchemaProblems(const TRecordDeclaration& declaration)
{
    QStringList problems;
    const QString& className = declaration.ClassName();
    const TStoreSchema::TTableDef* table = TStoreSchema::StoreTable(declaration.Table());
    // A missing table gives a single message, and no column or field-list checks run.
    if (!table)
        return {QStringLiteral("%1: the store has no table %2").arg(className, declaration.Table())};
    for (const TRecordDeclaration::Entry& entry : declaration.Entries()) {
        // Computed properties and collections have no column to check.
        if (entry.column.isEmpty())
            continue;
        const TStoreSchema::TColumnDef* found = nullptr;
        // There is no break, so if several names match without regard to case, the last one is
        // used.
        for (const TStoreSchema::TColumnDef& c : table->columns)
            if (c.name.compare(entry.column, Qt::CaseInsensitive) == 0)
                found = &c;
        if (!found) {
            problems.append(QStringLiteral("%1.%2: the table %3 has no column %4")
                                .arg(className, entry.property, table->name, entry.column));
            continue;
        }
        // For example, Products.ProductID is declared VARCHAR(50) and stored as String, so an
        // Unsigned property passes only because that column is in the digits-as-text list.
        const TFieldType stored = FieldStorage::TypeFromDeclared(found->type);
        if (!Holds(entry.type, stored, HoldsDigitsAsText(table->name, found->name)))
            problems.append(QStringLiteral("%1.%2: the column %3.%4 is declared %5")
                                .arg(className, entry.property, table->name, found->name, found->type));
    }
    const TPropertyTable& properties = declaration.Properties();
    for (const TFieldListEntry& e : declaration.ImportFields()) {
        const TPropertyInfo* p = properties.Find(e.name);
        // A field whose name finds no property is reported the same way as one with no setter.
        if (!p || !p->CanWrite())
            problems.append(QStringLiteral("%1: the import field %2 is no writable property").arg(className, e.name));
    }
    for (const TFieldListEntry& e : declaration.ExportFields()) {
        const TPropertyInfo* p = properties.Find(e.name);
        if (!p || !p->CanRead())
            problems.append(QStringLiteral("%1: the export field %2 is no readable property").arg(className, e.name));
    }
    return problems;
}
