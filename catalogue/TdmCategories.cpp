/*
 * Holds the catalogue window's data and carries out its commands on the store's database. The grid
 * reads one products collection over m_productTable, whose index comes from m_sort and whose
 * filter comes from m_currentCategory; SelectCategory, SetSortChoice and DeleteCategory all change
 * these through ApplyFilterAndSort. Commands on particular products open a separate one-row table
 * through OneProduct, so the grid's cursor does not move, and commands on several products save
 * them inside one transaction. Every command that changes products ends by refreshing the grid's
 * collection and emitting ProductsChanged.
 */
#include "TdmCategories.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TCatalogueCascade.h"
#include "TCatalogueChecks.h"
#include "TGlobalResourceManager.h"
#include "TPaths.h"
#include "TProductCustomFields.h"
#include "TProductFiles.h"
#include "TSpreadsheetFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A filter that matches no row; the grid shows nothing while no category is selected, which
// includes the moment of construction.
const QString NoRows = QStringLiteral("1 = 0");
// ?1 is bound to the category identifier as text, built with QString::number.
const QString OfCategory = QStringLiteral("CategoryID = ?1");

// Index field names for the table, with DESC for a descending order; a value outside the enum
// falls back to the display order.
QString IndexFor(TdmCategories::Sort sort)
{
    using S = TdmCategories::Sort;
    switch (sort) {
    case S::ByOrder:
        return QStringLiteral("Order");
    case S::ByCode:
        return QStringLiteral("ProductCode");
    case S::ByName:
        return QStringLiteral("ProductName");
    case S::PriceHighest:
        return QStringLiteral("Cost DESC");
    case S::PriceLowest:
        return QStringLiteral("Cost");
    case S::WeightHeaviest:
        return QStringLiteral("PerUnitWeight DESC");
    case S::WeightLightest:
        return QStringLiteral("PerUnitWeight");
    }
    return QStringLiteral("Order");
}

// One product's own table, so that an operation on any product leaves the
// grid's cursor and filter alone.
TRef<TProduct> OneProduct(const std::shared_ptr<TDatabase>& db, qint64 productId)
{
    auto table = std::make_shared<TTable>(db, QStringLiteral("Products"));
    // The CAST makes the match numeric, so it still finds the product when its ProductID is held
    // as text.
    table->SetFilter(QStringLiteral("CAST(ProductID AS INTEGER) = ?1"), {productId});
    TRef<TProducts> one(new TProducts(std::move(table)));
    if (one->Count() == 0)
        throw EQuorvisError(LangStr(1278));
    return one->CurrentItem();
}

} // namespace

QStringList TdmCategories::SortCaptions()
{
    QStringList captions;
    // The seven strings follow the order of the Sort enum, so a caption's index is the Sort value
    // it stands for.
    for (int string : {1458, 1459, 1446, 1461, 1462, 1463, 1464})
        captions.append(LangStr(string));
    return captions;
}

TdmCategories::TdmCategories(TApp& app, TProgress& progress)
    : m_app(app), m_db(app.DatabasePtr())
{
    // The steps that follow all need the database, so a store with none is refused before any of
    // them runs.
    if (!m_db)
        throw EDatabaseError(LangStr(5000));
    // The module's schema steps run before anything reads the tables.
    RunCatalogueModuleSteps(app, progress);
    m_tree = std::make_unique<TCategoryTree>(m_db);
    m_tree->Load();
    m_categories = TRef<TCategories>(new TCategories(std::make_shared<TTable>(m_db, QStringLiteral("Categories"))));
    m_productTable = std::make_shared<TTable>(m_db, QStringLiteral("Products"));
    // The table is kept apart from its collection so that ApplyFilterAndSort can change its index
    // later.
    m_productTable->SetFilter(NoRows);
    m_productTable->SetIndexFieldNames(IndexFor(m_sort));
    m_products = TRef<TProducts>(new TProducts(m_productTable));
    m_grid = std::make_unique<TProductGrid>(m_products);
    // This needs m_grid, which the line above creates.
    RefreshTaxNames();
}

