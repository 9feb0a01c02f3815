/*
 * Runs the site generation window, with three pages switched by checkable tool buttons in one
 * QButtonGroup: the shop's extra web pages, the theme, cart and options a build uses, and the
 * upload frame. Extra pages are read from a TExtraPages object, created only when a store is open,
 * into m_shown, which matches lstPages row for row. Each page command changes the store and then
 * rebuilds the list with LoadPageTree, reselecting a page by id. m_loading keeps change handlers
 * quiet while lists are filled in code, and the theme, cart and option choices are saved after
 * each build and when the window is destroyed.
 */
#include "TfrmSiteGeneration.h"

#include "EQuorvisError.h"
#include "EThemeError.h"
#include "TApp.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TProgramFolders.h"
#include "TSelectHTMLEditor.h"
#include "TShellState.h"
#include "TSiteBuild.h"
#include "TSiteGenSettings.h"
#include "TSiteGeneratedMsgForm.h"
#include "TStatusProgress.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"
#include "TfraSiteUpload.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

constexpr int PageIdRole = Qt::UserRole;
// The settings path under which TSelectHTMLEditor keeps its editor choice for extra pages, set
// through SetRegistryPath.
const QString PageEditPath = QStringLiteral("\\Software\\Halden\\Zavuvizeza\\PageEdit");

QPushButton* Button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1StringView(name));
    return b;
}

QLabel* Label(QWidget* parent, const char* name, bool wrap = false)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1StringView(name));
    l->setWordWrap(wrap);
    return l;
}

// A title the merchant typed; false when the question was cancelled or left empty.
bool AskTitle(QWidget* parent, const QString& prompt, QString* title)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgPageTitle"));
    dialog.setWindowTitle(LangStr(1058));
    dialog.setLabelText(prompt);
    dialog.setTextValue(*title);
    // The typed text is returned untrimmed: Rename trims it, while NewPage receives it as typed.
    if (dialog.exec() != QDialog::Accepted || dialog.textValue().trimmed().isEmpty())
        return false;
    *title = dialog.textValue();
    return true;
}

} // namespace

// The function each build receives as its openBrowser. It starts as the desktop's default URL
// handler and can be assigned another function.
std::function<void(const QUrl&)>& TfrmSiteGeneration::OpenBrowser()
{
    static std::function<void(const QUrl&)> open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

// Empty until other code assigns an editor. While it is empty, Layout Details is disabled and
// double-clicking a theme does nothing; a true result makes the theme be read again.
std::function<bool(QWidget*, const QString&, const QString&)>& TfrmSiteGeneration::ThemeEditor()
{
    static std::function<bool(QWidget*, const QString&, const QString&)> editor;
    return editor;
}

TfrmSiteGeneration::TfrmSiteGeneration(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSiteGeneration"));
    setModal(true);
    TApp& app = TApp::Instance();
    // m_pages stays null without an open store, in which case the page list stays empty and New
    // Page is disabled.
    if (app.IsOpen())
        m_pages = std::make_unique<TExtraPages>(*app.Database(), app.StoreFolder());
    // Each theme is read from this folder plus '/' plus the name shown in lbThemes.
    m_themesFolder = TProgramFolders::ProgramFolder() + QStringLiteral("Themes");

    auto pageButton = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1StringView(name));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(130, 34);
        QFont f = b->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.15);
        b->setFont(f);
        return b;
    };
    btnWebPages = pageButton("btnWebPages");
    btnGeneratePage = pageButton("btnGeneratePage");
    btnUploadPage = pageButton("btnUploadPage");
    m_pageButtons = new QButtonGroup(this);
    // ShowPage uses the id as the stack index, so these ids must match the order in which the
    // pages are added below.
    m_pageButtons->addButton(btnWebPages, WebPages);
    m_pageButtons->addButton(btnGeneratePage, Generate);
    m_pageButtons->addButton(btnUploadPage, Upload);
    connect(m_pageButtons, &QButtonGroup::idClicked, this, &TfrmSiteGeneration::ShowPage);
    lblPageTitle = Label(this, "lblPageTitle");
    QFont titleFont = lblPageTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    lblPageTitle->setFont(titleFont);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* webPages = new QWidget(PageControl1);
    webPages->setObjectName(QStringLiteral("tsWebPages"));
    auto* generate = new QWidget(PageControl1);
    generate->setObjectName(QStringLiteral("tsGenerate"));
    fraSiteUpload = new TfraSiteUpload(PageControl1);
    fraSiteUpload->setObjectName(QStringLiteral("tsUpload"));
    BuildWebPagesPage(webPages);
    BuildGeneratePage(generate);
    PageControl1->addWidget(webPages);
    PageControl1->addWidget(generate);
    PageControl1->addWidget(fraSiteUpload);

    btnUseEditor = Button(this, "btnUseEditor");
    connect(btnUseEditor, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnUseEditorClick(); }); });
    btnClose1 = Button(this, "btnClose1");
    connect(btnClose1, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(btnWebPages);
    top->addWidget(btnGeneratePage);
    top->addWidget(btnUploadPage);
    top->addStretch();
    auto* footer = new QHBoxLayout;
    footer->addWidget(btnUseEditor);
    footer->addStretch();
    footer->addWidget(btnClose1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblPageTitle);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(footer);
    resize(820, 600);

    FormResourceManager = new TFormResourceManager(this);
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmSiteGeneration::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();

    // Opening: the page list with every page's file in place, the themes,
    // and what was chosen last time.
    TMessenger::Run([this] {
        if (m_pages)
            m_pages->WriteMissingFiles();
    });
    LoadPageTree();
    lbThemes->addItems(TTheme::List(m_themesFolder));
    // RestoreSettings needs the themes already listed to select the remembered one, and the upload
    // frame needs the open store's output folder.
    RestoreSettings();
    fraSiteUpload->SetLocalFolder(OutputFolder());
    ShowPage(WebPages);
}

