/*
 * Loads one of two stored HTML texts into a browser page that shows it without running it,
 * switches the document into design mode, and lets the user format it through two tool bars.
 * WriteText starts a load and clears readiness. LoadFinished turns design mode on, records the
 * body as loaded as the baseline, sets m_ready and emits Ready. Reads compare the current body
 * with that baseline, so an untouched text comes back exactly as given. Commands run as
 * execCommand scripts, each waiting through local event loops that exclude user input. The tool
 * bar refreshes asynchronously, and every callback first checks a weak pointer to m_alive.
 */
#include "TfraWebPageEdit.h"

#include "TColourText.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TPageText.h"
#include "TSelectHTMLEditor.h"
#include "TWebPageText.h"
#include "TfrmInsertLink.h"
#include "TfrmInsertPicture.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace {

// The document of the frame: it shows what it is given and goes nowhere.
class TEditingPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Refuses clicked links and form submissions, so a click in the text being edited never
    // replaces it; every other navigation type is accepted.
    bool acceptNavigationRequest(const QUrl&, NavigationType type, bool) override
    {
        return type != NavigationTypeLinkClicked && type != NavigationTypeFormSubmitted;
    }
    // Returning no page means a request for a new window or tab opens nothing.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// A value written as a script literal.
QString Literal(const QVariant& value)
{
    // An empty variant becomes the script's null, so ExecCommand("bold") with its default value
    // passes null as the third argument of execCommand.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    // QJsonDocument writes only arrays and objects, so the value is wrapped in a one-element array
    // and the brackets are cut off: "Arial" gives ["Arial"] and then "Arial" with its quotes, 3
    // gives 3, and quotes or backslashes inside a string come out escaped.
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Our scripts run apart from the page's own (which do not run at all), on the same document.
constexpr quint32 ScriptWorld = QWebEngineScript::ApplicationWorld;

// Puts the caret at the end of the text when the selection is outside it,
// so that a command or an insertion lands in the text.
const char* const CaretScript =
    "var s = window.getSelection();"
    "if (!s.rangeCount || !document.body.contains(s.anchorNode)) {"
    "  var r = document.createRange(); r.selectNodeContents(document.body); r.collapse(false);"
    "  s.removeAllRanges(); s.addRange(r); }";

// One picture per tool button; the constructor pairs each button with its glyph.
enum class TGlyph { Bold, Italic, Underline, AlignLeft, AlignCenter, AlignRight, Numbered, Bulleted, Outdent, Indent,
                    BackColour, ForeColour, Preview, Print, Cut, Copy, Paste, Find, Link, Image, Undo, Redo, Details };

// The tool bar's pictures, drawn as simple flat shapes.
QIcon GlyphIcon(TGlyph glyph)
{
    // Drawn on a 32-pixel grid and shown scaled to the tool bars' 18 by 18 icon size, so all
    // coordinates below are in that 32 grid.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x26, 0x32, 0x38);
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
    // Draws the text centred in a 32 by 30 box, so it sits slightly above the middle.
    auto letter = [&](const QString& text, bool bold, bool italic, bool underline) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(22);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.drawText(QRect(0, 0, 32, 30), Qt::AlignCenter, text);
    };
    // Strokes are 6 pixels apart from y 7; `left` is used only for left alignment, centred strokes
    // centre on x 16 and right-aligned ones end at x 28, e.g. width 16 on the right runs from 12
    // to 28.
    auto lines = [&](int left, const QList<int>& widths, Qt::Alignment align) {
        int y = 7;
        for (int w : widths) {
            int x = left;
            if (align == Qt::AlignHCenter)
                x = 16 - w / 2;
            else if (align == Qt::AlignRight)
                x = 28 - w;
            p.drawLine(x, y, x + w, y);
            y += 6;
        }
    };
    switch (glyph) {
    case TGlyph::Bold: letter(QStringLiteral("B"), true, false, false); break;
    case TGlyph::Italic: letter(QStringLiteral("I"), false, true, false); break;
    case TGlyph::Underline: letter(QStringLiteral("U"), false, false, true); break;
    case TGlyph::AlignLeft: lines(4, {24, 16, 24, 12}, Qt::AlignLeft); break;
    case TGlyph::AlignCenter: lines(4, {24, 14, 24, 10}, Qt::AlignHCenter); break;
    case TGlyph::AlignRight: lines(4, {24, 16, 24, 12}, Qt::AlignRight); break;
    case TGlyph::Numbered:
    case TGlyph::Bulleted:
        // Three rows at y 8, 16 and 24, each a marker (a dot, or the number 1 to 3) left of a line
        // from x 12 to 28.
        for (int i = 0; i < 3; ++i) {
            const int y = 8 + i * 8;
            if (glyph == TGlyph::Bulleted) {
                p.setBrush(ink);
                p.drawEllipse(QPointF(6, y), 2, 2);
            } else {
                QFont f(QStringLiteral("DejaVu Sans"));
                f.setPixelSize(8);
                p.setFont(f);
                p.drawText(QRect(1, y - 5, 8, 10), Qt::AlignCenter, QString::number(i + 1));
            }
            p.drawLine(12, y, 28, y);
        }
        break;
    case TGlyph::Outdent:
    case TGlyph::Indent: {
        lines(14, {14, 14, 14, 14}, Qt::AlignLeft);
        // The arrow points right for indent (tip 10, tail 3) and left for outdent; the barbs run
        // from the tip to the midpoint x, 4 pixels above and below, e.g. indent gives barbs to (6,
        // 12) and (6, 20).
        const int tip = glyph == TGlyph::Indent ? 10 : 3;
        const int tail = glyph == TGlyph::Indent ? 3 : 10;
        p.drawLine(tail, 16, tip, 16);
        p.drawLine(tip, 16, (tip + tail) / 2, 12);
        p.drawLine(tip, 16, (tip + tail) / 2, 20);
        break;
    }
    case TGlyph::BackColour:
        p.fillRect(QRect(4, 22, 24, 6), QColor(0xff, 0xd5, 0x4f));
        letter(QStringLiteral("ab"), false, false, false);
        break;
    case TGlyph::ForeColour:
        p.fillRect(QRect(4, 24, 24, 5), QColor(0xd3, 0x2f, 0x2f));
        letter(QStringLiteral("A"), true, false, false);
        break;
    case TGlyph::Print:
    case TGlyph::Preview:
        p.drawRect(QRect(6, 4, 20, 24));
        lines(10, {12, 12, 12}, Qt::AlignLeft);
        if (glyph == TGlyph::Preview) {
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(19, 19), 5, 5);
            p.drawLine(23, 23, 29, 29);
        }
        break;
    case TGlyph::Cut:
        p.drawEllipse(QPointF(9, 24), 4, 4);
        p.drawEllipse(QPointF(23, 24), 4, 4);
        p.drawLine(11, 20, 23, 4);
        p.drawLine(21, 20, 9, 4);
        break;
    case TGlyph::Copy:
        p.drawRect(QRect(4, 4, 15, 18));
        p.setBrush(Qt::white);
        p.drawRect(QRect(13, 10, 15, 18));
        break;
    case TGlyph::Paste:
        p.drawRect(QRect(6, 6, 20, 23));
        p.setBrush(ink);
        p.drawRect(QRect(11, 3, 10, 6));
        break;
    case TGlyph::Find:
        p.drawEllipse(QPointF(13, 13), 8, 8);
        p.drawLine(19, 19, 28, 28);
        break;
    case TGlyph::Link:
        p.drawRoundedRect(QRectF(3, 11, 15, 10), 5, 5);
        p.drawRoundedRect(QRectF(14, 11, 15, 10), 5, 5);
        break;
    case TGlyph::Image:
        p.drawRect(QRect(4, 6, 24, 20));
        p.drawLine(6, 24, 14, 14);
        p.drawLine(14, 14, 19, 20);
        p.drawLine(19, 20, 22, 17);
        p.drawLine(22, 17, 26, 24);
        p.drawEllipse(QPointF(22, 11), 2, 2);
        break;
    case TGlyph::Undo:
    case TGlyph::Redo: {
        const bool undo = glyph == TGlyph::Undo;
        // Angles are in sixteenths of a degree; both spans cover the upper half, undo
        // counter-clockwise from 0 and redo clockwise from 180, and the arrow head sits at the end
        // the arrow reaches.
        p.drawArc(QRect(6, 8, 20, 18), undo ? 0 : 180 * 16, undo ? 180 * 16 : -180 * 16);
        const int x = undo ? 6 : 26;
        p.drawLine(x, 17, x - (undo ? -4 : 4), 12);
        p.drawLine(x, 17, x + (undo ? 5 : -5), 15);
        break;
    }
    case TGlyph::Details: letter(QStringLiteral("\u00b6"), false, false, false); break;
    }
    return QIcon(pixmap);
}

} // namespace