void TdmCategories::RefreshTaxNames()
{
    QHash<qint64, QString> names;
    for (const auto& [id, name] : Taxes())
        names.insert(id, name);
    m_grid->SetTaxNames(std::move(names));
}

TdmCategories::~TdmCategories() = default;

void TdmCategories::ApplyFilterAndSort()
{
    // The index is set on every call, so a sort change and a category change both take effect
    // through this one call.
    m_productTable->SetIndexFieldNames(IndexFor(m_sort));
    if (m_currentCategory == 0)
        m_products->SetFilter(NoRows);
    else
        m_products->SetFilter(OfCategory, {QString::number(m_currentCategory)});
}

void TdmCategories::SelectCategory(qint64 id)
{
    // An identifier the tree does not hold falls back to 0, which shows no products.
    m_currentCategory = m_tree->Contains(id) ? id : 0;
    // The taxes may have changed in the merchant settings meanwhile.
    RefreshTaxNames();
    ApplyFilterAndSort();
    if (m_currentCategory != 0) {
        // Only the position of the shared collection changes; the category that FindByID returns
        // is not used here.
        TRef<TCategories> shared = m_app.Categories();
        shared->FindByID(m_currentCategory);
    }
}

void TdmCategories::SetSortChoice(Sort sort)
{
    m_sort = sort;
    ApplyFilterAndSort();
}

void TdmCategories::RefreshProducts()
{
    m_products->Refresh();
    emit ProductsChanged();
}

TRef<TCategory> TdmCategories::NewCategory()
{
    TRef<TCategory> category = m_categories->NewCategory();
    category->SetStatus(0);
    return category;
}

TRef<TCategory> TdmCategories::InsertCategory(qint64 parentId)
{
    TRef<TCategory> category = m_categories->NewCategory();
    category->SetParentID(parentId);
    category->SetName(LangStr(1066));
    category->SetStatus(0);
    return category;
}

TRef<TCategory> TdmCategories::Category(qint64 id)
{
    TRef<TCategory> category = m_categories->FindByID(id);
    // FindByID gives a null reference for an unknown identifier, which becomes language string
    // 1278 instead of a crash in the caller.
    if (!category)
        throw EQuorvisError(LangStr(1278));
    return category;
}

void TdmCategories::CategorySaved(TCategory& category)
{
    m_tree->AddNode(category.ID(), category.Name(), category.ParentID(), category.Status());
}

void TdmCategories::DeleteCategory(qint64 id, TProgress& progress)
{
    // An unknown identifier throws here, before anything is deleted.
    TRef<TCategory> category = Category(id);
    category->Delete(progress);
    m_tree->RemoveNode(id);
    m_categories->Refresh();
    // The removed branch may have contained the selected category, and then nothing is left
    // selected.
    if (!m_tree->Contains(m_currentCategory))
        m_currentCategory = 0;
    // The display order again, as after every removal.
    m_sort = Sort::ByOrder;
    ApplyFilterAndSort();
    emit ProductsChanged();
}

TRef<TProduct> TdmCategories::NewProduct()
{
    if (m_currentCategory == 0)
        throw EQuorvisError(LangStr(826));
    const QString category = QString::number(m_currentCategory);
    // In an empty category MAX gives NULL, which reads as 0, so the first product gets order 1;
    // with orders 1 to 4 present the new product gets 5.
    const qint64 last = m_db->Scalar(QStringLiteral("SELECT MAX(\"Order\") FROM Products WHERE CategoryID = ?1"), {category}).toLongLong();
    // This checks only that a tax row with TaxID 1 exists; its name is not read.
    const bool taxOne = m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Taxes WHERE TaxID = 1")).toLongLong() > 0;
    // The new product comes from the grid's own collection, so it shares the grid's table.
    TRef<TProduct> product = m_products->NewProduct();
    product->SetCategoryID(m_currentCategory);
    product->SetCost(TMoney());
    product->SetCode(QString());
    product->SetName(QString());
    product->SetEnabled(true);
    product->SetDetPage(true);
    product->Field(QStringLiteral("Backorderable")).SetValue(false);
    product->Field(QStringLiteral("Service")).SetValue(false);
    // The tax numbered 1 (the store's first own tax) where there is one.
    product->Field(QStringLiteral("CostExTax")).SetValue(qint64(taxOne ? 1 : 0));
    // Last in the category's display order.
    product->Field(QStringLiteral("Order")).SetValue(last + 1);
    return product;
}

