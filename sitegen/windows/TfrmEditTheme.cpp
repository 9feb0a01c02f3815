/*
 * A modal dialog for editing the first layout of a theme: link colours, brief and detailed style
 * tables, buy and info buttons, image borders, two merchant flags, the logo, and the colour
 * attributes of the layout's page templates. The constructor builds TTheme, TThemeEditing and,
 * with a store open, a preview TdmSiteProducer; if that throws, the dialog still opens and keeps
 * the reason in m_openError. Tab changes and choices call Preview, which prepares the tab's
 * template, shows it in wbPreview and has BuildColourButtons make one TColourButton per colour
 * found. Clicking, dragging or the context menu rewrites a colour in EditedFile and previews
 * again. m_loading stops previews while code sets lists and tabs, and every way out runs
 * BitBtn1Click.
 */
#include "TfrmEditTheme.h"

#include "EThemeError.h"
#include "TApp.h"
#include "TColourText.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TPaths.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TTheme.h"
#include "TThemeLayout.h"
#include "TWindowKit.h"
#include "TdmSiteProducer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// Drag payload type for colour buttons; dragEnterEvent accepts only data of this format.
const QString DragFormat = QStringLiteral("application/x-quorvis-colour-button");
const QString PlacementKey = QStringLiteral("Placement");
// Settings section where Edit keeps the last open tab.
const QString EditorKey = QStringLiteral("SiteGen\\ThemeEditor");

// A caption legible on the colour: white on a dark one, black otherwise.
QString FaceStyle(const QColor& colour)
{
    // An invalid colour gives an empty style sheet, leaving the button's default look.
    if (!colour.isValid())
        return QString();
    // Dark means every channel is below 200: (200,200,200) counts as light and gets black text,
    // while (0,0,199) is dark and gets white.
    const bool dark = colour.red() < 200 && colour.green() < 200 && colour.blue() < 200;
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #808080; text-align: left; }")
        .arg(colour.name(), dark ? QStringLiteral("white") : QStringLiteral("black"));
}

// A colour the settings give, else the theme's own, else the program's.
QColor ReadableColour(const QString& current, const QString& theme, const char* fallback)
{
    // The layout's own setting is tried before the theme's; a parse exception and an invalid
    // result both fall through to the next, then to the fallback name.
    for (const QString& text : {current, theme}) {
        try {
            const QColor colour = ParseColour(text.trimmed());
            if (colour.isValid())
                return colour;
        } catch (const std::exception&) {
            // The next one is tried.
        }
    }
    return QColor(QLatin1StringView(fallback));
}

QStringList Names(const QString& folder, const QStringList& filters, bool withoutExtension)
{
    QStringList names;
    // An empty folder gives an empty list rather than listing the current directory.
    if (folder.isEmpty())
        return names;
    // Sorted by name ignoring case; with withoutExtension, "Blue.tbl" is listed as "Blue".
    const QFileInfoList files = QDir(folder).entryInfoList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        names.append(withoutExtension ? file.completeBaseName() : file.fileName());
    return names;
}

void FillList(QListWidget* list, const QStringList& names, const QString& selected)
{
    list->clear();
    // "Default" is always row 0 and is selected when nothing matches, including an empty
    // selection.
    list->addItem(QStringLiteral("Default"));
    list->addItems(names);
    int row = 0;
    // Matching is case-insensitive against the trimmed selection, and the first match wins.
    for (int k = 0; k < list->count(); ++k)
        if (list->item(k)->text().compare(selected.trimmed(), Qt::CaseInsensitive) == 0) {
            row = k;
            break;
        }
    list->setCurrentRow(row);
}

} // namespace