TfraWebPageEdit::TfraWebPageEdit(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfraWebPageEdit"));
    // Both slots start as the empty page, so a read before any text is set returns that page.
    m_texts[0] = m_texts[1] = TWebPageText::EmptyPage();

    // The tab bar stays hidden; SetFirstText gives it its tab and a change of tab saves the shown
    // text before writing the new one.
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->hide();

    tlb_Format = new QToolBar(this);
    tlb_Format->setObjectName(QStringLiteral("tlb_Format"));
    tlb_Format->setIconSize(QSize(18, 18));
    cmbStyles = new QComboBox(this);
    cmbStyles->setObjectName(QStringLiteral("cmbStyles"));
    cmbStyles->hide();
    cboFontName = new QComboBox(this);
    cboFontName->setObjectName(QStringLiteral("cboFontName"));
    cboFontName->addItems(QFontDatabase::families());
    // No font is shown until a refresh of the command states reports one.
    cboFontName->setCurrentIndex(-1);
    cboFontName->setMinimumContentsLength(12);
    cboFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tlb_Format->addWidget(cboFontName);
    cmbFontSize = new QComboBox(this);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    // Items 1 to 7 are execCommand's font sizes; the handler sends index + 1, so index 0 is size
    // 1.
    for (int size = 1; size <= 7; ++size)
        cmbFontSize->addItem(QString::number(size));
    cmbFontSize->setCurrentIndex(-1);
    tlb_Format->addWidget(cmbFontSize);
    tlb_Format->addSeparator();
    btnBold = AddButton(tlb_Format, "btnBold", QString(), true);
    btnItalic = AddButton(tlb_Format, "btnItalic", QString(), true);
    btnUnderline = AddButton(tlb_Format, "btnUnderline", QString(), true);
    tlb_Format->addSeparator();
    btnAlignLeft = AddButton(tlb_Format, "btnAlignLeft", QString(), true);
    btnAlignCenter = AddButton(tlb_Format, "btnAlignCenter", QString(), true);
    btnAlignRight = AddButton(tlb_Format, "btnAlignRight", QString(), true);
    // Makes the three alignment buttons exclusive; the refresh turns this off while it sets their
    // states.
    m_alignment = new QButtonGroup(this);
    m_alignment->addButton(btnAlignLeft);
    m_alignment->addButton(btnAlignCenter);
    m_alignment->addButton(btnAlignRight);
    tlb_Format->addSeparator();
    btnNumberedList = AddButton(tlb_Format, "btnNumberedList", QString(), true);
    btnBulletedList = AddButton(tlb_Format, "btnBulletedList", QString(), true);
    btnIndentLeft = AddButton(tlb_Format, "btnIndentLeft", QString(), false);
    btnIndentRight = AddButton(tlb_Format, "btnIndentRight", QString(), false);
    tlb_Format->addSeparator();
    btnBGColor = AddButton(tlb_Format, "btnBGColor", QString(), false);
    btnFGColor = AddButton(tlb_Format, "btnFGColor", QString(), false);

    tlb_Edit = new QToolBar(this);
    tlb_Edit->setObjectName(QStringLiteral("tlb_Edit"));
    tlb_Edit->setIconSize(QSize(18, 18));
    ToolButton6 = AddButton(tlb_Edit, "ToolButton6", QString(), false);
    ToolButton3 = AddButton(tlb_Edit, "ToolButton3", QString(), false);
    tlb_Edit->addSeparator();
    btnCut = AddButton(tlb_Edit, "btnCut", QString(), false);
    btnCopy = AddButton(tlb_Edit, "btnCopy", QString(), false);
    btnPaste = AddButton(tlb_Edit, "btnPaste", QString(), false);
    tlb_Edit->addSeparator();
    btnFind = AddButton(tlb_Edit, "btnFind", QString(), false);
    btnInsertLink = AddButton(tlb_Edit, "btnInsertLink", QString(), false);
    btnInsertImage = AddButton(tlb_Edit, "btnInsertImage", QString(), false);
    btnUndo = AddButton(tlb_Edit, "btnUndo", QString(), false);
    btnRedo = AddButton(tlb_Edit, "btnRedo", QString(), false);
    btnShowDetails = AddButton(tlb_Edit, "btnShowDetails", QString(), false);
    // A widget added to a tool bar is hidden through the action the bar made for it, so each
    // hidden button's action is looked up by its widget.
    for (QToolButton* hidden : {btnUndo, btnRedo, btnShowDetails}) {
        for (QAction* action : tlb_Edit->actions())
            if (tlb_Edit->widgetForAction(action) == hidden)
                action->setVisible(false);
    }

    // Each button gets its drawn picture; AddButton was given no text, so only the icon shows.
    const std::pair<QToolButton*, TGlyph> glyphs[] = {
        {btnBold, TGlyph::Bold}, {btnItalic, TGlyph::Italic}, {btnUnderline, TGlyph::Underline},
        {btnAlignLeft, TGlyph::AlignLeft}, {btnAlignCenter, TGlyph::AlignCenter}, {btnAlignRight, TGlyph::AlignRight},
        {btnNumberedList, TGlyph::Numbered}, {btnBulletedList, TGlyph::Bulleted}, {btnIndentLeft, TGlyph::Outdent},
        {btnIndentRight, TGlyph::Indent}, {btnBGColor, TGlyph::BackColour}, {btnFGColor, TGlyph::ForeColour},
        {ToolButton6, TGlyph::Preview}, {ToolButton3, TGlyph::Print}, {btnCut, TGlyph::Cut}, {btnCopy, TGlyph::Copy},
        {btnPaste, TGlyph::Paste}, {btnFind, TGlyph::Find}, {btnInsertLink, TGlyph::Link}, {btnInsertImage, TGlyph::Image},
        {btnUndo, TGlyph::Undo}, {btnRedo, TGlyph::Redo}, {btnShowDetails, TGlyph::Details}};
    for (const auto& [button, glyph] : glyphs)
        button->setIcon(GlyphIcon(glyph));

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // Parented to the view, so the page goes with it.
    auto* page = new TEditingPage(WebBrowser1);
    // The merchant's texts are edited, not run.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // Lets the page, loaded with a file base address, show pictures referenced from BaseFolder.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    WebBrowser1->setPage(page);
    WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    WebBrowser1->setMinimumSize(200, 120);
    // loadFinished drives readiness, and any change of selection refreshes the tool bar.
    connect(page, &QWebEnginePage::loadFinished, this, &TfraWebPageEdit::LoadFinished);
    connect(page, &QWebEnginePage::selectionChanged, this, &TfraWebPageEdit::WebBrowser1CommandStateChange);

    SelectHTMLEditor = new TSelectHTMLEditor(this);
    SelectHTMLEditor->setObjectName(QStringLiteral("SelectHTMLEditor"));

    // `name` is a string literal, so the captured pointer stays valid for the lifetime of the
    // connection.
    auto command = [this](QToolButton* button, const char* name) {
        connect(button, &QToolButton::clicked, this, [this, name] { ExecCommand(QLatin1StringView(name)); });
    };
    command(btnBold, "Bold");
    command(btnItalic, "italic");
    command(btnUnderline, "underline");
    command(btnAlignLeft, "justifyleft");
    command(btnAlignCenter, "justifycenter");
    command(btnAlignRight, "justifyRight");
    command(btnNumberedList, "InsertOrderedList");
    command(btnBulletedList, "InsertUnorderedList");
    command(btnIndentLeft, "outdent");
    command(btnIndentRight, "indent");
    // The clipboard is the program's: the engine refuses scripts access to it.
    const std::pair<QToolButton*, QWebEnginePage::WebAction> actions[] = {
        {btnCut, QWebEnginePage::Cut}, {btnCopy, QWebEnginePage::Copy}, {btnPaste, QWebEnginePage::Paste},
        {btnUndo, QWebEnginePage::Undo}, {btnRedo, QWebEnginePage::Redo}};
    for (const auto& [button, action] : actions) {
        const QWebEnginePage::WebAction a = action;
        // Cut, paste, undo and redo change the document and the selection, so the tool bar is
        // refreshed after the action.
        connect(button, &QToolButton::clicked, this, [this, a] {
            WebBrowser1->triggerPageAction(a);
            WebBrowser1CommandStateChange();
        });
    }
    connect(btnBGColor, &QToolButton::clicked, this, [this] { ChooseColour(false); });
    connect(btnFGColor, &QToolButton::clicked, this, [this] { ChooseColour(true); });
    connect(btnInsertLink, &QToolButton::clicked, this, &TfraWebPageEdit::btnInsertLinkClick);
    connect(btnInsertImage, &QToolButton::clicked, this, &TfraWebPageEdit::btnInsertImageClick);
    connect(btnFind, &QToolButton::clicked, this, &TfraWebPageEdit::btnFindClick);
    connect(ToolButton3, &QToolButton::clicked, this, [this] { Print(false); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { Print(true); });
    // Index 3 sends FontSize 4; a negative index or a running refresh sends nothing.
    connect(cmbFontSize, &QComboBox::activated, this, [this](int index) {
        if (!m_refreshing && index >= 0)
            ExecCommand(QStringLiteral("FontSize"), index + 1);
    });
    connect(cboFontName, &QComboBox::activated, this, [this](int index) {
        if (!m_refreshing && index >= 0)
            ExecCommand(QStringLiteral("FontName"), cboFontName->itemText(index));
    });
    // The order matters: TabControl1Changing saves the body under m_shownTab, which still names
    // the tab being left, before TabControl1Change overwrites the browser with the new tab's text.
    connect(TabControl1, &QTabBar::currentChanged, this, [this] {
        TabControl1Changing();
        TabControl1Change();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TabControl1);
    layout->addWidget(tlb_Format);
    layout->addWidget(tlb_Edit);
    // The browser takes all the height the bars leave.
    layout->addWidget(WebBrowser1, 1);

    FormResourceManager = new TFormResourceManager(this);
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfraWebPageEdit::FormResourceManagerResourceChange);
    // Run once here so the tool tips exist before any resource change is reported.
    FormResourceManagerResourceChange();

    // Starts the first load; m_shownTab becomes 0.
    WriteText(0);
}

TfraWebPageEdit::~TfraWebPageEdit()
{
    // Before the browser goes: it answers what is still waiting as it does,
    // and its page may still signal.
    m_alive.reset();
    // Stops loadFinished and selectionChanged from calling into a frame that is partly destroyed.
    WebBrowser1->page()->disconnect(this);
}

QToolButton* TfraWebPageEdit::AddButton(QToolBar* bar, const char* name, const QString& glyph, bool checkable)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1StringView(name));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setText(glyph);
    // Clicking a button leaves keyboard focus, and so the selection, in the browser.
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