TfrmSiteGeneration::~TfrmSiteGeneration()
{
    // The options are saved when the window is destroyed, whether or not a build ran.
    SaveSettings();
}

void TfrmSiteGeneration::BuildWebPagesPage(QWidget* page)
{
    Label16 = Label(page, "Label16", true);
    Label17 = Label(page, "Label17", true);
    lstPages = new QListWidget(page);
    lstPages->setObjectName(QStringLiteral("lstPages"));
    lstPages->setMinimumWidth(230);
    lstPages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstPages, &QListWidget::currentRowChanged, this, &TfrmSiteGeneration::lstPagesChange);
    connect(lstPages, &QListWidget::itemChanged, this, &TfrmSiteGeneration::lstPagesItemChanged);
    mnuPages = new QMenu(this);
    mnuPages->setObjectName(QStringLiteral("mnuPages"));
    mnuLineBreak = mnuPages->addAction(QStringLiteral("Line break after this button"));
    mnuLineBreak->setObjectName(QStringLiteral("mnuLineBreak"));
    mnuLineBreak->setCheckable(true);
    connect(mnuLineBreak, &QAction::triggered, this, [this] { TMessenger::Run([this] { mnuLineBreakClick(); }); });
    // A right-click also makes the row under the pointer current, so the menu acts on that page.
    connect(lstPages, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = lstPages->itemAt(at);
        if (!item)
            return;
        lstPages->setCurrentItem(item);
        const int row = lstPages->row(item);
        // The home page gets no line-break toggle: for it the item is disabled and shown
        // unchecked.
        mnuLineBreak->setEnabled(row >= 0 && row < m_shown.size() && !m_shown.at(row).home);
        mnuLineBreak->setChecked(row >= 0 && row < m_shown.size() && m_shown.at(row).lineBreak && !m_shown.at(row).home);
        mnuPages->popup(lstPages->viewport()->mapToGlobal(at));
    });

    btnNewPage = Button(page, "btnNewPage");
    btnRename = Button(page, "btnRename");
    btnRemovePage = Button(page, "btnRemovePage");
    btnSetAsMain = Button(page, "btnSetAsMain");
    connect(btnNewPage, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnNewPageClick(); }); });
    connect(btnRename, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnRenameClick(); }); });
    connect(btnRemovePage, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnRemovePageClick(); }); });
    connect(btnSetAsMain, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnSetAsMainClick(); }); });
    auto arrow = [page](const char* name, Qt::ArrowType type) {
        auto* b = new QToolButton(page);
        b->setObjectName(QLatin1StringView(name));
        b->setArrowType(type);
        b->setMinimumSize(30, 26);
        return b;
    };
    btnUp = arrow("btnUp", Qt::UpArrow);
    btnDown = arrow("btnDown", Qt::DownArrow);
    connect(btnUp, &QToolButton::clicked, this, [this] { TMessenger::Run([this] { btnMoveClick(false); }); });
    connect(btnDown, &QToolButton::clicked, this, [this] { TMessenger::Run([this] { btnMoveClick(true); }); });

    pnlPage = new QWidget(page);
    pnlPage->setObjectName(QStringLiteral("pnlPage"));
    WebBrowser1 = new QWebEngineView(pnlPage);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    // A preview of the merchant's page: nothing in it runs.
    WebBrowser1->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    WebBrowser1->setMinimumSize(320, 240);
    lblPageLink = Label(pnlPage, "lblPageLink");
    lblPageLink->setTextFormat(Qt::PlainText);
    auto* preview = new QVBoxLayout(pnlPage);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(WebBrowser1, 1);
    preview->addWidget(lblPageLink);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(btnUp);
    moves->addWidget(btnDown);
    moves->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(lstPages, 1);
    list->addLayout(moves);
    auto* commands = new QGridLayout;
    commands->addWidget(btnNewPage, 0, 0);
    commands->addWidget(btnRename, 0, 1);
    commands->addWidget(btnRemovePage, 1, 0);
    commands->addWidget(btnSetAsMain, 1, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(Label16);
    left->addLayout(list, 1);
    left->addLayout(commands);
    left->addWidget(Label17);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 2);
    layout->addWidget(pnlPage, 3);
}

