/*
 * The catalogue window: a modal dialog with three stacked pages (products, promotions, freight)
 * picked by checkable tool buttons down its left side. On the products page a category tree and a
 * product grid show two models owned by the TdmCategories that FormCreate builds. The current tree
 * item decides which products the grid holds, and the grid's resets, insertions, removals and
 * selection changes all end in RefreshButtons. Menu actions and buttons share the same handlers,
 * and work that can fail runs inside TMessenger::Run. The promotion and freight frames only raise
 * m_framesChanged. StoreFrames writes them back before a category removal, a server upload or
 * closing, and the dialog stays open when that fails.
 */
#include "TfrmCategories.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TCommandRegistry.h"
#include "TFormResourceManager.h"
#include "TFreightRanges.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TPromotion.h"
#include "TShellState.h"
#include "TStatusProgress.h"
#include "TWindowKit.h"
#include "TdmCategories.h"
#include "TfraFreight.h"
#include "TfraPromotions.h"
#include "TfrmEditCategory.h"
#include "TfrmEditProduct.h"
#include "TfrmProductProperties.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <array>

namespace {

// Settings section prefix for the window's placement; ReadPlacement and WritePlacement append
// "\\Page", "\\Size" and "\\Pos" to it.
const QString PlacementKey = QStringLiteral("ProdView");
// Settings section that holds the grid header's saved state, stored as base64 text.
const QString GridKey = QStringLiteral("grids\\products");

// Parses the product drag data, which holds one identifier per line. Lines that are blank, not
// numeric, zero or negative are dropped, so "12\n\n-3\n 7 " yields [12, 7]. Trimming also copes
// with a trailing "\r" on each line.
QList<qint64> Ids(const QByteArray& bytes)
{
    QList<qint64> ids;
    for (const QByteArray& line : bytes.split('\n')) {
        bool ok = false;
        const qint64 id = line.trimmed().toLongLong(&ok);
        if (ok && id > 0)
            ids.append(id);
    }
    return ids;
}

} // namespace

// Builds every widget first and calls FormCreate last, because FormCreate sets models on the views
// and registers captions for widgets that must already exist.
TfrmCategories::TfrmCategories(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmCategories"));
    setModal(true);
    setSizeGripEnabled(true);

    // ---- menus
    MainMenu = Named<QMenuBar>(this, "MainMenu");
    mnuCategories = MainMenu->addMenu(QString());
    mnuCategories->setObjectName(QStringLiteral("mnuCategories"));
    // Adds a menu action with empty text (its caption arrives later through m_captions), names it,
    // and runs the given member handler when triggered. Menu items and their matching buttons
    // therefore share one handler.
    auto item = [this](QMenu* menu, const char* name, void (TfrmCategories::*handler)()) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(QLatin1StringView(name));
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    mnuNewCategory = item(mnuCategories, "mnuNewCategory", &TfrmCategories::btnNewCategoryClick);
    mnuInsertCategory = item(mnuCategories, "mnuInsertCategory", &TfrmCategories::mnuInsertCategoryClick);
    mnuEditCategory = item(mnuCategories, "mnuEditCategory", &TfrmCategories::btnEditCategoryClick);
    mnuRemoveCategory = item(mnuCategories, "mnuRemoveCategory", &TfrmCategories::btnRemoveCategoryClick);
    mnuCategories->addSeparator();
    mnuMoveUp = item(mnuCategories, "mnuMoveUp", &TfrmCategories::btnUpClick);
    mnuMoveDown = item(mnuCategories, "mnuMoveDown", &TfrmCategories::btnDownClick);
    mnuUpLevel = item(mnuCategories, "mnuUpLevel", &TfrmCategories::btnUpLevelClick);
    mnuMakeTopLevel = item(mnuCategories, "mnuMakeTopLevel", &TfrmCategories::mnuMakeTopLevelClick);
    mnuToggleHidden = item(mnuCategories, "mnuToggleHidden", &TfrmCategories::mnuToggleHiddenClick);
    mnuCategories->addSeparator();
    mnuImportCategories = item(mnuCategories, "mnuImportCategories", &TfrmCategories::btnImportCategoriesClick);
    mnuProducts = MainMenu->addMenu(QString());
    mnuProducts->setObjectName(QStringLiteral("mnuProducts"));
    mnuAddProduct = item(mnuProducts, "mnuAddProduct", &TfrmCategories::btnAddProductClick);
    mnuEditProduct = item(mnuProducts, "mnuEditProduct", &TfrmCategories::btnEditProductClick);
    mnuRemoveProduct = item(mnuProducts, "mnuRemoveProduct", &TfrmCategories::btnRemoveProductClick);
    mnuProperties = item(mnuProducts, "mnuProperties", &TfrmCategories::btnPropertiesClick);
    mnuProducts->addSeparator();
    mnuImportProducts = item(mnuProducts, "mnuImportProducts", &TfrmCategories::btnImportProductsClick);
    mnuExportProducts = item(mnuProducts, "mnuExportProducts", &TfrmCategories::btnExportProductsClick);
    mnuSpreadsheet = item(mnuProducts, "mnuSpreadsheet", &TfrmCategories::btnSpreadsheetClick);

    // ---- the three pages and their buttons
    auto pageButton = [this](const char* name, QStyle::StandardPixmap icon) {
        auto* button = Named<QToolButton>(this, name);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(style()->standardIcon(icon));
        button->setIconSize(QSize(32, 32));
        button->setMinimumWidth(96);
        return button;
    };
    btnProductsPage = pageButton("btnProductsPage", QStyle::SP_DirIcon);
    btnPromotionsPage = pageButton("btnPromotionsPage", QStyle::SP_DialogApplyButton);
    btnFreightPage = pageButton("btnFreightPage", QStyle::SP_DriveNetIcon);
    // Pages are added in products, promotions, freight order. ShowPage uses the page number
    // directly both as the stack index and as the index into its button array, so this order must
    // match the page constants.
    PageControl1 = Named<QStackedWidget>(this, "PageControl1");
    auto* products = Named<QWidget>(PageControl1, "tabProducts");
    BuildProductsPage(products);
    PageControl1->addWidget(products);

    auto* promotions = Named<QWidget>(PageControl1, "tabPromotions");
    fraPromotions = new TfraPromotions(promotions);
    btnUpdateServerPromotions = Named<QPushButton>(promotions, "btnUpdateServerPromotions");
    auto* promotionLayout = new QVBoxLayout(promotions);
    promotionLayout->addWidget(fraPromotions, 1);
    promotionLayout->addWidget(btnUpdateServerPromotions, 0, Qt::AlignRight);
    PageControl1->addWidget(promotions);

    auto* freight = Named<QWidget>(PageControl1, "tabFreight");
    fraFreight = new TfraFreight(freight);
    btnUpdateServerFreight = Named<QPushButton>(freight, "btnUpdateServerFreight");
    auto* freightLayout = new QVBoxLayout(freight);
    freightLayout->addWidget(fraFreight, 1);
    freightLayout->addWidget(btnUpdateServerFreight, 0, Qt::AlignRight);
    PageControl1->addWidget(freight);
    // Both update buttons share one handler, whichever page they sit on.
    for (QPushButton* update : {btnUpdateServerPromotions, btnUpdateServerFreight})
        connect(update, &QPushButton::clicked, this, &TfrmCategories::btnUpdateServerClick);
    // The frames only mark that something changed; StoreFrames reads and clears this flag.
    connect(fraPromotions, &TfraPromotions::Changed, this, [this] { m_framesChanged = true; });
    connect(fraFreight, &TfraFreight::Changed, this, [this] { m_framesChanged = true; });

    // Page switches go through ShowPage so that the menus are enabled or disabled to match the
    // page.
    connect(btnProductsPage, &QToolButton::clicked, this, [this] { ShowPage(ProductsPage); });
    connect(btnPromotionsPage, &QToolButton::clicked, this, [this] { ShowPage(PromotionsPage); });
    connect(btnFreightPage, &QToolButton::clicked, this, [this] { ShowPage(FreightPage); });

    btnClose = Named<QPushButton>(this, "btnClose");
    // Accepting passes through the done override, which stores pending frame edits before the
    // dialog may close.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* pageButtons = new QVBoxLayout;
    pageButtons->addWidget(btnProductsPage);
    pageButtons->addWidget(btnPromotionsPage);
    pageButtons->addWidget(btnFreightPage);
    pageButtons->addStretch();
    pageButtons->addWidget(btnClose);
    auto* layout = new QHBoxLayout(this);
    // Placing the menu bar on the top-level layout puts it above both the page buttons and the
    // pages.
    layout->setMenuBar(MainMenu);
    layout->addLayout(pageButtons);
    layout->addWidget(PageControl1, 1);

    FormCreate();
}