TColourButton::TColourButton(QWidget* parent)
    : QPushButton(parent)
{
    setAcceptDrops(true);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Same fixed size as the four link and style buttons above them.
    setFixedSize(113, 25);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(7);
    setFont(f);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TColourButton::ShowColour(const QColor& c)
{
    colour = c;
    setProperty("colour", c);
    // A button whose attribute has no colour gets a bordered face with no fill.
    setStyleSheet(c.isValid() ? FaceStyle(c) : QStringLiteral("QPushButton { text-align: left; border: 1px solid #808080; }"));
}

void TColourButton::mousePressEvent(QMouseEvent* event)
{
    // The press point is the start of a possible drag; the pressed signal lets the form record
    // this button as PressedButton.
    m_pressedAt = event->position().toPoint();
    emit pressed(this);
    QPushButton::mousePressEvent(event);
}

void TColourButton::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts only with the left button held and after moving at least the platform drag
    // distance (Manhattan length); shorter moves stay ordinary clicks.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        QPushButton::mouseMoveEvent(event);
        return;
    }
    // The button is released first so it is not left drawn down while exec blocks during the drag.
    setDown(false);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(DragFormat, objectName().toUtf8());
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->exec(Qt::CopyAction);
}

void TColourButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(DragFormat))
        event->acceptProposedAction();
}

void TColourButton::dropEvent(QDropEvent* event)
{
    // The dragged button is taken from the event source, not from the payload; a drag from outside
    // this application has no source and is ignored.
    auto* source = qobject_cast<TColourButton*>(event->source());
    if (!source)
        return;
    event->acceptProposedAction();
    // A drop onto the same button also emits; ColourDropped treats that as a click.
    emit dropped(source, this);
}

