#pragma once

#include "TCategories.h"
#include "TCategoryTree.h"
#include "TCustomFields.h"
#include "TProductFile.h"
#include "TProductGrid.h"
#include "TProducts.h"
#include "TRef.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TApp;
class TProgress;

// The catalogue window's data: the category tree, the products of the
// selected category in the chosen order, and the operations of the window's
// commands with the catalogue's rules (numbering, the defaults of new rows,
// the cascades of a removal, reordering, moves between categories). It knows
// nothing of windows: questions and messages are the window's, and a rule
// that refuses raises EQuorvisError with the message.
class TdmCategories : public QObject
{
    Q_OBJECT

public:
    // The grid's sort choices (combo cboSort), in their order.
    enum class Sort { ByOrder, ByCode, ByName, PriceHighest, PriceLowest, WeightHeaviest, WeightLightest };
    static constexpr int SortCount = 7;
    // The caption of each sort choice (language strings).
    static QStringList SortCaptions();

    // Opening runs the catalogue's schema steps and, once per store, its
    // consistency check (with the progress), then reads the tree.
    TdmCategories(TApp& app, TProgress& progress);
    ~TdmCategories() override;

    TApp& App() const { return m_app; }
    TCategoryTree& Tree() { return *m_tree; }
    // The products of the selected category, in the chosen order.
    TProducts& Products() { return *m_products; }
    TProductGrid& Grid() { return *m_grid; }

    // ---- selection
    qint64 CurrentCategory() const { return m_currentCategory; }
    // Shows the category's products (none for 0) and puts the program's shared
    // categories collection on the category.
    void SelectCategory(qint64 id);
    Sort SortChoice() const { return m_sort; }
    void SetSortChoice(Sort sort);
    // Up and down buttons and dragging reorder only in the display order.
    bool CanReorder() const { return m_sort == Sort::ByOrder; }

    // ---- categories
    // A new top-level category (status 0) in insert state, numbered by the
    // store's one allocator; the caller sets it and saves, or cancels.
    TRef<TCategory> NewCategory();
    // A new category under the parent, named language string 1066.
    TRef<TCategory> InsertCategory(qint64 parentId);
    TRef<TCategory> Category(qint64 id);
    // Shows a saved new category in the tree, last among its siblings.
    void CategorySaved(TCategory& category);
    // Deletes the category with everything below it, their products and the
    // products' custom-field links and files; the tree and the grid follow.
    void DeleteCategory(qint64 id, TProgress& progress);

    // ---- products
    // A new product of the selected category with the window's defaults, in
    // insert state; EQuorvisError 826 without a selected category.
    TRef<TProduct> NewProduct();
    // Saves the product after the rules of the catalogue: a product without
    // a code takes its identifier as code.
    void SaveProduct(TProduct& product);
    void DeleteProduct(qint64 productId);
    // Moves the products to another category, each saved as it goes; the grid
    // keeps showing the selected category, so they leave it.
    void MoveProducts(const QList<qint64>& productIds, qint64 categoryId);
    // Swaps the display order of two products of the selected category; when
    // both have the same order, the category's products are first numbered
    // 1, 2, 3 ... as shown. EQuorvisError 834 outside the display order.
    void SwapProducts(qint64 first, qint64 second);
    struct TCommonProperties
    {
        std::optional<bool> enabled;
        std::optional<bool> detailPage;
        std::optional<qint64> taxId;
    };
    // Applies the ticked groups to every product given, each saved in turn.
    void ApplyProperties(const QList<qint64>& productIds, const TCommonProperties& properties);
    // The taxes by TaxID, in that order.
    QList<QPair<qint64, QString>> Taxes() const;

    // ---- custom fields and files
    // A new custom field with the window's defaults, in insert state.
    TRef<TCustomField> NewCustomField();
    TRef<TCustomFields> AllCustomFields();
    void LinkCustomField(qint64 productId, qint64 customFieldId);
    void UnlinkCustomField(qint64 productId, qint64 customFieldId);
    // The custom fields linked, or not linked, to the product: identifier and name, by name.
    QList<QPair<qint64, QString>> CustomFieldsOf(qint64 productId, bool linked) const;
    TRef<TCustomField> CustomField(qint64 customFieldId);
    TRef<TProductFiles> ProductFiles(qint64 productId);
    void DeleteProductFile(qint64 fileId);
    // A new product given up before it was ever saved leaves no links or files behind.
    void ForgetUnsavedProduct(qint64 productId);
    // Saves a product file; a downloadable file ("File") must exist on disk,
    // otherwise EQuorvisError 780 and nothing is saved.
    static void SaveProductFile(TProductFile& file);

    // The address stored for a file of type URL: the typed text with "http://"
    // in front, unless it names its own scheme already.
    static QString WebAddress(const QString& typed);
    // The file name stored for a file of type File: without a leading "http://".
    static QString LocalFileName(const QString& typed);

    // The brief styles of the category dialog: language string 1385, then the
    // names of the program's "Styles/Brief/*.tbl" files without extension.
    static QStringList BriefStyles(const QString& programFolder);

    // Writes every product of the store, category by category in display
    // order, with the grid's columns and captions, as an .xlsx workbook.
    void ExportProducts(const QString& fileName, const QStringList& captions);

signals:
    // The selected category's products changed (added, removed, moved, reordered).
    void ProductsChanged();

private:
    void ApplyFilterAndSort();
    void RefreshTaxNames();
    void RefreshProducts();
    TRef<TProduct> ProductByID(qint64 productId);

    TApp& m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<TCategoryTree> m_tree;
    TRef<TCategories> m_categories;
    std::shared_ptr<TTable> m_productTable;
    TRef<TProducts> m_products;
    std::unique_ptr<TProductGrid> m_grid;
    qint64 m_currentCategory = 0;
    Sort m_sort = Sort::ByOrder;
};