void TfrmCategories::BuildProductsPage(QWidget* page)
{
    // The splitter holds the category panel on the left and the product panel on the right;
    // ReadPlacement may turn it vertical.
    Splitter1 = Named<QSplitter>(page, "Splitter1");
    auto* left = Named<QWidget>(Splitter1, "pnlCategories");
    lblCategories = Named<QLabel>(left, "lblCategories");
    tvwCategories = Named<QTreeView>(left, "tvwCategories");
    tvwCategories->setHeaderHidden(true);
    tvwCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwCategories->setDragEnabled(true);
    tvwCategories->setAcceptDrops(true);
    tvwCategories->setDropIndicatorShown(true);
    tvwCategories->setDragDropMode(QAbstractItemView::DragDrop);
    // Category names are not edited in place; they are changed only through the edit dialog.
    tvwCategories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drag and drop events go to a view's viewport, not to the view itself, so eventFilter watches
    // the viewport.
    tvwCategories->viewport()->installEventFilter(this);
    connect(tvwCategories, &QTreeView::doubleClicked, this, &TfrmCategories::btnEditCategoryClick);
    // WidgetShortcut makes Delete remove a category only while the tree has focus, so the same key
    // pressed in the grid does nothing here.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), tvwCategories, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &TfrmCategories::btnRemoveCategoryClick);
    btnNewCategory = Named<QPushButton>(left, "btnNewCategory");
    btnEditCategory = Named<QPushButton>(left, "btnEditCategory");
    btnRemoveCategory = Named<QPushButton>(left, "btnRemoveCategory");
    btnUp = Named<QPushButton>(left, "btnUp");
    btnDown = Named<QPushButton>(left, "btnDown");
    btnUpLevel = Named<QPushButton>(left, "btnUpLevel");
    btnUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    btnDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    btnUpLevel->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    connect(btnNewCategory, &QPushButton::clicked, this, &TfrmCategories::btnNewCategoryClick);
    connect(btnEditCategory, &QPushButton::clicked, this, &TfrmCategories::btnEditCategoryClick);
    connect(btnRemoveCategory, &QPushButton::clicked, this, &TfrmCategories::btnRemoveCategoryClick);
    connect(btnUp, &QPushButton::clicked, this, &TfrmCategories::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TfrmCategories::btnDownClick);
    connect(btnUpLevel, &QPushButton::clicked, this, &TfrmCategories::btnUpLevelClick);
    auto* categoryButtons = new QHBoxLayout;
    for (QPushButton* b : {btnNewCategory, btnEditCategory, btnRemoveCategory})
        categoryButtons->addWidget(b);
    auto* moveButtons = new QHBoxLayout;
    for (QPushButton* b : {btnUp, btnDown, btnUpLevel})
        moveButtons->addWidget(b);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 4, 0);
    leftLayout->addWidget(lblCategories);
    leftLayout->addWidget(tvwCategories, 1);
    leftLayout->addLayout(categoryButtons);
    leftLayout->addLayout(moveButtons);

    auto* right = Named<QWidget>(Splitter1, "pnlProducts");
    lblSort = Named<QLabel>(right, "lblSort");
    cboSort = Named<QComboBox>(right, "cboSort");
    // One item per sort choice, with its index as data; the texts are filled in
    // FormResourceManagerResourceChange.
    for (int i = 0; i < TdmCategories::SortCount; ++i)
        cboSort->addItem(QString(), i);
    lblSort->setBuddy(cboSort);
    dxgridProducts = Named<QTableView>(right, "dxgridProducts");
    dxgridProducts->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxgridProducts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxgridProducts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxgridProducts->setDragEnabled(true);
    dxgridProducts->setAcceptDrops(true);
    dxgridProducts->setDragDropMode(QAbstractItemView::DragDrop);
    // Clicking a header does not sort; the row order comes only from the sort choice in cboSort.
    dxgridProducts->setSortingEnabled(false);
    dxgridProducts->verticalHeader()->hide();
    // Columns may be dragged into a new order; the header state saved in WritePlacement keeps that
    // order.
    dxgridProducts->horizontalHeader()->setSectionsMovable(true);
    dxgridProducts->horizontalHeader()->setStretchLastSection(true);
    // The grid's viewport is filtered too, so products dropped onto products are handled in
    // eventFilter.
    dxgridProducts->viewport()->installEventFilter(this);
    connect(dxgridProducts, &QTableView::doubleClicked, this, &TfrmCategories::dxgridProductsDblClick);
    btnAddProduct = Named<QPushButton>(right, "btnAddProduct");
    btnEditProduct = Named<QPushButton>(right, "btnEditProduct");
    btnRemoveProduct = Named<QPushButton>(right, "btnRemoveProduct");
    btnProductUp = Named<QPushButton>(right, "btnProductUp");
    btnProductDown = Named<QPushButton>(right, "btnProductDown");
    btnProductUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    btnProductDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    btnProperties = Named<QPushButton>(right, "btnProperties");
    btnImport = Named<QPushButton>(right, "btnImport");
    btnExport = Named<QPushButton>(right, "btnExport");
    btnSpreadsheet = Named<QPushButton>(right, "btnSpreadsheet");
    connect(btnAddProduct, &QPushButton::clicked, this, &TfrmCategories::btnAddProductClick);
    connect(btnEditProduct, &QPushButton::clicked, this, &TfrmCategories::btnEditProductClick);
    connect(btnRemoveProduct, &QPushButton::clicked, this, &TfrmCategories::btnRemoveProductClick);
    connect(btnProductUp, &QPushButton::clicked, this, &TfrmCategories::btnProductUpClick);
    connect(btnProductDown, &QPushButton::clicked, this, &TfrmCategories::btnProductDownClick);
    connect(btnProperties, &QPushButton::clicked, this, &TfrmCategories::btnPropertiesClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmCategories::btnImportProductsClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmCategories::btnExportProductsClick);
    connect(btnSpreadsheet, &QPushButton::clicked, this, &TfrmCategories::btnSpreadsheetClick);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(lblSort);
    sortRow->addWidget(cboSort);
    sortRow->addStretch();
    auto* productButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAddProduct, btnEditProduct, btnRemoveProduct, btnProductUp, btnProductDown, btnProperties})
        productButtons->addWidget(b);
    productButtons->addStretch();
    auto* transferButtons = new QHBoxLayout;
    transferButtons->addStretch();
    for (QPushButton* b : {btnImport, btnExport, btnSpreadsheet})
        transferButtons->addWidget(b);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 0, 0, 0);
    rightLayout->addLayout(sortRow);
    rightLayout->addWidget(dxgridProducts, 1);
    rightLayout->addLayout(productButtons);
    rightLayout->addLayout(transferButtons);
    // The product panel gets three times the category panel's share of any extra space.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 3);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);
}