TfrmEditTheme::TfrmEditTheme(const QString& themeFolder, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmEditTheme"));
    setModal(true);
    // No close box: closing always saves the layout's choices.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Any std::exception here leaves m_editing null, which every editing method tests before doing
    // anything.
    try {
        m_theme = std::make_unique<TTheme>(themeFolder);
        // Only layout 0 is edited; a missing one is reported with LangStr(1388).
        m_layout = m_theme->Layout(0);
        if (!m_layout)
            throw EThemeError(LangStr(1388));
        m_editing = std::make_unique<TThemeEditing>(m_theme->Folder(), *m_layout,
                                                    TProgramFolders::ShippedData() + QStringLiteral("/Themes"),
                                                    TProgramFolders::ProgramFolder(),
                                                    TProgramFolders::ShippedData() + QStringLiteral("/CommonFiles/"));
        TApp& app = TApp::Instance();
        if (app.IsOpen()) {
            // The producer exists only with a store open; without it the style tabs prepare their
            // file but show no rendered page.
            m_producer = std::make_unique<TdmSiteProducer>(app.DatabasePtr(), *m_theme, app.Settings(), TProgress::None());
            m_producer->mode = TProducerMode::Preview;
            m_producer->SetCurrentLayout(m_layout);
        }
    } catch (const std::exception& e) {
        // The window still opens, with nothing to change, and says why on closing.
        m_openError = QString::fromUtf8(e.what());
    }

    tcThemePages = Named<QTabBar>(this, "tcThemePages");
    tcThemePages->setExpanding(false);
    // Eight tabs; their captions are the lines of LangStr(567), set in
    // FormResourceManagerResourceChange.
    for (int k = 0; k < 8; ++k)
        tcThemePages->addTab(QString());

    sbColours = Named<QScrollArea>(this, "sbColours");
    sbColours->setWidgetResizable(true);
    sbColours->setFixedWidth(150);
    // The panel holds the four fixed buttons, a spacing and a final stretch; BuildColourButtons
    // inserts colour buttons just before that stretch.
    m_colourPanel = new QWidget(sbColours);
    m_colourLayout = new QVBoxLayout(m_colourPanel);
    m_colourLayout->setContentsMargins(6, 6, 6, 6);
    m_colourLayout->setSpacing(0);
    btnLinks = Named<QPushButton>(m_colourPanel, "btnLinks");
    btnActiveLInks = Named<QPushButton>(m_colourPanel, "btnActiveLInks");
    btnVisitedLinks = Named<QPushButton>(m_colourPanel, "btnVisitedLinks");
    btnStyleDefault = Named<QPushButton>(m_colourPanel, "btnStyleDefault");
    for (QPushButton* b : {btnLinks, btnActiveLInks, btnVisitedLinks, btnStyleDefault}) {
        b->setFixedSize(113, 25);
        m_colourLayout->addWidget(b);
    }
    m_colourLayout->addSpacing(10);
    m_colourLayout->addStretch(1);
    sbColours->setWidget(m_colourPanel);

    pnlStyles = Named<QWidget>(this, "pnlStyles");
    Label2 = Named<QLabel>(pnlStyles, "Label2");
    lstStyles = Named<QListWidget>(pnlStyles, "lstStyles");
    lstDetailedStyles = Named<QListWidget>(pnlStyles, "lstDetailedStyles");
    Label4 = Named<QLabel>(pnlStyles, "Label4");
    lstBuyBtns = Named<QListWidget>(pnlStyles, "lstBuyBtns");
    Label5 = Named<QLabel>(pnlStyles, "Label5");
    lstInfoBtns = Named<QListWidget>(pnlStyles, "lstInfoBtns");
    RzLabel2 = Named<QLabel>(pnlStyles, "RzLabel2");
    lbBorders = Named<QListWidget>(pnlStyles, "lbBorders");
    chkShowQty = Named<QCheckBox>(pnlStyles, "chkShowQty");
    chkShowIntPrice = Named<QCheckBox>(pnlStyles, "chkShowIntPrice");
    for (QListWidget* list : {lstStyles, lstDetailedStyles, lstBuyBtns, lstInfoBtns, lbBorders})
        list->setFixedHeight(90);
    // Two checkable rows: row 0 is borders on small images, row 1 borders on large images.
    for (int k = 0; k < 2; ++k) {
        auto* item = new QListWidgetItem(lbBorders);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* styleGrid = new QHBoxLayout(pnlStyles);
    styleGrid->setContentsMargins(0, 0, 0, 0);
    auto column = [styleGrid](std::initializer_list<QWidget*> widgets) {
        auto* box = new QVBoxLayout;
        for (QWidget* w : widgets)
            box->addWidget(w);
        box->addStretch(1);
        styleGrid->addLayout(box);
    };
    column({Label2, lstStyles, lstDetailedStyles});
    column({Label4, lstBuyBtns});
    column({Label5, lstInfoBtns});
    column({RzLabel2, lbBorders, chkShowQty, chkShowIntPrice});

    wbPreview = Named<QWebEngineView>(this, "wbPreview");
    wbPreview->setMinimumSize(560, 380);

    // The logo panel floats over the preview as its child at 10,10 and is shown only on the logo
    // tab.
    pnlLogo = Named<QWidget>(wbPreview, "pnlLogo");
    pnlLogo->setAutoFillBackground(true);
    BitBtn2 = Named<QPushButton>(pnlLogo, "BitBtn2");
    BitBtn3 = Named<QPushButton>(pnlLogo, "BitBtn3");
    auto* logoRow = new QHBoxLayout(pnlLogo);
    logoRow->setContentsMargins(4, 4, 4, 4);
    logoRow->addWidget(BitBtn2);
    logoRow->addWidget(BitBtn3);
    pnlLogo->move(10, 10);
    pnlLogo->hide();

    BitBtn1 = Named<QPushButton>(this, "BitBtn1");
    // Default button, so Enter closes the dialog through BitBtn1Click.
    BitBtn1->setDefault(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuBrowserDefault = PopupMenu1->addAction(QString());
    mnuBrowserDefault->setObjectName(QStringLiteral("mnuBrowserDefault"));

    auto* right = new QVBoxLayout;
    right->addWidget(pnlStyles);
    right->addWidget(wbPreview, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(sbColours);
    middle->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tcThemePages);
    outer->addLayout(middle, 1);
    outer->addLayout(bottom);
    resize(900, 640);

    if (m_layout) {
        // Each link colour comes from the layout's setting, else the theme's, else a fixed
        // default.
        m_links[0] = ReadableColour(m_layout->linkColour, m_layout->themeLinkColour, "#0000ff");
        m_links[1] = ReadableColour(m_layout->activeLinkColour, m_layout->themeActiveLinkColour, "#ff3300");
        m_links[2] = ReadableColour(m_layout->visitedLinkColour, m_layout->themeVisitedLinkColour, "#0044ff");
        lbBorders->item(0)->setCheckState(m_layout->borderSmallImages ? Qt::Checked : Qt::Unchecked);
        lbBorders->item(1)->setCheckState(m_layout->borderLargeImages ? Qt::Checked : Qt::Unchecked);
        BriefStyleName = m_layout->briefStyle;
        DetailedStyleName = m_layout->detailedStyle;
    } else {
        m_links[0] = QColor(0x00, 0x00, 0xff);
        m_links[1] = QColor(0xff, 0x33, 0x00);
        m_links[2] = QColor(0x00, 0x44, 0xff);
    }
    QPushButton* linkButtons[] = {btnLinks, btnActiveLInks, btnVisitedLinks};
    for (int k = 0; k < 3; ++k) {
        linkButtons[k]->setStyleSheet(FaceStyle(m_links[k]));
        // A chosen link colour only goes to m_links and the button's face; nothing is written or
        // previewed until closing.
        connect(linkButtons[k], &QPushButton::clicked, this, [this, k, b = linkButtons[k]] { ChooseLinkColour(k, b); });
    }
    // Without an open store the two merchant flags cannot be read or saved, so their boxes are
    // disabled.
    if (TApp::Instance().IsOpen()) {
        TRef<TMerchant> merchant = TApp::Instance().Merchant();
        chkShowQty->setChecked(merchant->Field(QStringLiteral("ShowQty")).AsBoolean());
        chkShowIntPrice->setChecked(merchant->Field(QStringLiteral("IntPriceInCat")).AsBoolean());
    } else {
        chkShowQty->setEnabled(false);
        chkShowIntPrice->setEnabled(false);
    }

    // FillLists runs under m_loading, so setting the initial rows neither previews nor overwrites
    // the chosen names.
    FillLists();

    // Wraps a handler so it is executed through TMessenger::Run, as the previews below are.
    auto run = [](const std::function<void()>& f) { return [f] { TMessenger::Run(f); }; };
    connect(tcThemePages, &QTabBar::currentChanged, this, [this](int) {
        if (!m_loading)
            TMessenger::Run([this] { Preview(); });
    });
    connect(btnStyleDefault, &QPushButton::clicked, this, run([this] { btnStyleDefaultClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, run([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, run([this] { BitBtn3Click(); }));
    connect(mnuBrowserDefault, &QAction::triggered, this, run([this] { mnuBrowserDefaultClick(); }));
    connect(lstStyles, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row is -1 while a list is cleared; m_loading covers rows set by FillLists.
        if (m_loading || row < 0)
            return;
        // Style names are kept in the form and passed to Preview and BitBtn1Click, while the
        // button choices below go straight into m_layout.
        BriefStyleName = lstStyles->item(row)->text();
        TMessenger::Run([this] { Preview(); });
    });
    connect(lstDetailedStyles, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_loading || row < 0)
            return;
        DetailedStyleName = lstDetailedStyles->item(row)->text();
        TMessenger::Run([this] { Preview(); });
    });
    connect(lstBuyBtns, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_loading || row < 0 || !m_layout)
            return;
        m_layout->buyButton = lstBuyBtns->item(row)->text();
        TMessenger::Run([this] { Preview(); });
    });
    connect(lstInfoBtns, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_loading || row < 0 || !m_layout)
            return;
        m_layout->infoButton = lstInfoBtns->item(row)->text();
        TMessenger::Run([this] { Preview(); });
    });
    // Border states are read from the list inside Preview, so a new preview is all that is needed
    // here.
    connect(lbBorders, &QListWidget::itemChanged, this, [this] {
        if (!m_loading)
            TMessenger::Run([this] { Preview(); });
    });
    // These two flags are saved to the merchant at once, unlike the layout choices, which wait for
    // closing.
    connect(chkShowQty, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            TMessenger::Run([this, on] { SetMerchantField("ShowQty", on); Preview(); });
    });
    connect(chkShowIntPrice, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            TMessenger::Run([this, on] { SetMerchantField("IntPriceInCat", on); Preview(); });
    });

    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();
}