void TfrmSiteGeneration::BuildGeneratePage(QWidget* page)
{
    gbSiteGeneration = new QGroupBox(page);
    gbSiteGeneration->setObjectName(QStringLiteral("gbSiteGeneration"));
    Label7 = Label(gbSiteGeneration, "Label7", true);
    Label1 = Label(gbSiteGeneration, "Label1");
    lbThemes = new QListWidget(gbSiteGeneration);
    lbThemes->setObjectName(QStringLiteral("lbThemes"));
    connect(lbThemes, &QListWidget::itemClicked, this, [this] { TMessenger::Run([this] { lbThemesClick(); }); });
    // Row changes made while m_loading is set, such as restoring settings or picking row 0, do not
    // reload the theme; clicks always do.
    connect(lbThemes, &QListWidget::currentRowChanged, this, [this] {
        if (!m_loading)
            TMessenger::Run([this] { lbThemesClick(); });
    });
    Label3 = Label(gbSiteGeneration, "Label3");
    imLayoutPreview = Label(gbSiteGeneration, "imLayoutPreview");
    imLayoutPreview->setFixedSize(200, 150);
    imLayoutPreview->setAlignment(Qt::AlignCenter);
    imLayoutPreview->setScaledContents(false);
    btnLayoutDetails = Button(gbSiteGeneration, "btnLayoutDetails");
    auto openThemeEditor = [this] {
        if (!ThemeEditor() || !m_theme)
            return;
        const QString folder = m_theme->Folder();
        // A true result reads the selected theme again through lbThemesClick.
        if (ThemeEditor()(this, folder, m_theme->name + QStringLiteral(" - ") + LangStr(1441)))
            lbThemesClick();
    };
    connect(btnLayoutDetails, &QPushButton::clicked, this, openThemeEditor);
    connect(lbThemes, &QListWidget::itemDoubleClicked, this, openThemeEditor);

    grpCart = new QGroupBox(page);
    grpCart->setObjectName(QStringLiteral("grpCart"));
    Label2 = Label(grpCart, "Label2", true);
    rdoSTD = new QRadioButton(grpCart);
    rdoSTD->setObjectName(QStringLiteral("rdoSTD"));
    rdoSTD->setChecked(true);
    rdoASP = new QRadioButton(grpCart);
    rdoASP->setObjectName(QStringLiteral("rdoASP"));
    // Only rdoSTD's toggle is connected. Because the two buttons are exclusive, it fires on either
    // change, so one connection covers both.
    connect(rdoSTD, &QRadioButton::toggled, this, &TfrmSiteGeneration::CartChanged);
    edCartDescription = new QPlainTextEdit(grpCart);
    edCartDescription->setObjectName(QStringLiteral("edCartDescription"));
    edCartDescription->setReadOnly(true);
    edCartDescription->setMaximumHeight(80);

    RzLabel15 = Label(page, "RzLabel15");
    QFont bold = RzLabel15->font();
    bold.setBold(true);
    RzLabel15->setFont(bold);
    chkDetailPages = new QCheckBox(page);
    chkDetailPages->setObjectName(QStringLiteral("chkDetailPages"));
    chkCreateSearch = new QCheckBox(page);
    chkCreateSearch->setObjectName(QStringLiteral("chkCreateSearch"));
    // These checkboxes mirror merchant fields. They are set before the toggled connections below,
    // so loading them writes nothing back.
    if (TApp::Instance().IsOpen()) {
        TRef<TMerchant> merchant = TApp::Instance().Merchant();
        chkDetailPages->setChecked(merchant->Field(QStringLiteral("CreateDetPg")).AsBoolean());
        chkCreateSearch->setChecked(merchant->Field(QStringLiteral("CreateSearch")).AsBoolean());
    }
    connect(chkDetailPages, &QCheckBox::toggled, this,
            [this](bool on) { TMessenger::Run([this, on] { SetMerchantFlag("CreateDetPg", on); }); });
    connect(chkCreateSearch, &QCheckBox::toggled, this,
            [this](bool on) { TMessenger::Run([this, on] { SetMerchantFlag("CreateSearch", on); }); });
    cbNavImages = new QCheckBox(page);
    cbNavImages->setObjectName(QStringLiteral("cbNavImages"));
    cbNavImages->setChecked(true);
    RzLabel18 = Label(page, "RzLabel18");
    edProductsPerPage = new QSpinBox(page);
    edProductsPerPage->setObjectName(QStringLiteral("edProductsPerPage"));
    // At least one product per page; 10 applies until RestoreSettings sets the remembered count.
    edProductsPerPage->setRange(1, 32000);
    edProductsPerPage->setSingleStep(1);
    edProductsPerPage->setValue(10);
    RzLabel18->setBuddy(edProductsPerPage);
    btnGenerate = Button(page, "btnGenerate");
    QFont big = btnGenerate->font();
    big.setBold(true);
    btnGenerate->setFont(big);
    btnGenerate->setMinimumHeight(34);
    connect(btnGenerate, &QPushButton::clicked, this, &TfrmSiteGeneration::btnGenerateClick);
    btnViewBuiltFiles = Button(page, "btnViewBuiltFiles");
    connect(btnViewBuiltFiles, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(OutputFolder())); });

    auto* preview = new QVBoxLayout;
    preview->addWidget(Label3);
    preview->addWidget(imLayoutPreview);
    preview->addWidget(btnLayoutDetails);
    preview->addStretch();
    auto* themes = new QVBoxLayout;
    themes->addWidget(Label1);
    themes->addWidget(lbThemes, 1);
    auto* themeRow = new QHBoxLayout;
    themeRow->addLayout(themes, 1);
    themeRow->addLayout(preview);
    auto* generation = new QVBoxLayout(gbSiteGeneration);
    generation->addWidget(Label7);
    generation->addLayout(themeRow, 1);

    auto* cart = new QVBoxLayout(grpCart);
    cart->addWidget(Label2);
    cart->addWidget(rdoSTD);
    cart->addWidget(rdoASP);
    cart->addWidget(edCartDescription);

    auto* perPage = new QHBoxLayout;
    perPage->addWidget(RzLabel18);
    perPage->addWidget(edProductsPerPage);
    perPage->addStretch();
    auto* options = new QVBoxLayout;
    options->addWidget(RzLabel15);
    options->addWidget(chkDetailPages);
    options->addWidget(chkCreateSearch);
    options->addWidget(cbNavImages);
    options->addLayout(perPage);
    options->addStretch();
    options->addWidget(btnGenerate);
    options->addWidget(btnViewBuiltFiles);

    auto* right = new QVBoxLayout;
    right->addWidget(grpCart);
    right->addLayout(options, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(gbSiteGeneration, 3);
    layout->addLayout(right, 2);
}

