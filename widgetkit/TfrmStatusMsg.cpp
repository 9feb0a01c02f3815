/*
 * A frameless, always-on-top status window with two faces: a text message, optionally with OK, or
 * a caption over a progress bar, optionally with Cancel. One instance is shared through
 * g_instance, made by Instance() or CreateInstance(). ShowText, ShowTextWithOK and ShowProgress
 * choose which children are visible, then Arrange() sizes the window around them and centres it on
 * the primary screen. Cancel, Escape and closing set a flag the caller reads through Cancelled(),
 * and exec() counts the modal loops, so that Cancel knows whether it has one to end.
 */
#include "TfrmStatusMsg.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// A QPointer, so a deleted window reads as null and the next Instance() call builds a new one.
QPointer<TfrmStatusMsg> g_instance;

// The base size of the window; Arrange() only grows it from here.
constexpr int WindowWidth = 305;
constexpr int WindowHeight = 123;
constexpr int ButtonHeight = 25;
constexpr int ButtonFromBottom = 31;

} // namespace

TfrmStatusMsg::TfrmStatusMsg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TfrmStatusMsg"));
    // Not modal of its own; modality comes from exec() or from whoever shows it.
    setModal(false);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);

    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setTextFormat(Qt::PlainText);
    lblProgress->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setTextVisible(false);

    btnoK = new QPushButton(this);
    btnoK->setObjectName(QStringLiteral("btnoK"));
    btnoK->setDefault(true);
    connect(btnoK, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmStatusMsg::btnCancelClick);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmStatusMsg::FormResourceManagerResourceChange);
    // Called once by hand for the first captions and background; from then on the manager's signal
    // calls it.
    FormResourceManagerResourceChange();

    // Starts on the empty message face, so the window has a size and a position before it is first
    // shown.
    ShowText(QString());
}

TfrmStatusMsg::~TfrmStatusMsg() = default;

TfrmStatusMsg& TfrmStatusMsg::Instance()
{
    if (!g_instance)
        g_instance = new TfrmStatusMsg;
    return *g_instance;
}

TfrmStatusMsg& TfrmStatusMsg::CreateInstance(QWidget* owner)
{
    // Once the window exists, the owner given here is ignored.
    if (!g_instance)
        g_instance = new TfrmStatusMsg(owner);
    return *g_instance;
}

void TfrmStatusMsg::FormResourceManagerResourceChange()
{
    btnoK->setText(LangStr(100));
    btnCancel->setText(LangStr(99));
    // The background picture is loaded again with each language, and update() repaints with it.
    m_background = TGlobalResourceManager::Instance().LoadBitmap(1251);
    update();
}

void TfrmStatusMsg::ShowText(const QString& text)
{
    btnoK->hide();
    btnCancel->hide();
    pbProgress->hide();
    lblProgress->hide();
    lblMessage->setText(text);
    // PlaceMessage() sizes the label before Arrange() reads its height.
    PlaceMessage();
    lblMessage->show();
    Arrange();
}

void TfrmStatusMsg::ShowTextWithOK(const QString& text, int options)
{
    ShowText(text);
    // Arrange() runs again because a shown button needs room at the bottom and can make the window
    // taller.
    if (options & ShowOK) {
        btnoK->show();
        Arrange();
    }
}

void TfrmStatusMsg::ShowProgress(const QString& caption, int options)
{
    btnoK->hide();
    btnCancel->setVisible(options & ShowCancel);
    // Each new progress clears the flag a previous Cancel left.
    m_cancelled = false;
    pbProgress->show();
    lblProgress->setText(caption);
    lblProgress->show();
    lblMessage->hide();
    Arrange();
}

int TfrmStatusMsg::exec()
{
    // The depth lets btnCancelClick() tell a modal run, where reject() must end the loop, from a
    // progress display shown with show().
    ++m_modalDepth;
    const int result = QDialog::exec();
    --m_modalDepth;
    return result;
}

void TfrmStatusMsg::btnCancelClick()
{
    // Hidden at once, so a second click cannot come and Escape no longer finds Cancel.
    btnCancel->hide();
    m_cancelled = true;
    // Shown without a modal loop (progress), the window stays up until its
    // caller hides it; the caller sees Cancelled.
    if (m_modalDepth > 0)
        reject();
    else
        setResult(QDialog::Rejected);
}

void TfrmStatusMsg::PlaceMessage()
{
    // A short message stays on one line, centred; a long one wraps at the
    // width of the bar.
    lblMessage->setWordWrap(false);
    const int natural = lblMessage->sizeHint().width();
    // The test is natural < ContentWidth + 1, so a text exactly ContentWidth wide still stays on
    // one line.
    if (natural < ContentWidth + 1) {
        lblMessage->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        lblMessage->resize(ContentWidth, lblMessage->sizeHint().height());
    } else {
        lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lblMessage->setWordWrap(true);
        // heightForWidth() gives the wrapped height at that width, so a long message grows
        // downward only.
        lblMessage->resize(ContentWidth, lblMessage->heightForWidth(ContentWidth));
    }
}