void TfrmCategories::FormCreate()
{
    TApp& app = TApp::Instance();
    {
        // The progress indicator lives only while TdmCategories loads and is destroyed when this
        // block ends.
        TStatusProgress progress;
        m_data = std::make_unique<TdmCategories>(app, progress);
    }
    // A view has a selection model only after setModel, so the connections to selection models
    // below must follow these two lines.
    tvwCategories->setModel(&m_data->Tree());
    dxgridProducts->setModel(&m_data->Grid());
    connect(tvwCategories->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmCategories::tvwCategoriesChange);
    // Any change to the grid's rows or selection re-evaluates which product buttons apply.
    connect(dxgridProducts->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmCategories::RefreshButtons);
    connect(&m_data->Grid(), &QAbstractItemModel::modelReset, this, &TfrmCategories::RefreshButtons);
    connect(&m_data->Grid(), &QAbstractItemModel::rowsInserted, this, &TfrmCategories::RefreshButtons);
    connect(&m_data->Grid(), &QAbstractItemModel::rowsRemoved, this, &TfrmCategories::RefreshButtons);
    connect(cboSort, &QComboBox::currentIndexChanged, this, &TfrmCategories::cboSortChange);

    m_merchant = app.Merchant();
    m_promotion = app.Promotion();
    fraPromotions->Bind(m_promotion);
    fraFreight->Bind(m_merchant, app.FreightRanges());
    // Cleared after binding, so that only edits made once the frames are filled make StoreFrames
    // save.
    m_framesChanged = false;

    // Each widget or action is paired with a language string number; m_captions.Apply sets the
    // texts now and again whenever the language resources change.
    m_captions.AddTitle(this, 5629);
    m_captions.Add([this](const QString& t) { mnuCategories->setTitle(t); }, 5603);
    m_captions.Add([this](const QString& t) { mnuProducts->setTitle(t); }, 5604);
    const std::pair<QAction*, int> actions[] = {
        {mnuNewCategory, 5605}, {mnuInsertCategory, 5606}, {mnuEditCategory, 5607}, {mnuRemoveCategory, 5608},
        {mnuMoveUp, 5609},      {mnuMoveDown, 5610},       {mnuUpLevel, 5611},      {mnuMakeTopLevel, 5612},
        {mnuToggleHidden, 5613}, {mnuImportCategories, 5614}, {mnuAddProduct, 5615}, {mnuEditProduct, 5616},
        {mnuRemoveProduct, 5617}, {mnuProperties, 5618},   {mnuImportProducts, 5619}, {mnuExportProducts, 5620},
        {mnuSpreadsheet, 5621}};
    for (const auto& [action, string] : actions) {
        // The pointer is copied into a local so the lambda captures it by value and does not
        // depend on the array.
        QAction* a = action;
        m_captions.Add([a](const QString& t) { a->setText(t); }, string);
    }
    m_captions.Add(btnProductsPage, 5600);
    m_captions.Add(btnPromotionsPage, 5601);
    m_captions.Add(btnFreightPage, 5602);
    m_captions.Add(lblCategories, 5603);
    m_captions.Add(btnNewCategory, 5605);
    m_captions.Add(btnEditCategory, 6);
    m_captions.Add(btnRemoveCategory, 7);
    m_captions.Add(btnUp, 5609);
    m_captions.Add(btnDown, 5610);
    m_captions.Add(btnUpLevel, 5611);
    m_captions.Add(lblSort, 5622);
    m_captions.Add(btnAddProduct, 5);
    m_captions.Add(btnEditProduct, 6);
    m_captions.Add(btnRemoveProduct, 7);
    m_captions.Add(btnProductUp, 5609);
    m_captions.Add(btnProductDown, 5610);
    m_captions.Add(btnProperties, 5618);
    m_captions.Add(btnImport, 8);
    m_captions.Add(btnExport, 5620);
    m_captions.Add(btnSpreadsheet, 5621);
    m_captions.Add(btnUpdateServerPromotions, 5628);
    m_captions.Add(btnUpdateServerFreight, 5628);
    m_captions.Add(btnClose, 205);

    // A resource change re-applies every caption; the direct call just below sets the first texts.
    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmCategories::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();

    // Restores size, position, splitter orientation and grid columns before the window is shown.
    ReadPlacement();
    ShowPage(ProductsPage);
    // First returns 0 when the tree is empty, and then no category is selected.
    const qint64 first = m_data->Tree().First();
    if (first != 0)
        SelectCategory(first);
    // Run even when no category was selected, so the buttons start disabled to match the empty
    // state.
    RefreshButtons();
}