void TfrmSiteGeneration::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(479));
    btnWebPages->setText(LangStr(502));
    btnGeneratePage->setText(LangStr(501));
    btnUploadPage->setText(LangStr(500));
    const int titles[] = {502, 501, 500};
    // Clamped so the array index stays within 0..2 whatever CurrentPage returns.
    lblPageTitle->setText(LangStr(titles[std::clamp(CurrentPage(), 0, 2)]));
    Label16->setText(LangStr(494));
    Label17->setText(LangStr(495));
    btnNewPage->setText(LangStr(496));
    btnRename->setText(LangStr(497));
    btnRemovePage->setText(LangStr(498));
    btnSetAsMain->setText(LangStr(499));
    btnUp->setToolTip(QStringLiteral("Move Page Up in List"));
    btnDown->setToolTip(QStringLiteral("Move Page Down in List"));
    btnUseEditor->setText(LangStr(478));
    btnClose1->setText(LangStr(205));
    gbSiteGeneration->setTitle(LangStr(471));
    Label7->setText(LangStr(480));
    Label1->setText(LangStr(466));
    Label3->setText(LangStr(469));
    btnLayoutDetails->setText(LangStr(465));
    grpCart->setTitle(LangStr(503));
    Label2->setText(LangStr(504));
    rdoSTD->setText(LangStr(505));
    rdoASP->setText(LangStr(506));
    RzLabel15->setText(LangStr(481));
    chkDetailPages->setText(LangStr(472));
    chkCreateSearch->setText(LangStr(474));
    cbNavImages->setText(LangStr(473));
    RzLabel18->setText(LangStr(475));
    btnGenerate->setText(LangStr(476));
    btnViewBuiltFiles->setText(LangStr(477));
    // CartChanged refreshes the cart description in the new language. The page list is rebuilt
    // because each caption is made with a language string, and the selected page is kept; this is
    // skipped while a list is being filled.
    CartChanged();
    if (!m_loading)
        LoadPageTree(SelectedPageID());
}