TfrmEditTheme::~TfrmEditTheme() = default;

bool TfrmEditTheme::Edit(QWidget* owner, const QString& themeFolder, const QString& caption)
{
    // The dialog lives on the stack and exec blocks until BitBtn1Click calls done.
    TfrmEditTheme window(themeFolder, owner);
    window.setWindowTitle(caption);
    bool ok = false;
    // A missing or non-numeric setting gives tab 0; SetPage clamps any out-of-range number.
    const int last = TApp::Instance().ReadSetting(EditorKey, QStringLiteral("Page")).toInt(&ok);
    window.SetPage(ok ? last : 0);
    // Accepted only when BitBtn1Click could write the layout settings.
    const bool written = window.exec() == QDialog::Accepted;
    // The current tab is remembered however the dialog closed.
    TApp::Instance().WriteSetting(EditorKey, QStringLiteral("Page"), QString::number(window.tcThemePages->currentIndex()));
    return written;
}

void TfrmEditTheme::SetPage(int tab)
{
    m_loading = true;
    // Clamped to the tabs present, so a stored 12 becomes 7; m_loading stops currentChanged from
    // previewing here.
    tcThemePages->setCurrentIndex(qBound(0, tab, tcThemePages->count() - 1));
    m_loading = false;
    // Before the first showing, the showing previews.
    if (m_placed)
        TMessenger::Run([this] { Preview(); });
}

