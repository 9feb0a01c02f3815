#pragma once

#include "TRef.h"
#include "TWindowLook.h"

#include <QDialog>
#include <QList>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolButton;
class QTreeView;
class TFormResourceManager;
class TMerchant;
class TPromotion;
class TdmCategories;
class TfraFreight;
class TfraPromotions;

// The catalogue window: the category tree beside the products of the
// selected category on its first page, the shop's promotion and its freight
// rules on the other two. Every command of the tree and the grid goes through
// the window's data (TdmCategories); the window asks the questions and shows
// the messages.
class TfrmCategories : public QDialog
{
    Q_OBJECT

public:
    enum Page { ProductsPage, PromotionsPage, FreightPage };

    explicit TfrmCategories(QWidget* parent = nullptr);
    ~TfrmCategories() override;

    // What the command registry runs: the window at the page (0 products,
    // 1 promotions, 2 freight; anything else is 0), modal, destroyed when it closes.
    static void Execute(QWidget* owner, int page);

    void ShowPage(int page);
    int CurrentPage() const;
    TdmCategories& Data() const { return *m_data; }

    qint64 SelectedCategory() const;
    void SelectCategory(qint64 id);
    // The products selected in the grid, in grid order.
    QList<qint64> SelectedProducts() const;
    void SelectProducts(const QList<qint64>& productIds);

    // What a drop does, after its checks and questions; false when refused or
    // cancelled.
    bool DropCategory(qint64 dragged, qint64 target);
    bool DropProducts(const QList<qint64>& productIds, qint64 targetCategory);
    bool DropProductOnProduct(qint64 dragged, qint64 target);
    // Writes every product to the file, as the spreadsheet command does after
    // asking for a file name.
    bool ExportToSpreadsheet(const QString& fileName);

    // The commands of the buttons and menus.
    void btnNewCategoryClick();
    void mnuInsertCategoryClick();
    void btnEditCategoryClick();
    void btnRemoveCategoryClick();
    void btnUpClick();
    void btnDownClick();
    void btnUpLevelClick();
    void mnuMakeTopLevelClick();
    void mnuToggleHiddenClick();
    void btnAddProductClick();
    void btnEditProductClick();
    void btnRemoveProductClick();
    void btnProductUpClick();
    void btnProductDownClick();
    void btnPropertiesClick();
    void btnImportCategoriesClick();
    void btnImportProductsClick();
    void btnExportProductsClick();
    void btnSpreadsheetClick();
    void btnUpdateServerClick();

    QMenuBar* MainMenu = nullptr;
    QMenu* mnuCategories = nullptr;
    QAction* mnuNewCategory = nullptr;
    QAction* mnuInsertCategory = nullptr;
    QAction* mnuEditCategory = nullptr;
    QAction* mnuRemoveCategory = nullptr;
    QAction* mnuMoveUp = nullptr;
    QAction* mnuMoveDown = nullptr;
    QAction* mnuUpLevel = nullptr;
    QAction* mnuMakeTopLevel = nullptr;
    QAction* mnuToggleHidden = nullptr;
    QAction* mnuImportCategories = nullptr;
    QMenu* mnuProducts = nullptr;
    QAction* mnuAddProduct = nullptr;
    QAction* mnuEditProduct = nullptr;
    QAction* mnuRemoveProduct = nullptr;
    QAction* mnuProperties = nullptr;
    QAction* mnuImportProducts = nullptr;
    QAction* mnuExportProducts = nullptr;
    QAction* mnuSpreadsheet = nullptr;

    QToolButton* btnProductsPage = nullptr;
    QToolButton* btnPromotionsPage = nullptr;
    QToolButton* btnFreightPage = nullptr;
    QStackedWidget* PageControl1 = nullptr;

    QSplitter* Splitter1 = nullptr;
    QLabel* lblCategories = nullptr;
    QTreeView* tvwCategories = nullptr;
    QPushButton* btnNewCategory = nullptr;
    QPushButton* btnEditCategory = nullptr;
    QPushButton* btnRemoveCategory = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnUpLevel = nullptr;
    QLabel* lblSort = nullptr;
    QComboBox* cboSort = nullptr;
    QTableView* dxgridProducts = nullptr;
    QPushButton* btnAddProduct = nullptr;
    QPushButton* btnEditProduct = nullptr;
    QPushButton* btnRemoveProduct = nullptr;
    QPushButton* btnProductUp = nullptr;
    QPushButton* btnProductDown = nullptr;
    QPushButton* btnProperties = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnSpreadsheet = nullptr;

    TfraPromotions* fraPromotions = nullptr;
    QPushButton* btnUpdateServerPromotions = nullptr;
    TfraFreight* fraFreight = nullptr;
    QPushButton* btnUpdateServerFreight = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    // Closing by any means stores the promotion and freight pages first; the
    // window stays open when a value there is refused.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormResourceManagerResourceChange();
    void BuildProductsPage(QWidget* page);
    void tvwCategoriesChange();
    void cboSortChange();
    void dxgridProductsDblClick();
    void RefreshButtons();
    // Stores the promotion and freight pages into their records (and the
    // server then counts as out of date); false with the message shown when
    // a value is refused.
    bool StoreFrames(bool always);
    // The import window in import (0) or export (1) direction for that kind,
    // with the current category in view; false when it is not there.
    bool OpenImport(int page, int type);
    void ReadPlacement();
    void WritePlacement();

    std::unique_ptr<TdmCategories> m_data;
    TRef<TMerchant> m_merchant;
    TRef<TPromotion> m_promotion;
    bool m_framesChanged = false;
    TCaptionTable m_captions;
    TFormResourceManager* FormResourceManager = nullptr;
};