// ---- pages of the window

void TfrmSiteGeneration::ShowPage(int page)
{
    // Clamped so that any id outside 0..2 shows the nearest page instead of indexing past titles.
    page = std::clamp(page, 0, 2);
    PageControl1->setCurrentIndex(page);
    if (QAbstractButton* button = m_pageButtons->button(page))
        button->setChecked(true);
    const int titles[] = {502, 501, 500};
    lblPageTitle->setText(LangStr(titles[page]));
    // The external-editor button belongs to the web pages page only.
    btnUseEditor->setVisible(page == WebPages);
    RefreshViewBuiltFiles();
    if (page == Upload)
        fraSiteUpload->Refresh();
}

int TfrmSiteGeneration::CurrentPage() const
{
    return PageControl1 ? PageControl1->currentIndex() : 0;
}

QString TfrmSiteGeneration::OutputFolder() const
{
    return TSiteBuild::OutputFolderFor(TApp::Instance().StoreFolder());
}

// ---- extra pages

void TfrmSiteGeneration::LoadPageTree(qint64 select)
{
    // m_loading stops lstPagesChange and lstPagesItemChanged from acting while rows are cleared
    // and rebuilt; lstPagesChange then runs once at the end.
    m_loading = true;
    lstPages->clear();
    // m_shown is the store's list as loaded, and lstPages rows index into it directly.
    m_shown = m_pages ? m_pages->Load() : QList<TExtraPage>();
    // Defaults to the first row, or -1 when nothing is listed; a row whose page id equals select
    // takes precedence.
    int selectRow = m_shown.isEmpty() ? -1 : 0;
    for (int row = 0; row < m_shown.size(); ++row) {
        const TExtraPage& page = m_shown.at(row);
        auto* item = new QListWidgetItem(TExtraPages::Caption(page, LangStr(1451)), lstPages);
        // Each row's check box shows whether its page is in the navigation bar, and itemChanged
        // saves changes to it.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(page.inNavigationBar ? Qt::Checked : Qt::Unchecked);
        item->setData(PageIdRole, page.pageId);
        if (page.pageId == select)
            selectRow = row;
    }
    m_loading = false;
    lstPages->setCurrentRow(selectRow);
    lstPagesChange();
}