TfrmCategories::~TfrmCategories()
{
    // Placement is saved whenever the window is destroyed, however it was closed.
    WritePlacement();
}

void TfrmCategories::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    const QStringList sorts = TdmCategories::SortCaptions();
    // Only as many sort captions as there are combo items are applied, whichever of the two lists
    // is shorter.
    for (int i = 0; i < sorts.size() && i < cboSort->count(); ++i)
        cboSort->setItemText(i, sorts.at(i));
    // The seven strings become the grid's column headers, in column order.
    m_data->Grid().SetCaptions({LangStr(1459), LangStr(1446), LangStr(5623), LangStr(5624), LangStr(5625), LangStr(5626), LangStr(5627)});
}

void TfrmCategories::ReadPlacement()
{
    TUserSettings& settings = TApp::Instance().Settings();
    // A missing value defaults to true, which means side by side (horizontal).
    const bool sideBySide = settings.ReadBool(PlacementKey + QStringLiteral("\\Page"), QStringLiteral("Orientation"), true);
    Splitter1->setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
    const int width = settings.Read(PlacementKey + QStringLiteral("\\Size"), QStringLiteral("Width")).toInt();
    const int height = settings.Read(PlacementKey + QStringLiteral("\\Size"), QStringLiteral("Height")).toInt();
    // Missing or unreadable values turn into 0, so any size that is not above 200 in both
    // directions falls back to 1000 by 640; a stored 150 by 900, for example, also gives 1000 by
    // 640.
    resize(width > 200 && height > 200 ? QSize(width, height) : QSize(1000, 640));
    const QString left = settings.Read(PlacementKey + QStringLiteral("\\Pos"), QStringLiteral("Left"));
    const QString top = settings.Read(PlacementKey + QStringLiteral("\\Pos"), QStringLiteral("Top"));
    // The window moves only when both coordinates were stored; otherwise it keeps the position the
    // system gives it.
    if (!left.isEmpty() && !top.isEmpty())
        move(left.toInt(), top.toInt());
    const QByteArray layout = QByteArray::fromBase64(settings.Read(GridKey, QStringLiteral("Layout")).toLatin1());
    // When no header state is stored or restoreState rejects it, the first six columns get fixed
    // widths and any further columns keep their default width.
    if (layout.isEmpty() || !dxgridProducts->horizontalHeader()->restoreState(layout)) {
        const int widths[] = {100, 210, 80, 80, 60, 60};
        for (int column = 0; column < int(std::size(widths)); ++column)
            dxgridProducts->setColumnWidth(column, widths[column]);
    }
}

void TfrmCategories::WritePlacement()
{
    TUserSettings& settings = TApp::Instance().Settings();
    // Writes the same keys ReadPlacement reads, so every value here must stay in step with that
    // method.
    settings.WriteBool(PlacementKey + QStringLiteral("\\Page"), QStringLiteral("Orientation"), Splitter1->orientation() == Qt::Horizontal);
    settings.Write(PlacementKey + QStringLiteral("\\Size"), QStringLiteral("Width"), QString::number(width()));
    settings.Write(PlacementKey + QStringLiteral("\\Size"), QStringLiteral("Height"), QString::number(height()));
    settings.Write(PlacementKey + QStringLiteral("\\Pos"), QStringLiteral("Left"), QString::number(x()));
    settings.Write(PlacementKey + QStringLiteral("\\Pos"), QStringLiteral("Top"), QString::number(y()));
    settings.Write(GridKey, QStringLiteral("Layout"), QString::fromLatin1(dxgridProducts->horizontalHeader()->saveState().toBase64()));
}