void TfraWebPageEdit::FormResourceManagerResourceChange()
{
    // Each button's tool tip is looked up by number through LangStr; the whole set is rerun
    // whenever the resource manager reports a change.
    const std::pair<QWidget*, int> hints[] = {
        {btnBold, 691}, {btnItalic, 692}, {btnUnderline, 693}, {btnAlignLeft, 694}, {btnAlignCenter, 695},
        {btnAlignRight, 696}, {btnNumberedList, 697}, {btnBulletedList, 698}, {btnIndentLeft, 699},
        {btnIndentRight, 700}, {btnBGColor, 701}, {btnFGColor, 702}, {btnCut, 703}, {btnCopy, 704},
        {btnPaste, 705}, {btnFind, 706}, {btnUndo, 707}, {btnInsertLink, 708}, {btnInsertImage, 709},
        {btnShowDetails, 710}, {ToolButton6, 711}, {ToolButton3, 712}, {btnRedo, 714}};
    for (const auto& [control, number] : hints)
        control->setToolTip(LangStr(number));
}

// ---- texts

int TfraWebPageEdit::ShownTab() const
{
    // -1 before any text is written, which reads as the first tab.
    return m_shownTab < 0 ? 0 : m_shownTab;
}

void TfraWebPageEdit::WriteText(int tab)
{
    m_shownTab = tab;
    // Commands and reads wait until LoadFinished sets this again for the new text, and the stale
    // baseline is dropped.
    m_ready = false;
    m_loadedBody.clear();
    // Without a folder the page gets about:blank as its base, so relative references resolve to
    // nothing.
    const QUrl base = BaseFolder.isEmpty() ? QUrl(QStringLiteral("about:blank")) : TWebPageText::FolderUrl(BaseFolder);
    WebBrowser1->setHtml(TWebPageText::WrapForBrowser(m_texts[tab], BaseFolder), base);
}