qint64 TfrmSiteGeneration::SelectedPageID() const
{
    const QListWidgetItem* item = lstPages ? lstPages->currentItem() : nullptr;
    return item ? item->data(PageIdRole).toLongLong() : 0;
}

void TfrmSiteGeneration::lstPagesChange()
{
    if (m_loading)
        return;
    const bool any = !m_shown.isEmpty();
    // Page id 0 stands for no selection, so every command except New Page is off when no row is
    // chosen.
    const bool selected = SelectedPageID() != 0;
    pnlPage->setVisible(any);
    // A first page can always be made; the other commands need one chosen.
    btnNewPage->setEnabled(bool(m_pages));
    for (QWidget* w : {static_cast<QWidget*>(btnRename), static_cast<QWidget*>(btnRemovePage),
                       static_cast<QWidget*>(btnSetAsMain), static_cast<QWidget*>(btnUp), static_cast<QWidget*>(btnDown),
                       static_cast<QWidget*>(btnUseEditor)})
        w->setEnabled(selected);
    ShowSelectedPage();
}

void TfrmSiteGeneration::ShowSelectedPage()
{
    const int row = lstPages->currentRow();
    // With no valid row, only the link label is cleared.
    if (row < 0 || row >= m_shown.size() || !m_pages) {
        lblPageLink->clear();
        return;
    }
    const TExtraPage& page = m_shown.at(row);
    WebBrowser1->load(QUrl::fromLocalFile(m_pages->PageFile(page.pageId)));
    // The label shows a fixed text for the home page; for other pages, the page id is filled into
    // a text's %1.
    lblPageLink->setText(QStringLiteral("   ") + (page.home ? LangStr(969) : LangStr(970).arg(page.pageId)));
}

void TfrmSiteGeneration::lstPagesItemChanged(QListWidgetItem* item)
{
    if (m_loading || !m_pages)
        return;
    const qint64 id = item->data(PageIdRole).toLongLong();
    const bool include = item->checkState() == Qt::Checked;
    // The store is updated through TMessenger::Run and m_shown is patched in place rather than
    // reloaded, so the list and its selection stay as they are.
    TMessenger::Run([this, id, include] { m_pages->SetIncludeInNavigationBar(id, include); });
    for (TExtraPage& page : m_shown)
        if (page.pageId == id)
            page.inNavigationBar = include;
}

void TfrmSiteGeneration::btnNewPageClick()
{
    if (!m_pages)
        return;
    QString title;
    if (!AskTitle(this, LangStr(961), &title))
        return;
    const qint64 id = m_pages->NewPage(title);
    // The reload selects the new page by the id NewPage returned.
    LoadPageTree(id);
}

void TfrmSiteGeneration::btnRenameClick()
{
    const int row = lstPages->currentRow();
    if (row < 0 || row >= m_shown.size())
        return;
    QString title = m_shown.at(row).title;
    if (!AskTitle(this, LangStr(1008), &title))
        return;
    m_pages->Rename(m_shown.at(row).pageId, title.trimmed());
    // The id is read from the old m_shown, because LoadPageTree's argument is evaluated before the
    // list is replaced.
    LoadPageTree(m_shown.at(row).pageId);
}

void TfrmSiteGeneration::btnRemovePageClick()
{
    const qint64 id = SelectedPageID();
    // Nothing happens without a selection, or when the merchant declines the confirmation.
    if (id == 0 || !TMessenger::Current().Confirm(LangStr(794)))
        return;
    m_pages->Remove(id);
    LoadPageTree();
}

void TfrmSiteGeneration::btnSetAsMainClick()
{
    const int row = lstPages->currentRow();
    // The home page is already home, so asking again does nothing.
    if (row < 0 || row >= m_shown.size() || m_shown.at(row).home)
        return;
    m_pages->SetHome(m_shown.at(row).pageId);
    LoadPageTree(m_shown.at(row).pageId);
}