void TdmCategories::SaveProduct(TProduct& product)
{
    // A code that is blank or only spaces is replaced by the identifier: product 57 gets code
    // "57".
    if (product.Code().trimmed().isEmpty())
        product.SetCode(QString::number(product.ID()));
    product.Save();
    emit ProductsChanged();
}

TRef<TProduct> TdmCategories::ProductByID(qint64 productId)
{
    return OneProduct(m_db, productId);
}

void TdmCategories::DeleteProduct(qint64 productId)
{
    // The product is deleted through its own table, and the grid's collection is refreshed
    // afterwards.
    ProductByID(productId)->Delete();
    RefreshProducts();
}

void TdmCategories::MoveProducts(const QList<qint64>& productIds, qint64 categoryId)
{
    // The target is checked before the transaction starts; an unknown product identifier raises
    // 1278 inside the loop, which leaves before Commit.
    if (!m_tree->Contains(categoryId))
        throw EQuorvisError(LangStr(1278));
    {
        TTransaction transaction(*m_db);
        for (qint64 id : productIds) {
            TRef<TProduct> product = ProductByID(id);
            product->SetCategoryID(categoryId);
            if (product->Code().trimmed().isEmpty())
                product->SetCode(QString::number(product->ID()));
            product->Save();
        }
        transaction.Commit();
    }
    RefreshProducts();
}

void TdmCategories::SwapProducts(qint64 first, qint64 second)
{
    if (!CanReorder())
        throw EQuorvisError(LangStr(834));
    // A product swapped with itself changes nothing, so this returns before any read.
    if (first == second)
        return;
    // A product without an order reads as 0.
    const QString readOrder = QStringLiteral("SELECT COALESCE(\"Order\", 0) FROM Products WHERE CAST(ProductID AS INTEGER) = ?1");
    const QString writeOrder = QStringLiteral("UPDATE Products SET \"Order\" = ?1 WHERE CAST(ProductID AS INTEGER) = ?2");
    {
        TTransaction transaction(*m_db);
        qint64 a = m_db->Scalar(readOrder, {first}).toLongLong();
        qint64 b = m_db->Scalar(readOrder, {second}).toLongLong();
        // Example: grid rows 10, 11 and 12, all with order 0, and a swap of 10 and 12: the rows
        // are numbered 1, 2 and 3, so a = 1 and b = 3, and the writes below give 10 order 3 and 12
        // order 1.
        if (a == b) {
            // Equal orders cannot be swapped: the category's products are
            // numbered as they are shown first.
            auto write = m_db->Cached(writeOrder);
            for (int row = 0; row < m_grid->rowCount(); ++row) {
                const qint64 id = m_grid->ProductID(row);
                write.Execute({qint64(row) + 1, id});
                if (id == first)
                    a = row + 1;
                if (id == second)
                    b = row + 1;
            }
        }
        // Each product takes the other's order, so the same pair swapped twice returns to where it
        // started.
        m_db->Exec(writeOrder, {b, first});
        m_db->Exec(writeOrder, {a, second});
        transaction.Commit();
    }
    RefreshProducts();
}

void TdmCategories::ApplyProperties(const QList<qint64>& productIds, const TCommonProperties& properties)
{
    {
        TTransaction transaction(*m_db);
        for (qint64 id : productIds) {
            TRef<TProduct> product = ProductByID(id);
            // An empty optional leaves that property of the product as it was; each set one
            // applies to every product in the list.
            if (properties.enabled)
                product->SetEnabled(*properties.enabled);
            if (properties.detailPage)
                product->SetDetPage(*properties.detailPage);
            if (properties.taxId)
                product->Field(QStringLiteral("CostExTax")).SetValue(*properties.taxId);
            product->BeginEdit();
            if (product->Code().trimmed().isEmpty())
                product->SetCode(QString::number(product->ID()));
            product->Save();
        }
        transaction.Commit();
    }
    RefreshProducts();
}