void TfrmCategories::Execute(QWidget* owner, int page)
{
    std::unique_ptr<TfrmCategories> window;
    // The window, which loads the catalogue data as it is built, is created inside
    // TMessenger::Run; when Run returns false nothing is shown.
    if (!TMessenger::Run([&] { window = std::make_unique<TfrmCategories>(owner); }))
        return;
    // The page asked for replaces the products page chosen in FormCreate; out-of-range numbers
    // fall back to products.
    window->ShowPage(page);
    // Runs modally; when Execute returns, the unique_ptr destroys the window and so writes its
    // placement.
    window->exec();
}

void TfrmCategories::ShowPage(int page)
{
    // Any number outside the three pages shows products, so ShowPage(7) is the same as
    // ShowPage(ProductsPage).
    if (page < ProductsPage || page > FreightPage)
        page = ProductsPage;
    PageControl1->setCurrentIndex(page);
    const std::array<QToolButton*, 3> buttons{btnProductsPage, btnPromotionsPage, btnFreightPage};
    buttons[size_t(page)]->setChecked(true);
    // The category and product menus act only on the products page, so they are disabled on the
    // other two.
    mnuCategories->setEnabled(page == ProductsPage);
    mnuProducts->setEnabled(page == ProductsPage);
    // The freight frame applies its mode each time its page comes to the front.
    if (page == FreightPage)
        fraFreight->ApplyMode();
}

int TfrmCategories::CurrentPage() const
{
    return PageControl1->currentIndex();
}

qint64 TfrmCategories::SelectedCategory() const
{
    // The current category is the one whose products the grid holds, kept by TdmCategories rather
    // than read from the tree view.
    return m_data->CurrentCategory();
}

void TfrmCategories::SelectCategory(qint64 id)
{
    const QModelIndex index = m_data->Tree().IndexOf(id);
    // Identifiers unknown to the tree are ignored and leave the selection as it was.
    if (!index.isValid())
        return;
    // Every ancestor is expanded so the item is visible before it becomes current.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        tvwCategories->expand(up);
    // This triggers tvwCategoriesChange through currentChanged only when the index actually
    // changes; the check below covers the case where it does not, or where loading failed.
    tvwCategories->setCurrentIndex(index);
    tvwCategories->scrollTo(index);
    // Selecting the category shown already still shows its products afresh.
    if (m_data->CurrentCategory() != id)
        tvwCategoriesChange();
}

void TfrmCategories::tvwCategoriesChange()
{
    // An invalid index, such as when the tree is empty, gives the id IdAt returns for no item.
    const qint64 id = m_data->Tree().IdAt(tvwCategories->currentIndex());
    // The outcome of Run is not checked; the grid keeps whatever the data module left in it.
    TMessenger::Run([&] { m_data->SelectCategory(id); });
    // The first product becomes the selection, so the product buttons apply to something straight
    // away.
    if (m_data->Grid().rowCount() > 0)
        dxgridProducts->selectRow(0);
    RefreshButtons();
}

void TfrmCategories::RefreshButtons()
{
    const qint64 id = m_data->CurrentCategory();
    const TCategoryTree& tree = m_data->Tree();
    // 0 stands for no current category, and every category command needs one.
    const bool category = id != 0;
    btnUp->setEnabled(category && tree.HasPreviousSibling(id));
    btnDown->setEnabled(category && tree.HasNextSibling(id));
    btnUpLevel->setEnabled(category && tree.HasParent(id));
    mnuMoveUp->setEnabled(btnUp->isEnabled());
    mnuMoveDown->setEnabled(btnDown->isEnabled());
    mnuUpLevel->setEnabled(btnUpLevel->isEnabled());
    // Making a category top level follows the same rule as moving it up a level: it needs a
    // parent.
    mnuMakeTopLevel->setEnabled(btnUpLevel->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(btnEditCategory), static_cast<QWidget*>(btnRemoveCategory)})
        w->setEnabled(category);
    for (QAction* a : {mnuEditCategory, mnuRemoveCategory, mnuToggleHidden, mnuInsertCategory})
        a->setEnabled(category);
    // The null check covers calls made before the grid has a model.
    const bool product = dxgridProducts->selectionModel() && !SelectedProducts().isEmpty();
    btnEditProduct->setEnabled(product);
    btnRemoveProduct->setEnabled(product);
    mnuEditProduct->setEnabled(product);
    mnuRemoveProduct->setEnabled(product);
    btnProperties->setEnabled(product);
    mnuProperties->setEnabled(product);
    // Reordering also needs m_data->CanReorder(); otherwise the up and down buttons stay disabled
    // even with a product selected.
    const bool reorder = product && m_data->CanReorder();
    btnProductUp->setEnabled(reorder);
    btnProductDown->setEnabled(reorder);
}

QList<qint64> TfrmCategories::SelectedProducts() const
{
    // selectedRows lists only fully selected rows, and row selection makes every selected row
    // full.
    QList<int> rows;
    if (QItemSelectionModel* selection = dxgridProducts->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            rows.append(index.row());
    // Sorted into display order, so the first identifier is always the topmost selected product,
    // whatever order the user clicked in.
    std::sort(rows.begin(), rows.end());
    QList<qint64> ids;
    for (int row : rows)
        if (const qint64 id = m_data->Grid().ProductID(row))
            ids.append(id);
    return ids;
}

void TfrmCategories::SelectProducts(const QList<qint64>& productIds)
{
    // Identifiers no longer in the grid (RowOf below 0) are skipped; each remaining product is
    // selected across all its columns.
    QItemSelection selection;
    for (qint64 id : productIds) {
        const int row = m_data->Grid().RowOf(id);
        if (row >= 0)
            selection.select(m_data->Grid().index(row, 0), m_data->Grid().index(row, TProductGrid::ColumnCount - 1));
    }
    // ClearAndSelect replaces the old selection, so an empty list clears it.
    dxgridProducts->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!productIds.isEmpty()) {
        const int row = m_data->Grid().RowOf(productIds.first());
        if (row >= 0)
            dxgridProducts->selectionModel()->setCurrentIndex(m_data->Grid().index(row, 0), QItemSelectionModel::NoUpdate);
    }
    RefreshButtons();
}