void TfrmSiteGeneration::mnuLineBreakClick()
{
    const int row = lstPages->currentRow();
    if (row < 0 || row >= m_shown.size() || m_shown.at(row).home)
        return;
    // The new flag is the inverse of the value the list was loaded with.
    m_pages->SetLineBreak(m_shown.at(row).pageId, !m_shown.at(row).lineBreak);
    LoadPageTree(m_shown.at(row).pageId);
}

void TfrmSiteGeneration::btnMoveClick(bool down)
{
    const qint64 id = SelectedPageID();
    // Move takes the row index, not the id. A negative result leaves the list as it is; otherwise
    // the reload reselects the moved page by id.
    if (id == 0 || m_pages->Move(lstPages->currentRow(), down) < 0)
        return;
    LoadPageTree(id);
}

void TfrmSiteGeneration::btnUseEditorClick()
{
    const qint64 id = SelectedPageID();
    if (id == 0)
        return;
    TSelectHTMLEditor editor;
    editor.ProjectPath = TProgramFolders::ProgramFolder();
    // The editor chooser reads and writes its choice under PageEditPath.
    editor.SetRegistryPath(PageEditPath);
    QString file = m_pages->PageFile(id);
    editor.EditWithExternalEditor(TSelectHTMLEditor::TEditMode::File, file, true, this);
    // Whatever the editor did, the page's pictures go where the site finds them.
    m_pages->LocalisePictures(id);
    // The preview is reloaded without the cache so the edited file and its relocated pictures
    // show.
    WebBrowser1->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
    ShowSelectedPage();
}

// ---- themes, cart and the build

void TfrmSiteGeneration::RestoreSettings()
{
    // m_loading stops the theme list's row change from loading a theme; one lbThemesClick is run
    // through TMessenger::Run afterwards.
    m_loading = true;
    TApp& app = TApp::Instance();
    TSiteGenSettings remembered(app.Settings());
    // Navigation images default to on: the box is ticked when the setting was saved as true or was
    // never saved.
    cbNavImages->setChecked(remembered.NavAsImage() || !app.Settings().ValueExists(QStringLiteral("SiteGen\\Theme"), QStringLiteral("NavAsImage")));
    edProductsPerPage->setValue(remembered.PageCount(10));
    const quint32 merchant = app.IsOpen() ? app.Merchant()->ID() : 0;
    // The sample store always uses the fallback theme. Other stores get the last theme remembered
    // for the open merchant, or for merchant 0 when no store is open.
    const QString theme = TShellState::SampleStore() ? QString::fromLatin1(TTheme::FallbackName) : remembered.LastTheme(merchant);
    // MatchFixedString ignores case. No match leaves no row selected, and lbThemesClick then picks
    // row 0.
    const auto found = lbThemes->findItems(theme, Qt::MatchFixedString);
    lbThemes->setCurrentRow(found.isEmpty() ? -1 : lbThemes->row(found.first()));
    (remembered.LastCart(merchant) == TCartKind::Asp ? rdoASP : rdoSTD)->setChecked(true);
    m_loading = false;
    TMessenger::Run([this] { lbThemesClick(); });
    CartChanged();
}

void TfrmSiteGeneration::SaveSettings()
{
    TApp& app = TApp::Instance();
    TSiteGenSettings remembered(app.Settings());
    remembered.SetNavAsImage(cbNavImages->isChecked());
    remembered.SetPageCount(edProductsPerPage->value());
    // The navigation and page-count options are global, while theme and cart are stored per
    // merchant and need an open store.
    if (!app.IsOpen())
        return;
    const quint32 merchant = app.Merchant()->ID();
    if (m_theme)
        remembered.SetLastTheme(merchant, QFileInfo(m_theme->Folder().chopped(1)).fileName());
    remembered.SetLastCart(merchant, rdoASP->isChecked() ? TCartKind::Asp : TCartKind::Standard);
}