QList<QPair<qint64, QString>> TdmCategories::Taxes() const
{
    QList<QPair<qint64, QString>> taxes;
    // Ordered by TaxID, so index 0 of the list is the lowest identifier.
    TStatement s(*m_db, QStringLiteral("SELECT TaxID, TaxName FROM Taxes ORDER BY TaxID"));
    while (s.Step())
        taxes.append({s.Int64(0), s.Value(1).toString()});
    return taxes;
}

TRef<TCustomFields> TdmCategories::AllCustomFields()
{
    // Each call opens a new table, so the collections that two calls return do not share a cursor.
    return TRef<TCustomFields>(new TCustomFields(std::make_shared<TTable>(m_db, QStringLiteral("CustomFields"))));
}

TRef<TCustomField> TdmCategories::NewCustomField()
{
    TRef<TCustomField> field = AllCustomFields()->NewCustomField();
    // The name is language string 1068 followed by the identifier the new row was given, e.g.
    // field 7 gets that string plus "7".
    field->SetName(LangStr(1068) + QString::number(field->ID()));
    field->SetDescription(QString());
    field->SetMinValue(20);
    field->SetMaxValue(3);
    field->SetRequired(false);
    field->SetDefaultValue(QString());
    field->SetFieldType(LangStr(1069));
    return field;
}

void TdmCategories::LinkCustomField(qint64 productId, qint64 customFieldId)
{
    auto table = std::make_shared<TTable>(m_db, QStringLiteral("ProductsCustomFieldsMM"));
    // The table is filtered to this product's links before Link is called on it.
    table->SetFilter(QStringLiteral("ProductID = ?1"), {QString::number(productId)});
    TRef<TProductCustomFields> links(new TProductCustomFields(std::move(table)));
    links->Link(customFieldId, productId);
}

void TdmCategories::UnlinkCustomField(qint64 productId, qint64 customFieldId)
{
    // Every link row matching the pair is removed; a pair that has no link changes nothing.
    m_db->Exec(QStringLiteral("DELETE FROM ProductsCustomFieldsMM WHERE CustomFieldID = ?1 AND CAST(ProductID AS INTEGER) = ?2"),
               {customFieldId, productId});
}

QList<QPair<qint64, QString>> TdmCategories::CustomFieldsOf(qint64 productId, bool linked) const
{
    QList<QPair<qint64, QString>> fields;
    // %1 is empty or NOT, so one query serves both lists; fields with equal names are ordered by
    // identifier.
    TStatement s(*m_db, QStringLiteral("SELECT CustomFieldID, CustomFieldName FROM CustomFields WHERE %1 EXISTS "
                                       "(SELECT 1 FROM ProductsCustomFieldsMM AS link WHERE link.CustomFieldID = CustomFields.CustomFieldID "
                                       "AND CAST(link.ProductID AS INTEGER) = ?1) ORDER BY CustomFieldName, CustomFieldID")
                            .arg(linked ? QString() : QStringLiteral("NOT")));
    s.Bind(1, productId);
    while (s.Step())
        fields.append({s.Int64(0), s.Value(1).toString()});
    return fields;
}

TRef<TCustomField> TdmCategories::CustomField(qint64 customFieldId)
{
    return AllCustomFields()->ItemByID(customFieldId);
}

TRef<TProductFiles> TdmCategories::ProductFiles(qint64 productId)
{
    return TRef<TProductFiles>(new TProductFiles(std::make_shared<TTable>(m_db, QStringLiteral("ProductFiles")), productId));
}

void TdmCategories::DeleteProductFile(qint64 fileId)
{
    m_db->Exec(QStringLiteral("DELETE FROM ProductFiles WHERE FilenameID = ?1"), {fileId});
}