void TfrmStatusMsg::Arrange()
{
    const int left = (WindowWidth - ContentWidth) / 2;
    const bool button = !btnoK->isHidden() || !btnCancel->isHidden();
    // A shown button takes 31 + 6 = 37 pixels from the bottom of the window.
    const int buttonSpace = button ? ButtonFromBottom + 6 : 0;
    int height = WindowHeight;

    if (!lblMessage->isHidden()) {
        // Example: a 40-pixel message with a button needs 22 + 40 + 14 + 37 = 113, under 123, so
        // the window stays 123 high and the message is centred in the upper 86 pixels at y = (86 -
        // 40) / 2 = 23; it never sits above y = 20.
        const int needed = 22 + lblMessage->height() + 14 + buttonSpace;
        height = std::max(WindowHeight, needed);
        const int area = height - buttonSpace;
        lblMessage->move(left, std::max(20, (area - lblMessage->height()) / 2));
    } else {
        // A caption naming a file may be longer than the bar: it wraps, and
        // the window grows, rather than losing both its ends.
        lblProgress->setWordWrap(false);
        int captionHeight = lblProgress->sizeHint().height();
        if (lblProgress->sizeHint().width() > ContentWidth) {
            lblProgress->setWordWrap(true);
            captionHeight = lblProgress->heightForWidth(ContentWidth);
        }
        lblProgress->setGeometry(left, 24, ContentWidth, captionHeight);
        pbProgress->setGeometry(left, 24 + captionHeight + 8, ContentWidth, 16);
        // Example: a one-line caption 16 high without a button needs 24 + 16 + 8 + 16 + 14 = 78,
        // so the window keeps its 123.
        height = std::max(WindowHeight, 24 + captionHeight + 8 + 16 + 14 + buttonSpace);
    }
    setFixedSize(WindowWidth, height);

    // Both buttons take the same bottom slot, centred and at least 75 wide; the show methods never
    // show both at once.
    const int buttonWidth = std::max(75, btnoK->sizeHint().width());
    btnoK->setGeometry((WindowWidth - buttonWidth) / 2, height - ButtonFromBottom, buttonWidth, ButtonHeight);
    const int cancelWidth = std::max(75, btnCancel->sizeHint().width());
    btnCancel->setGeometry((WindowWidth - cancelWidth) / 2, height - ButtonFromBottom, cancelWidth, ButtonHeight);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        // Centred on the primary screen's available area; after setFixedSize(), width() already
        // equals WindowWidth.
        move(desktop.center() - QPoint(width() / 2, height / 2));
    }
}

void TfrmStatusMsg::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Without a loaded picture the window is filled with a flat colour.
    if (m_background.isNull()) {
        p.fillRect(rect(), QColor(0xf4, 0xf7, 0xfb));
    } else if (height() <= m_background.height()) {
        p.drawImage(0, 0, m_background);
    } else {
        // A window grown for a long message keeps the picture's top edge at
        // the top and the rest of it at the bottom, with the picture's own
        // background colour in between.
        constexpr int edge = 4;
        const int w = m_background.width();
        const int h = m_background.height();
        // The fill colour is read from the picture's middle column just under the top edge.
        // Example: a 123-high picture in a 150-high window puts rows 4 to 122 at y 31 to 149 and
        // rows 0 to 3 at the top.
        p.fillRect(rect(), m_background.pixelColor(w / 2, edge + 2));
        p.drawImage(QRect(0, height() - h + edge, w, h - edge), m_background, QRect(0, edge, w, h - edge));
        p.drawImage(QRect(0, 0, w, edge), m_background, QRect(0, 0, w, edge));
    }
    p.setPen(QColor(0x9d, 0xb0, 0xc8));
    // The border is drawn one pixel in from the right and the bottom, so it falls inside the
    // window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmStatusMsg::keyPressEvent(QKeyEvent* event)
{
    // Escape means Cancel only where Cancel is offered; a message waits for OK.
    if (event->key() == Qt::Key_Escape) {
        if (!btnCancel->isHidden())
            btnCancelClick();
        else if (!btnoK->isHidden())
            accept();
        // Returning here also keeps QDialog from rejecting on Escape when neither button is shown.
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmStatusMsg::closeEvent(QCloseEvent* event)
{
    // Closing counts as a cancel only while Cancel is offered; closing a message leaves the flag
    // alone.
    if (!btnCancel->isHidden())
        m_cancelled = true;
    QDialog::closeEvent(event);
}