void TfrmEditTheme::FormResourceManagerResourceChange()
{
    ApplyCaptions(this, {{"btnLinks", 556}, {"btnActiveLInks", 557}, {"btnVisitedLinks", 558}, {"btnStyleDefault", 559},
                         {"Label2", 548}, {"Label4", 549}, {"Label5", 550}, {"RzLabel2", 551}, {"chkShowQty", 554},
                         {"chkShowIntPrice", 555}, {"BitBtn2", 560}, {"BitBtn3", 470}, {"BitBtn1", 205}});
    // One caption per line; missing lines leave empty tab text through value().
    const QStringList tabs = LangStr(567).split(u'\n');
    for (int k = 0; k < tcThemePages->count(); ++k)
        tcThemePages->setTabText(k, tabs.value(k));
    lbBorders->item(0)->setText(LangStr(552));
    lbBorders->item(1)->setText(LangStr(553));
    mnuBrowserDefault->setText(LangStr(5950));
    // Resized to fit the new button captions.
    pnlLogo->adjustSize();
}

void TfrmEditTheme::FillLists()
{
    m_loading = true;
    const QString program = TProgramFolders::ProgramFolder();
    const QStringList tables{QStringLiteral("*.tbl")};
    // Style lists show *.tbl files without extension; the button lists below show every file with
    // its extension.
    FillList(lstStyles, Names(TPaths::Resolve(program, QStringLiteral("Styles/Brief")), tables, true), BriefStyleName);
    FillList(lstDetailedStyles, Names(TPaths::Resolve(program, QStringLiteral("Styles/Detailed")), tables, true), DetailedStyleName);
    FillList(lstBuyBtns, Names(TPaths::Resolve(program, QStringLiteral("Buttons/Buy")), {}, false),
             m_layout ? m_layout->buyButton : QString());
    FillList(lstInfoBtns, Names(TPaths::Resolve(program, QStringLiteral("Buttons/Info")), {}, false),
             m_layout ? TPaths::FromWindows(m_layout->infoButton).section(u'/', -1) : QString());
    m_loading = false;
}

void TfrmEditTheme::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placement, offered colours and the first preview happen only on the first showing.
    if (m_placed)
        return;
    m_placed = true;
    // Placement is stored base64 under PlacementKey by object name; an empty or missing value
    // keeps the default size.
    const QByteArray geometry = QByteArray::fromBase64(TApp::Instance().ReadSetting(PlacementKey, objectName()).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // The colours of the layout's own content page are offered in the colour dialog.
    if (m_editing) {
        const QString content = TPaths::Resolve(m_editing->LayoutFolder(), TThemeEditing::TemplateName(TThemeEditing::Content));
        OfferColours(TThemeEditing::ColourAttributes(m_editing->Load(content).text));
    }
    // Preview writes its logo.htm and product.htm pages into this folder.
    QDir().mkpath(TProgramFolders::ProgramFolder() + QStringLiteral("temp"));
    TMessenger::Run([this] { Preview(); });
}

void TfrmEditTheme::OfferColours(const QList<TColourEntry>& entries)
{
    // Each offered colour fills the dialog's custom colour slots in order.
    TThemeEditing::OfferColours(entries, &m_offered);
    for (int k = 0; k < m_offered.size(); ++k)
        QColorDialog::setCustomColor(k, m_offered[k]);
}