void TfrmSiteGeneration::lbThemesClick()
{
    if (lbThemes->count() == 0)
        return;
    // With nothing selected, the first theme is chosen, and m_loading is set so this row change
    // does not start a second load.
    if (lbThemes->currentRow() < 0) {
        m_loading = true;
        lbThemes->setCurrentRow(0);
        m_loading = false;
    }
    // The old theme is dropped first, so if neither the chosen nor the first theme can be read,
    // m_theme stays null and building is refused.
    m_theme.reset();
    try {
        m_theme = std::make_unique<TTheme>(m_themesFolder + u'/' + lbThemes->currentItem()->text());
    } catch (const EQuorvisError&) {
        // A theme that cannot be read gives way to the first one listed.
        m_theme = std::make_unique<TTheme>(m_themesFolder + u'/' + lbThemes->item(0)->text());
    }
    // The preview image comes from the theme's first layout; no layout or an unreadable image
    // hides the preview.
    const TThemeLayout* layout = m_theme->Layout(0);
    QImageReader reader(layout ? layout->previewImage : QString());
    const QImage preview = reader.read();
    imLayoutPreview->setVisible(!preview.isNull());
    if (!preview.isNull())
        imLayoutPreview->setPixmap(QPixmap::fromImage(
            preview.scaled(imLayoutPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Layout Details works only once a theme editor has been assigned.
    btnLayoutDetails->setEnabled(bool(ThemeEditor()));
}

void TfrmSiteGeneration::CartChanged()
{
    if (edCartDescription)
        edCartDescription->setPlainText(LangStr(rdoSTD->isChecked() ? 892 : 893));
}

void TfrmSiteGeneration::SetMerchantFlag(const char* column, bool on)
{
    // Writes a merchant field straight away through BeginEdit, the field and Save; nothing happens
    // without an open store.
    if (!TApp::Instance().IsOpen())
        return;
    TRef<TMerchant> merchant = TApp::Instance().Merchant();
    merchant->BeginEdit();
    merchant->Field(QLatin1StringView(column)).SetValue(on);
    merchant->Save();
}

void TfrmSiteGeneration::RefreshViewBuiltFiles()
{
    // Built files count as present when the output folder holds an index.htm.
    btnViewBuiltFiles->setEnabled(TApp::Instance().IsOpen() && QFileInfo::exists(OutputFolder() + QStringLiteral("index.htm")));
}

void TfrmSiteGeneration::btnGenerateClick()
{
    if (!m_theme || !TApp::Instance().IsOpen())
        return;
    // The window is disabled for the whole build so that no choice changes while it runs.
    setEnabled(false);
    bool cancelled = false;
    const bool asp = rdoASP->isChecked();
    // Run's result, built, decides whether the ASP message appears below; cancellation comes from
    // the build's summary instead.
    const bool built = TMessenger::Run([&] {
        TApp& app = TApp::Instance();
        // The same engine calls as quorvis-cli build, with the choices of this window.
        TStatusProgress progress;
        TdmSiteProducer producer(app.DatabasePtr(), *m_theme, app.Settings(), progress);
        producer.cartKind = asp ? TCartKind::Asp : TCartKind::Standard;
        // The checkbox means navigation as images, so the producer's text flag is its inverse.
        producer.navAsText = !cbNavImages->isChecked();
        producer.productsPerPage = edProductsPerPage->value();
        // Builds use the theme's first layout, the same one the preview shows.
        producer.SetCurrentLayout(m_theme->Layout(0));
        TSiteBuild build(producer, OutputFolder());
        build.openBrowser = OpenBrowser();
        const TSiteBuildSummary summary = build.Run();
        cancelled = summary.cancelled;
        // Each failure is listed on its own line in one warning.
        if (!summary.failures.isEmpty())
            TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5409).arg(summary.failures.join(u'\n')));
    });
    // Choices are saved after every build attempt, not only when the window closes.
    SaveSettings();
    setEnabled(true);
    // After a cancel, the window takes focus back. The ASP cart's message appears only for a build
    // that ran and was not cancelled.
    if (cancelled) {
        activateWindow();
        setFocus();
    } else if (asp && built) {
        TSiteGeneratedMsgForm message(OutputFolder(), this);
        message.exec();
    }
    RefreshViewBuiltFiles();
}