void TfrmCategories::cboSortChange()
{
    // Selection is kept by product identifier, because re-sorting moves rows and row numbers would
    // then point at other products.
    const QList<qint64> selected = SelectedProducts();
    // currentIndex is -1 while the combo is empty; std::max maps that to the first sort choice.
    TMessenger::Run([this] { m_data->SetSortChoice(TdmCategories::Sort(std::max(0, cboSort->currentIndex()))); });
    SelectProducts(selected);
}

// ---- categories

void TfrmCategories::btnNewCategoryClick()
{
    // The category current before the new one is made is passed to the dialog with its name, and
    // becomes current again on cancel.
    const qint64 previous = m_data->CurrentCategory();
    TRef<TCategory> category;
    // The new category is created in the data module before the dialog opens; the dialog edits
    // that object.
    if (!TMessenger::Run([&] { category = m_data->NewCategory(); }))
        return;
    TfrmEditCategory dialog(this, category, true, previous, m_data->Tree().Name(previous));
    if (dialog.exec() != QDialog::Accepted) {
        SelectCategory(previous);
        return;
    }
    // Once accepted, the data module is told the category was saved, and the new category becomes
    // current.
    TMessenger::Run([&] { m_data->CategorySaved(*category); });
    SelectCategory(category->ID());
}

void TfrmCategories::mnuInsertCategoryClick()
{
    // Inserting needs a current category, which is passed as the parent.
    const qint64 parent = m_data->CurrentCategory();
    if (parent == 0)
        return;
    TRef<TCategory> category;
    if (!TMessenger::Run([&] { category = m_data->InsertCategory(parent); }))
        return;
    // No reselection on cancel, unlike btnNewCategoryClick.
    TfrmEditCategory dialog(this, category, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TMessenger::Run([&] { m_data->CategorySaved(*category); });
    SelectCategory(category->ID());
}

void TfrmCategories::btnEditCategoryClick()
{
    const qint64 id = m_data->CurrentCategory();
    if (id == 0)
        return;
    TRef<TCategory> category;
    if (!TMessenger::Run([&] { category = m_data->Category(id); }))
        return;
    TfrmEditCategory dialog(this, category, false);
    // On acceptance the tree label is updated from category->Name(); the tree's structure is left
    // as it is.
    if (dialog.exec() == QDialog::Accepted)
        TMessenger::Run([&] { m_data->Tree().Rename(id, category->Name()); });
}

void TfrmCategories::btnRemoveCategoryClick()
{
    const qint64 id = m_data->CurrentCategory();
    if (id == 0)
        return;
    // Pending promotion or freight edits are saved first; if saving fails, the removal is
    // abandoned.
    if (!StoreFrames(false))
        return;
    TMessenger& messenger = TMessenger::Current();
    // Both warnings must be answered Yes; either No stops the removal.
    if (!messenger.Ask(TMessenger::Kind::Warning, LangStr(815), TMessenger::Answers::YesNo)
        || !messenger.Ask(TMessenger::Kind::Warning, LangStr(816), TMessenger::Answers::YesNo))
        return;
    // The whole window ignores input while the category is deleted.
    setEnabled(false);
    {
        TStatusProgress progress;
        progress.Start(LangStr(1384), 0, false);
        TMessenger::Run([&] { m_data->DeleteCategory(id, progress); });
        progress.Finish();
    }
    // Enabled again whatever the removal did.
    setEnabled(true);
    // The sort goes back to the first choice, and the first category becomes current.
    cboSort->setCurrentIndex(0);
    const qint64 first = m_data->Tree().First();
    // On an empty tree First gives 0 and IndexOf gives an invalid index, which clears the current
    // item.
    tvwCategories->setCurrentIndex(m_data->Tree().IndexOf(first));
    // Called directly, because setCurrentIndex does not signal when the index is unchanged.
    tvwCategoriesChange();
}

void TfrmCategories::btnUpClick()
{
    const qint64 id = m_data->CurrentCategory();
    // The move runs inside Run, and the result is not checked.
    TMessenger::Run([&] { m_data->Tree().MoveUp(id); });
    // Keeps the moved category current and scrolled into view at its new place.
    SelectCategory(id);
    // Needed because SelectCategory skips the refresh when the category was already current, while
    // its siblings and parent have changed.
    RefreshButtons();
}

void TfrmCategories::btnDownClick()
{
    const qint64 id = m_data->CurrentCategory();
    TMessenger::Run([&] { m_data->Tree().MoveDown(id); });
    SelectCategory(id);
    RefreshButtons();
}

void TfrmCategories::btnUpLevelClick()
{
    const qint64 id = m_data->CurrentCategory();
    TMessenger::Run([&] { m_data->Tree().MoveUpLevel(id); });
    SelectCategory(id);
    RefreshButtons();
}

void TfrmCategories::mnuMakeTopLevelClick()
{
    const qint64 id = m_data->CurrentCategory();
    TMessenger::Run([&] { m_data->Tree().MakeTopLevel(id); });
    SelectCategory(id);
    RefreshButtons();
}

void TfrmCategories::mnuToggleHiddenClick()
{
    const qint64 id = m_data->CurrentCategory();
    // Hiding does not change the selection or the buttons, so nothing is refreshed afterwards.
    if (id != 0)
        TMessenger::Run([&] { m_data->Tree().ToggleHidden(id); });
}

bool TfrmCategories::DropCategory(qint64 dragged, qint64 target)
{
    TCategoryTree& tree = m_data->Tree();
    // Unknown identifiers and drops onto the category itself or anything below it are refused.
    if (!tree.Contains(dragged) || !tree.Contains(target) || tree.IsSelfOrDescendant(dragged, target))
        return false;
    // Yes moves the dragged category into the target, No moves it in front of the target, and
    // Cancel leaves the tree unchanged.
    const TMessenger::Choice choice =
        TMessenger::Current().AskYesNoCancel(TMessenger::Kind::Information, LangStr(1457).arg(tree.Name(target)) + u'?');
    if (choice == TMessenger::Choice::Cancel)
        return false;
    const bool moved = TMessenger::Run([&] {
        if (choice == TMessenger::Choice::Yes)
            tree.MoveInto(dragged, target);
        else
            tree.MoveBefore(dragged, target);
    });
    // The dragged category becomes current at its new place, whether or not the move succeeded.
    SelectCategory(dragged);
    RefreshButtons();
    return moved;
}

bool TfrmCategories::DropProducts(const QList<qint64>& productIds, qint64 targetCategory)
{
    // Products dropped onto the category they are already shown in are not moved.
    if (productIds.isEmpty() || targetCategory == m_data->CurrentCategory())
        return false;
    // Returns whether Run completed the move.
    return TMessenger::Run([&] { m_data->MoveProducts(productIds, targetCategory); });
}

bool TfrmCategories::DropProductOnProduct(qint64 dragged, qint64 target)
{
    // A product dropped onto itself, or identifiers of 0, change nothing.
    if (dragged == target || dragged == 0 || target == 0)
        return false;
    // The dragged and target products trade places; on success the dragged one is selected again
    // at its new row.
    const bool swapped = TMessenger::Run([&] { m_data->SwapProducts(dragged, target); });
    if (swapped)
        SelectProducts({dragged});
    return swapped;
}

bool TfrmCategories::eventFilter(QObject* watched, QEvent* event)
{
    // Events arrive while the window is still being built.
    const bool tree = tvwCategories && watched == tvwCategories->viewport();
    const bool grid = dxgridProducts && watched == dxgridProducts->viewport();
    if (!tree && !grid)
        return QDialog::eventFilter(watched, event);
    // Only the three drag events are handled here; all others go on to the base filter.
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QDialog::eventFilter(watched, event);

    // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so this cast holds for all
    // three kinds.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* mime = drop->mimeData();
    const QPoint at = drop->position().toPoint();
    bool acceptable = false;
    qint64 target = 0;
    if (tree) {
        // Pointing at empty space below the items gives no target id, and nothing is accepted
        // there.
        target = m_data->Tree().IdAt(tvwCategories->indexAt(at));
        if (mime->hasFormat(TCategoryTree::CategoryMimeType)) {
            const qint64 dragged = mime->data(TCategoryTree::CategoryMimeType).toLongLong();
            // Never onto itself or anything below it.
            acceptable = target != 0 && !m_data->Tree().IsSelfOrDescendant(dragged, target);
            if (type == QEvent::Drop && acceptable)
                DropCategory(dragged, target);
        } else if (mime->hasFormat(TCategoryTree::ProductsMimeType)) {
            // Any category is accepted while dragging products; DropProducts later ignores a drop
            // onto the current category.
            acceptable = target != 0;
            if (type == QEvent::Drop && acceptable)
                DropProducts(Ids(mime->data(TCategoryTree::ProductsMimeType)), target);
        }
    } else if (mime->hasFormat(TCategoryTree::ProductsMimeType)) {
        const QModelIndex index = dxgridProducts->indexAt(at);
        acceptable = index.isValid();
        if (type == QEvent::Drop && acceptable) {
            const QList<qint64> dragged = Ids(mime->data(TCategoryTree::ProductsMimeType));
            // The drop is still accepted when reordering is not possible, so the user gets this
            // message instead of a silent refusal.
            if (!m_data->CanReorder())
                TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(834));
            else if (!dragged.isEmpty())
                DropProductOnProduct(dragged.first(), m_data->Grid().ProductID(index.row()));
        }
    }
    if (acceptable) {
        // Accepting a move is what lets the drop happen; an ignored event shows the no-drop
        // cursor.
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
    } else {
        drop->ignore();
    }
    if (type == QEvent::DragEnter)
        return false; // the view keeps its own drag state (autoscroll)
    // Returning true for DragMove and Drop keeps the view from also running its own built-in drop
    // handling.
    return true;
}