void TfrmEditTheme::LoadPreview(const QString& file)
{
    m_previewFile = file;
    wbPreview->load(QUrl::fromLocalFile(file));
}

void TfrmEditTheme::Preview()
{
    // Nothing can be prepared without a layout and its editing object.
    if (!m_layout || !m_editing)
        return;
    // The border boxes are copied into the layout before each preview so the rendered pages use
    // them.
    m_layout->borderSmallImages = lbBorders->item(0)->checkState() == Qt::Checked;
    m_layout->borderLargeImages = lbBorders->item(1)->checkState() == Qt::Checked;
    // Each preview starts from the colour view; the logo case swaps it for the logo panel.
    pnlLogo->hide();
    sbColours->show();
    const int tab = tcThemePages->currentIndex();
    const QString temp = TProgramFolders::ProgramFolder() + QStringLiteral("temp/");
    try {
        switch (tab) {
        case TThemeEditing::Logo: {
            sbColours->hide();
            pnlStyles->hide();
            pnlLogo->show();
            pnlLogo->raise();
            // The logo tab edits no file, so BuildColourButtons shows no colour buttons for it.
            EditedFile.clear();
            QString logo;
            if (TApp::Instance().IsOpen())
                logo = TApp::Instance().Merchant()->Field(QStringLiteral("MerchantLogoLocation")).AsString().trimmed();
            // A stored logo is an absolute path, or a name under the store's
            // HTML/images, as the build takes it; escaped for its attribute.
            const QString path = TPaths::FromWindows(logo);
            // An empty logo leaves an empty source and no image; a relative name is resolved under
            // the store's HTML/images.
            const QString source = logo.isEmpty() || QFileInfo(path).isAbsolute()
                ? path
                : TPaths::Resolve(TApp::Instance().StoreFolder() + QStringLiteral("HTML/images"), path);
            const QString image = source.isEmpty() ? QString()
                                                   : QStringLiteral("<img src=\"%1\" alt=\"\">")
                                                         .arg(TdmSiteProducer::HtmlText(QUrl::fromLocalFile(source).toString()));
            const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Logo</title></head>"
                                                "<body style=\"font-family: sans-serif; padding-top: 60px\"><p>%1</p>%2</body></html>")
                                     .arg(TdmSiteProducer::HtmlText(LangStr(5951)), image);
            // The page is written to temp/logo.htm and then loaded from there.
            TFileWriter::WriteIfChanged(temp + QStringLiteral("logo.htm"), page.toUtf8());
            LoadPreview(temp + QStringLiteral("logo.htm"));
            break;
        }
        case TThemeEditing::BriefStyle:
        case TThemeEditing::DetailedStyle: {
            // The brief tab shows the brief list and info buttons; the detailed tab shows only the
            // detailed list; the buy buttons show on both.
            const bool brief = tab == TThemeEditing::BriefStyle;
            pnlStyles->show();
            lstStyles->setVisible(brief);
            lstDetailedStyles->setVisible(!brief);
            lstInfoBtns->setVisible(brief);
            Label5->setVisible(brief);
            const QString style = brief ? BriefStyleName : DetailedStyleName;
            // Cleared first so that if PrepareFile throws, no stale file is left for the colour
            // buttons.
            EditedFile.clear();
            EditedFile = m_editing->PrepareFile(tab, QString(), style);
            if (!EditedFile.isEmpty() && m_producer) {
                const QString page = temp + QStringLiteral("product.htm");
                // Rendered through the preview producer into temp/product.htm; without a producer
                // nothing is loaded, but EditedFile is still set for the colour buttons.
                m_producer->RenderTemplateFile(EditedFile, page);
                LoadPreview(page);
            }
            break;
        }
        default: {
            pnlStyles->hide();
            // A page the theme lacks has no colours: the buttons of the last page must not edit it.
            EditedFile.clear();
            // Other tabs prepare their page with the layout's background colour and show the file
            // itself.
            EditedFile = m_editing->PrepareFile(tab, m_layout->pageBackgroundColour);
            if (!EditedFile.isEmpty())
                LoadPreview(EditedFile);
            break;
        }
        }
    } catch (const std::exception& e) {
        // The preview keeps its last page; the reason is kept for a diagnosis.
        qWarning("Theme editor preview: %s", e.what());
    }
    // Runs after a failure too, so the buttons always match EditedFile, which is empty then and
    // hides them all.
    BuildColourButtons();
}