void TdmCategories::ForgetUnsavedProduct(qint64 productId)
{
    // A product that has a row was saved at some point, so its links and files stay.
    if (m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE CAST(ProductID AS INTEGER) = ?1"), {productId}).toLongLong() > 0)
        return;
    TCatalogueCascade::DeleteProductDependants(*m_db, QString::number(productId));
}

void TdmCategories::SaveProductFile(TProductFile& file)
{
    // Only type "File", in any case and with any surrounding spaces, is checked against the disk;
    // every other type is saved as it was typed.
    if (file.FileType().trimmed().toLower() == QLatin1StringView("file")) {
        // A stored name may be relative to the website's folder ("Files\guide.pdf").
        const QString name = TPaths::FromWindows(file.FileName().trimmed());
        const QString folder = file.DataSet()->Database().Folder();
        // A relative name is resolved under the database's folder, and an empty name is left empty
        // so that it fails the check below.
        const QString path = name.isEmpty() ? QString() : QFileInfo(name).isAbsolute() ? name : TPaths::Resolve(folder, name);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            throw EQuorvisError(LangStr(780));
    }
    file.Save();
}

QString TdmCategories::WebAddress(const QString& typed)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString text = typed.trimmed();
    return scheme.match(text).hasMatch() ? text : QStringLiteral("http://") + text;
}

QString TdmCategories::LocalFileName(const QString& typed)
{
    QString text = typed.trimmed();
    while (text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        text.remove(0, 7);
    return text;
}

QStringList TdmCategories::BriefStyles(const QString& programFolder)
{
    // Language string 1385 is always the first entry, even when the folder cannot be resolved.
    QStringList styles{LangStr(1385)};
    const QString folder = TPaths::Resolve(programFolder, QStringLiteral("Styles/Brief"));
    if (folder.isEmpty())
        return styles;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.tbl"), QStringLiteral("*.TBL")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        if (!styles.contains(file.completeBaseName()))
            styles.append(file.completeBaseName());
    return styles;
}

void TdmCategories::ExportProducts(const QString& fileName, const QStringList& captions)
{
    QHash<qint64, QString> taxes;
    for (const auto& [id, name] : Taxes())
        taxes.insert(id, name);
    QList<QVariantList> rows;
    // The LEFT JOIN keeps products whose category is missing, with an empty category name; the
    // CASTs let identifiers held as text match numeric ones, and rowid orders products that share
    // an order.
    TStatement s(*m_db, QStringLiteral(
        "SELECT c.CategoryName, p.ProductCode, p.ProductName, p.Cost, p.CostExTax, p.PerUnitWeight, p.Enabled, p.DetPage "
        "FROM Products p LEFT JOIN Categories c ON CAST(c.CategoryID AS INTEGER) = CAST(p.CategoryID AS INTEGER) "
        "ORDER BY CAST(p.CategoryID AS INTEGER), p.\"Order\", p.rowid"));
    while (s.Step()) {
        QVariantList row;
        row << s.Value(0).toString() << s.Value(1).toString() << s.Value(2).toString();
        // The cost is read as whole units for TMoney; NULL columns stay empty cells.
        row << (s.IsNull(3) ? QVariant() : QVariant::fromValue(TMoney::FromUnits(s.Int64(3))));
        // The tax identifier becomes the tax's name, and an identifier no tax has is shown as it
        // was stored.
        row << (s.IsNull(4) ? QVariant() : QVariant(taxes.value(s.Int64(4), s.Value(4).toString())));
        row << (s.IsNull(5) ? QVariant() : QVariant(s.Value(5).toDouble()));
        row << QVariant(s.Int64(6) != 0) << QVariant(s.Int64(7) != 0);
        rows.append(row);
    }
    // Each row holds the category name and then seven columns, so the caller's captions have to
    // name those seven, in the order of the SELECT.
    QStringList headings{LangStr(1064)};
    headings += captions;
    TSpreadsheetFile::Write(fileName, LangStr(5600), headings, rows);
}