// ---- products

void TfrmCategories::btnAddProductClick()
{
    // Products belong to a category, so one must be current before a product is added.
    if (m_data->CurrentCategory() == 0) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(826));
        return;
    }
    {
        // -1 is passed for the row when a product is added rather than edited. The block destroys
        // the dialog before the buttons are refreshed.
        TfrmEditProduct dialog(this, *m_data, -1);
        dialog.exec();
    }
    RefreshButtons();
}

void TfrmCategories::btnEditProductClick()
{
    const QModelIndex current = dxgridProducts->currentIndex();
    const QList<qint64> selected = SelectedProducts();
    if (selected.isEmpty())
        return;
    // Edits the current row when it is one of the selected ones, else the topmost selected row.
    // With rows 2 and 5 selected and 5 current, row 5 is edited; with row 8 current but not
    // selected, row 2 is.
    const int row = current.isValid() && selected.contains(m_data->Grid().ProductID(current.row())) ? current.row()
                                                                                                    : m_data->Grid().RowOf(selected.first());
    {
        TfrmEditProduct dialog(this, *m_data, row);
        dialog.exec();
    }
    RefreshButtons();
}

void TfrmCategories::dxgridProductsDblClick()
{
    // Double-clicking an empty grid adds a product instead.
    if (m_data->Grid().rowCount() == 0)
        btnAddProductClick();
    else
        btnEditProductClick();
}

void TfrmCategories::btnRemoveProductClick()
{
    const QList<qint64> selected = SelectedProducts();
    // One Yes/No confirmation covers every selected product.
    if (selected.isEmpty() || !TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(823), TMessenger::Answers::YesNo))
        return;
    // All deletions run inside a single Run, so an exception from one ends the loop and leaves the
    // later products as they were.
    TMessenger::Run([&] {
        for (qint64 id : selected)
            m_data->DeleteProduct(id);
    });
    if (m_data->Grid().rowCount() > 0)
        dxgridProducts->selectRow(0);
    RefreshButtons();
}

void TfrmCategories::btnProductUpClick()
{
    const QList<qint64> selected = SelectedProducts();
    if (selected.isEmpty())
        return;
    const int row = m_data->Grid().RowOf(selected.first());
    // Swaps the topmost selected product with the row above it; row 0 has nothing above, so
    // nothing happens.
    if (row > 0)
        DropProductOnProduct(selected.first(), m_data->Grid().ProductID(row - 1));
}