QList<TColourButton*> TfrmEditTheme::ColourButtons() const
{
    QList<TColourButton*> shown;
    // Walks Color0, Color1 and so on, stopping at the first missing or hidden button;
    // BuildColourButtons always shows an unbroken run from Color0.
    for (int k = 0;; ++k) {
        auto* b = m_colourPanel->findChild<TColourButton*>(QStringLiteral("Color%1").arg(k));
        if (!b || b->isHidden())
            return shown;
        shown.append(b);
    }
}

void TfrmEditTheme::BuildColourButtons()
{
    QList<TColourEntry> entries;
    // The file is loaded from disk again each time, so positions match its current text.
    if (!EditedFile.isEmpty() && m_editing && tcThemePages->currentIndex() != TThemeEditing::Logo) {
        m_edited = m_editing->Load(EditedFile);
        EditedText = m_edited.text;
        entries = TThemeEditing::ColourAttributes(EditedText);
    }
    ColourList.clear();
    for (const TColourEntry& e : entries)
        ColourList.append(e.Text());
    for (int k = 0; k < entries.size(); ++k) {
        const QString name = QStringLiteral("Color%1").arg(k);
        auto* b = m_colourPanel->findChild<TColourButton*>(name);
        // Buttons are made on demand and reused by name, so their connections are made only once
        // each.
        if (!b) {
            b = new TColourButton(m_colourPanel);
            b->setObjectName(name);
            m_colourLayout->insertWidget(m_colourLayout->count() - 1, b);
            connect(b, &QPushButton::clicked, this, [this, b] { TMessenger::Run([this, b] { ColourButtonClick(b); }); });
            // PressedButton is the target of the context menu's browser-default action.
            connect(b, &TColourButton::pressed, this, [this](TColourButton* pressed) { PressedButton = pressed; });
            connect(b, &TColourButton::dropped, this, [this](TColourButton* source, TColourButton* target) {
                TMessenger::Run([this, source, target] { ColourDropped(source, target); });
            });
            connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint& at) {
                PressedButton = b;
                PopupMenu1->popup(b->mapToGlobal(at));
            });
        }
        b->setText(entries[k].label);
        b->position = entries[k].position;
        // An entry with no readable colour gets an invalid colour and so an unfilled face.
        b->ShowColour(entries[k].Colour().value_or(QColor()));
        b->show();
    }
    // Buttons left from a longer earlier file are hidden: going from 5 entries to 3 hides Color3
    // and Color4.
    for (int k = int(entries.size());; ++k) {
        auto* b = m_colourPanel->findChild<TColourButton*>(QStringLiteral("Color%1").arg(k));
        if (!b)
            break;
        b->hide();
    }
    // This file's colours replace those offered from the content page on first showing.
    OfferColours(entries);
}