void TfraWebPageEdit::LoadFinished(bool ok)
{
    // A failed load leaves m_ready false, so every waiting call runs into its timeout.
    if (!ok)
        return;
    // One script both switches on design mode and returns the body as the engine serialises it;
    // that string is the baseline CurrentBody compares with.
    WebBrowser1->page()->runJavaScript(
        QStringLiteral("document.designMode = 'on'; document.body ? document.body.innerHTML : ''"), ScriptWorld,
        [self = this, alive = std::weak_ptr(m_alive)](const QVariant& body) {
            if (alive.expired())
                return;
            self->m_loadedBody = body.toString();
            self->m_ready = true;
            emit self->Ready();
            self->WebBrowser1CommandStateChange();
            // Keys and mouse clicks inside the browser go to its focus proxy widget rather than
            // the view, so the filter sits there to refresh the tool bar after them.
            if (QWidget* proxy = self->WebBrowser1->focusProxy())
                proxy->installEventFilter(self);
        });
}

bool TfraWebPageEdit::WaitUntilReady(int timeoutMs)
{
    if (m_ready)
        return true;
    QEventLoop loop;
    // Either Ready or the timer ends the loop; excluding user input keeps clicks and keys from
    // being handled meanwhile, while the engine's answers are still processed.
    connect(this, &TfraWebPageEdit::Ready, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return m_ready;
}

QVariant TfraWebPageEdit::RunScript(const QString& script, int timeoutMs)
{
    // Shared between this call and the callback, so an answer arriving after the timeout writes
    // into live memory and finds the loop pointer already cleared.
    struct TAnswer
    {
        bool done = false;
        QVariant value;
        QPointer<QEventLoop> loop;
    };
    auto answer = std::make_shared<TAnswer>();
    QEventLoop loop;
    answer->loop = &loop;
    WebBrowser1->page()->runJavaScript(script, ScriptWorld, [answer](const QVariant& value) {
        answer->done = true;
        answer->value = value;
        if (answer->loop)
            answer->loop->quit();
    });
    // Skips the loop if the answer came back during runJavaScript; after a timeout the result is
    // an invalid QVariant.
    if (!answer->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answer->value;
}

QString TfraWebPageEdit::CurrentBody(const QString& given)
{
    if (!WaitUntilReady())
        return given;
    // Example: loaded "<p>a</p>" and the merchant typed nothing, so the same string comes back and
    // `given` is returned unchanged, keeping the text's own quoting and entities.
    const QVariant body = RunScript(QStringLiteral("document.body ? document.body.innerHTML : null"));
    if (!body.isValid() || body.isNull())
        return given;
    // The engine writes a text it has parsed in its own way (quotes, entities,
    // letter case of tags); what the merchant did not touch stays as written.
    const QString text = body.toString();
    return text == m_loadedBody ? given : text;
}

QString TfraWebPageEdit::ReadText(int tab)
{
    // Only the shown tab is read from the browser; the other slot holds what was saved when its
    // tab was left.
    if (ShownTab() == tab)
        m_texts[tab] = CurrentBody(m_texts[tab]);
    if (!BaseFolder.isEmpty())
        m_texts[tab] = TWebPageText::ReadBack(m_texts[tab], BaseFolder);
    return m_texts[tab];
}

void TfraWebPageEdit::SetFirstText(const QString& html)
{
    // Signals are blocked so that adding the first tab does not run the tab-change handlers, which
    // would save the browser's body over the slot and write it again.
    if (TabControl1->count() == 0) {
        const QSignalBlocker quiet(TabControl1);
        TabControl1->addTab(QString());
    }
    m_texts[0] = html;
    // An index of -1 (no tabs) or 0 both mean the first text is the one shown.
    if (TabControl1->currentIndex() <= 0)
        WriteText(0);
}

void TfraWebPageEdit::SetSecondText(const QString& html)
{
    m_texts[1] = html;
    // While tab 1 is not shown the text only waits in its slot until the tab is selected.
    if (TabControl1->currentIndex() == 1)
        WriteText(1);
}

QString TfraWebPageEdit::GetFirstText()
{
    return ReadText(0);
}

QString TfraWebPageEdit::GetSecondText()
{
    return ReadText(1);
}

void TfraWebPageEdit::TabControl1Changing()
{
    // Before the first write the browser holds nothing to save.
    if (m_shownTab < 0)
        return;
    const int tab = m_shownTab;
    m_texts[tab] = CurrentBody(m_texts[tab]);
    if (!BaseFolder.isEmpty())
        m_texts[tab] = TWebPageText::ReadBack(m_texts[tab], BaseFolder);
}

void TfraWebPageEdit::TabControl1Change()
{
    // The clamp keeps the index within the two slots: -1 with no tabs gives 0, anything above 1
    // gives 1.
    WriteText(std::clamp(TabControl1->currentIndex(), 0, 1));
}

void TfraWebPageEdit::SetDesignMode(bool on)
{
    if (WaitUntilReady())
        RunScript(QStringLiteral("document.designMode = %1").arg(on ? QStringLiteral("'on'") : QStringLiteral("'off'")));
}

std::optional<QString> TfraWebPageEdit::GetDivContent()
{
    if (!WaitUntilReady())
        return std::nullopt;
    // Looks the element up by id, then by name attribute, and yields null when neither exists.
    const QVariant content = RunScript(QStringLiteral("(function() { var d = document.getElementById('odiv') || "
                                                      "document.getElementsByName('odiv')[0]; return d ? d.innerHTML : null; })()"));
    // Any answer that is not a string, including a timeout, gives no value.
    if (!content.isValid() || content.isNull() || content.typeId() != QMetaType::QString)
        return std::nullopt;
    return content.toString();
}

bool TfraWebPageEdit::EditExternally(QWidget* dialogParent)
{
    const int tab = ShownTab();
    // The unchanged stored text, or the edited body, is what the external editor receives.
    QString text = CurrentBody(m_texts[tab]);
    SelectHTMLEditor->ProjectPath = BaseFolder;
    SelectHTMLEditor->SetRegistryPath(QStringLiteral("\\Software\\Halden\\Zavuvizeza\\PageEdit\\"));
    // The editor changes `text` in place; when editing is not confirmed the slot and the browser
    // stay as they were.
    if (!SelectHTMLEditor->EditWithExternalEditor(TSelectHTMLEditor::TEditMode::Text, text, false,
                                                  dialogParent ? dialogParent : window()))
        return false;
    // Only the body is kept, and its picture references are localised under "images/" relative to
    // BaseFolder.
    text = TWebPageText::ExtractBody(text);
    text = TPageText::LocaliseImageReferences(text, QStringLiteral("images/"), BaseFolder, QString());
    m_texts[tab] = text;
    WriteText(tab);
    // Waits for the new text so that a read straight after this call sees it.
    WaitUntilReady();
    return true;
}

// ---- commands

bool TfraWebPageEdit::ExecCommand(const QString& command, const QVariant& value)
{
    if (!WaitUntilReady())
        return false;
    // Focus goes to the browser so that the command acts on its selection.
    WebBrowser1->setFocus();
    // CaretScript runs first, so with no selection inside the body the command applies at the end
    // of the text; e.g. ("FontSize", 3) runs execCommand("FontSize", false, 3).
    const QVariant done = RunScript(QStringLiteral("(function() { %1 return document.execCommand(%2, false, %3); })()")
                                        .arg(QLatin1StringView(CaretScript), Literal(command), Literal(value)));
    WebBrowser1CommandStateChange();
    // False when the browser was not ready, the script timed out or execCommand refused.
    return done.toBool();
}

void TfraWebPageEdit::InsertLink(const QString& address)
{
    // Blank addresses are ignored, and the address is sent trimmed.
    if (!address.trimmed().isEmpty())
        ExecCommand(QStringLiteral("Createlink"), address.trimmed());
}

void TfraWebPageEdit::InsertImage(const QString& fileOrAddress)
{
    QString source = fileOrAddress.trimmed();
    if (source.isEmpty())
        return;
    if (QFileInfo(source).isAbsolute() && QFileInfo(source).isFile())
        source = QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded);
    ExecCommand(QStringLiteral("InsertImage"), source);
}

void TfraWebPageEdit::SetForeColour(const QColor& colour)
{
    // The engine takes colours as CSS colours, so the "#" goes in front of the six digits.
    ExecCommand(QStringLiteral("ForeColor"), u'#' + FormatColour(colour));
}

void TfraWebPageEdit::SetBackColour(const QColor& colour)
{
    ExecCommand(QStringLiteral("BackColor"), u'#' + FormatColour(colour));
}

void TfraWebPageEdit::ChooseColour(bool foreground)
{
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    // A cancelled dialog changes nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (foreground)
        SetForeColour(dialog.selectedColor());
    else
        SetBackColour(dialog.selectedColor());
}

void TfraWebPageEdit::btnInsertLinkClick()
{
    TfrmInsertLink dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        InsertLink(dialog.Address());
}

void TfraWebPageEdit::btnInsertImageClick()
{
    TfrmInsertPicture dialog(BaseFolder, this);
    if (dialog.exec() == QDialog::Accepted)
        InsertImage(dialog.Picture());
}

void TfraWebPageEdit::btnFindClick()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgFind"));
    dialog.setWindowTitle(LangStr(706));
    dialog.setLabelText(LangStr(706) + u':');
    // An empty search is ignored; findText searches the page for the next match.
    if (dialog.exec() == QDialog::Accepted && !dialog.textValue().isEmpty())
        WebBrowser1->findText(dialog.textValue());
}