void TfrmCategories::btnProductDownClick()
{
    const QList<qint64> selected = SelectedProducts();
    if (selected.isEmpty())
        return;
    const int row = m_data->Grid().RowOf(selected.first());
    // The last row has nothing below it, so nothing happens.
    if (row >= 0 && row + 1 < m_data->Grid().rowCount())
        DropProductOnProduct(selected.first(), m_data->Grid().ProductID(row + 1));
}

void TfrmCategories::btnPropertiesClick()
{
    const QList<qint64> selected = SelectedProducts();
    if (selected.isEmpty())
        return;
    // The dialog gets the data module's taxes and collects properties that are then applied to
    // every selected product.
    TfrmProductProperties dialog(this, m_data->Taxes());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TdmCategories::TCommonProperties properties = dialog.Properties();
    TMessenger::Run([&] { m_data->ApplyProperties(selected, properties); });
    // The grid may have changed, so the same products are selected again by identifier.
    SelectProducts(selected);
}

bool TfrmCategories::OpenImport(int page, int type)
{
    // The request carries the page, the kind and the current category for the import window.
    TOpenRequest request;
    request.page = page;
    request.kind = type;
    request.category = m_data->CurrentCategory();
    // Callers reload their data only when this returns true.
    return TCommandRegistry::Instance().OpenFeature(QString::fromLatin1(WindowNames::Import), this, request);
}

void TfrmCategories::btnImportCategoriesClick()
{
    // Remembered so it can become current again after the tree reloads.
    const qint64 selected = m_data->CurrentCategory();
    if (!OpenImport(0, 2))
        return;
    // The import may have added categories anywhere in the tree.
    m_data->Tree().Load();
    // Falls back to the first category when the import left no category with the old identifier.
    SelectCategory(m_data->Tree().Contains(selected) ? selected : m_data->Tree().First());
}

void TfrmCategories::btnImportProductsClick()
{
    // Products need a target category, so an import without a current category is refused with an
    // error.
    if (m_data->CurrentCategory() == 0) {
        TMessenger::Current().Show(TMessenger::Kind::Error, LangStr(1293));
        return;
    }
    if (OpenImport(0, 3))
        TMessenger::Run([this] { m_data->SelectCategory(m_data->CurrentCategory()); });
    RefreshButtons();
}

void TfrmCategories::btnExportProductsClick()
{
    // Exporting opens the same window on another page and needs no reload afterwards.
    OpenImport(1, 1);
}

bool TfrmCategories::ExportToSpreadsheet(const QString& fileName)
{
    if (!TMessenger::Run([&] {
            // The spreadsheet gets the grid's column captions in the current language, in column
            // order.
            QStringList captions;
            for (int c = 0; c < TProductGrid::ColumnCount; ++c)
                captions.append(m_data->Grid().headerData(c, Qt::Horizontal).toString());
            m_data->ExportProducts(fileName, captions);
        }))
        return false;
    // The success message appears only when Run completed the export.
    TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(979));
    return true;
}

void TfrmCategories::btnSpreadsheetClick()
{
    // Cancelling gives an empty name, and nothing is exported.
    QString file = QFileDialog::getSaveFileName(this, LangStr(5621), QString(), LangStr(5684) + QStringLiteral(" (*.xlsx)"));
    if (file.isEmpty())
        return;
    // The check ignores case, so "Stock.XLSX" is kept as given while "stock" becomes "stock.xlsx".
    if (!file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    ExportToSpreadsheet(file);
}

// ---- promotions, freight and closing

bool TfrmCategories::StoreFrames(bool always)
{
    // Passing true forces a store even when nothing was edited, as the server upload does.
    if (!always && !m_framesChanged)
        return true;
    // The page in front is remembered and restored only after a successful store.
    const int page = CurrentPage();
    try {
        // Each frame's page is brought to the front before that frame stores its values, so a
        // refused value is on screen when the error shows.
        ShowPage(PromotionsPage);
        fraPromotions->StoreTo(*m_promotion);
        ShowPage(FreightPage);
        fraFreight->StoreTo(*m_merchant);
        // The merchant's server-updated flag is cleared only when the frames were actually edited.
        if (m_framesChanged)
            m_merchant->SetServerUpdated(false);
        // The promotion is saved before the merchant.
        m_promotion->Save();
        m_merchant->Save();
    } catch (const EQuorvisError& e) {
        // The page with the refused value stays in front, its field focused.
        TMessenger::Current().Show(TMessenger::Kind::Error, e.Message());
        return false;
    } catch (const std::exception& e) {
        // Any other standard exception is shown as its text; like EQuorvisError, it leaves
        // m_framesChanged set and returns false.
        TMessenger::Current().Show(TMessenger::Kind::Error, QString::fromStdString(e.what()));
        return false;
    }
    ShowPage(page);
    m_framesChanged = false;
    return true;
}

void TfrmCategories::btnUpdateServerClick()
{
    // The debug setting, along with the sample-store state, decides whether uploads are allowed.
    const QString debug = TApp::Instance().ReadSetting(QStringLiteral("Settings"), QStringLiteral("debug"));
    if (!TShellState::UploadAllowed(TShellState::SampleStore(), debug)) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(729));
        return;
    }
    // Always stores the frames first, so the upload sees the values currently on screen.
    if (!StoreFrames(true))
        return;
    const QString window = QString::fromLatin1(WindowNames::SendToServer);
    // When no SendToServer window is registered, the user gets an information message instead.
    if (!TCommandRegistry::Instance().IsRegistered(window)) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(5140));
        return;
    }
    TCommandRegistry::Instance().Open(window, this, 0);
}

void TfrmCategories::done(int result)
{
    // Every close, whether by accept, reject or the window's close button, passes here; when
    // storing fails the dialog stays open.
    if (!StoreFrames(false))
        return;
    QDialog::done(result);
}