std::optional<QColor> TfrmEditTheme::AskColour(const QColor& start)
{
    // Starts from white when the button has no colour; cancelling or an invalid pick gives no
    // value.
    QColorDialog dialog(start.isValid() ? start : QColor(Qt::white), this);
    dialog.setObjectName(QStringLiteral("dlgColour"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

void TfrmEditTheme::ReplaceAndPreview(TColourButton* button, const QString& value)
{
    if (!m_editing || EditedFile.isEmpty())
        return;
    // Reloaded so the position refers to the file's current text before it is rewritten.
    m_edited = m_editing->Load(EditedFile);
    // A stale position changes nothing; the buttons are made again from the file either way.
    m_editing->ReplaceColour(m_edited, button->position, value);
    // Preview reloads the rewritten file and rebuilds the buttons from it.
    Preview();
}

void TfrmEditTheme::ColourButtonClick(TColourButton* button)
{
    const std::optional<QColor> chosen = AskColour(button->colour);
    if (chosen)
        ReplaceAndPreview(button, u'#' + FormatColour(*chosen));
}

void TfrmEditTheme::ColourDropped(TColourButton* source, TColourButton* target)
{
    // Dropping a button on itself opens the colour dialog as a click would.
    if (source == target) {
        ColourButtonClick(target);
        return;
    }
    // Dragging an uncoloured button clears the target's value, as the browser-default action does.
    ReplaceAndPreview(target, source->colour.isValid() ? u'#' + FormatColour(source->colour) : QString());
}

void TfrmEditTheme::mnuBrowserDefaultClick()
{
    // PressedButton may be null before any button was pressed; the empty value sets the attribute
    // to the browser's default.
    if (PressedButton)
        ReplaceAndPreview(PressedButton, QString());
}

void TfrmEditTheme::ChooseLinkColour(int which, QPushButton* button)
{
    const std::optional<QColor> chosen = AskColour(m_links[which]);
    if (!chosen)
        return;
    m_links[which] = *chosen;
    // Kept only in m_links; BitBtn1Click writes it on closing.
    button->setStyleSheet(FaceStyle(*chosen));
}

void TfrmEditTheme::btnStyleDefaultClick()
{
    const int tab = tcThemePages->currentIndex();
    // The logo tab has no template to reset; the others ask for confirmation first.
    if (tab == TThemeEditing::Logo || !m_editing)
        return;
    if (!TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(1352), TMessenger::Answers::YesNo))
        return;
    // The current tab's template is reset for the style chosen for it.
    m_editing->Reset(tab, tab == TThemeEditing::BriefStyle ? BriefStyleName : DetailedStyleName);
    Preview();
}

void TfrmEditTheme::SetMerchantField(const char* column, const QVariant& value)
{
    // Without an open store there is no merchant to save to.
    if (!TApp::Instance().IsOpen())
        return;
    TRef<TMerchant> merchant = TApp::Instance().Merchant();
    // BeginEdit, the new value and Save in that order write the one field at once.
    merchant->BeginEdit();
    merchant->Field(QLatin1StringView(column)).SetValue(value);
    merchant->Save();
}

void TfrmEditTheme::BitBtn2Click()
{
    QFileDialog dialog(this, LangStr(560));
    dialog.setObjectName(QStringLiteral("dlgLogo"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Upper- and lower-case extensions are both listed.
    dialog.setNameFilter(QStringLiteral("*.gif *.jpg *.jpeg *.png *.GIF *.JPG *.JPEG *.PNG"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Stored as an absolute path, which Preview shows as it is.
    SetMerchantField("MerchantLogoLocation", QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
    Preview();
}

void TfrmEditTheme::BitBtn3Click()
{
    // An empty location removes the logo.
    SetMerchantField("MerchantLogoLocation", QString());
    Preview();
}

void TfrmEditTheme::BitBtn1Click()
{
    // m_closed makes this run once, since reject, closeEvent and the button all lead here.
    if (m_closed)
        return;
    // The result of TMessenger::Run decides whether the dialog ends Accepted or Rejected.
    const bool written = TMessenger::Run([this] {
        if (!m_editing)
            throw EThemeError(m_openError.isEmpty() ? LangStr(1388) : m_openError);
        TThemeEditing::TLayoutChoices choices;
        choices.borderSmallImages = lbBorders->item(0)->checkState() == Qt::Checked;
        choices.borderLargeImages = lbBorders->item(1)->checkState() == Qt::Checked;
        choices.link = m_links[0];
        choices.activeLink = m_links[1];
        choices.visitedLink = m_links[2];
        choices.buyButton = m_layout->buyButton;
        choices.infoButton = m_layout->infoButton;
        choices.briefStyle = BriefStyleName;
        choices.detailedStyle = DetailedStyleName;
        m_editing->WriteLayoutSettings(choices);
    });
    // A window without a cancel must close even when nothing could be written.
    m_closed = true;
    // Placement is saved on every closing, written or not.
    TApp::Instance().WriteSetting(PlacementKey, objectName(), QString::fromLatin1(saveGeometry().toBase64()));
    done(written ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmEditTheme::reject()
{
    // Escape goes the same way as the button, so choices are written rather than dropped.
    BitBtn1Click();
}

void TfrmEditTheme::closeEvent(QCloseEvent* event)
{
    // A close request also writes the choices, then lets the window close.
    BitBtn1Click();
    event->accept();
}