void TfraWebPageEdit::Print(bool preview)
{
    QPrinter printer;
    // Waits for printFinished, or at most 30 seconds, with user input excluded, so the printer is
    // only used again once the page is drawn into it.
    auto printInto = [this](QPrinter* target) {
        QEventLoop loop;
        connect(WebBrowser1, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
        WebBrowser1->print(target);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    if (preview) {
        QPrintPreviewDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("dlgPrintPreview"));
        // The preview asks for painting each time it needs a page image, and each request prints
        // the page again.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, printInto);
        dialog.exec();
        return;
    }
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    if (dialog.exec() == QDialog::Accepted)
        printInto(&printer);
}

// ---- tool bar state

void TfraWebPageEdit::WebBrowser1CommandStateChange()
{
    // Nothing refreshes before the first load has finished and set m_ready.
    if (!m_ready)
        return;
    // The host's callback runs on every refresh, before the asynchronous states arrive.
    if (onCommandStateChange)
        onCommandStateChange();
    btnCut->setEnabled(WebBrowser1->pageAction(QWebEnginePage::Cut)->isEnabled());
    btnCopy->setEnabled(WebBrowser1->pageAction(QWebEnginePage::Copy)->isEnabled());
    btnPaste->setEnabled(WebBrowser1->pageAction(QWebEnginePage::Paste)->isEnabled());
    // Commands that are unsupported or throw are left out of the result, so their buttons keep
    // their current state.
    const QString script = QStringLiteral(
        "(function() { var r = {};"
        " ['bold', 'italic', 'underline', 'justifyLeft', 'justifyRight', 'justifyCenter', 'insertOrderedList',"
        "  'insertUnorderedList'].forEach(function(n) {"
        "   try { if (document.queryCommandSupported(n)) r[n] = document.queryCommandState(n); } catch (e) {} });"
        " ['fontName', 'fontSize'].forEach(function(n) {"
        "   try { if (document.queryCommandSupported(n)) r[n] = document.queryCommandValue(n); } catch (e) {} });"
        " return r; })()");
    // Not waited for: the buttons update whenever the answer comes.
    WebBrowser1->page()->runJavaScript(script, ScriptWorld, [self = this, alive = std::weak_ptr(m_alive)](const QVariant& answer) {
        if (alive.expired())
            return;
        const QVariantMap states = answer.toMap();
        // Marks the combo updates below as coming from the browser, so the activation handlers
        // send no command for them.
        self->m_refreshing = true;
        const std::pair<const char*, QToolButton*> checks[] = {
            {"bold", self->btnBold}, {"italic", self->btnItalic}, {"underline", self->btnUnderline},
            {"justifyLeft", self->btnAlignLeft}, {"justifyRight", self->btnAlignRight},
            {"justifyCenter", self->btnAlignCenter}, {"insertOrderedList", self->btnNumberedList},
            {"insertUnorderedList", self->btnBulletedList}};
        // An exclusive group will not uncheck its checked button, so exclusivity is off while all
        // three alignment states are written.
        self->m_alignment->setExclusive(false);
        for (const auto& [name, button] : checks) {
            const QVariant state = states.value(QLatin1StringView(name));
            if (state.isValid())
                button->setChecked(state.toBool());
        }
        self->m_alignment->setExclusive(true);
        if (states.contains(QStringLiteral("fontName"))) {
            // E.g. "\"Times New Roman\", serif" loses its quotes and gives "Times New Roman"; a
            // family not in the list yields index -1, which clears the combo.
            QString font = states.value(QStringLiteral("fontName")).toString();
            font.remove(u'"');
            font.remove(u'\'');
            self->cboFontName->setCurrentIndex(self->cboFontName->findText(font.section(u',', 0, 0).trimmed()));
        }
        // A value "3" matches the item "3" at index 2.
        if (states.contains(QStringLiteral("fontSize")))
            self->cmbFontSize->setCurrentIndex(self->cmbFontSize->findText(states.value(QStringLiteral("fontSize")).toString()));
        self->m_refreshing = false;
    });
}

bool TfraWebPageEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on unchanged; the filter only adds a refresh after key and mouse
    // releases.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease)
        WebBrowser1CommandStateChange();
    return QWidget::eventFilter(watched, event);
}
