/*
 * Draws the icons of the customer windows in code, and gives two helpers: cutting a body out of an
 * HTML document and finding the mail service's settings file. Each icon is painted by one routine
 * at a base size and at twice that size. The drawing code works on a 16-unit grid scaled to the
 * pixmap. Shared person and folder shapes are combined into the pictures. Each call builds a new
 * QIcon; nothing is cached.
 */
#include "TCustomerLook.h"

#include "TApp.h"
#include "TMailSettings.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>

#include <functional>

namespace {

const QColor Ink(0x17, 0x32, 0x4d);
const QColor Blue(0x1f, 0x6f, 0xb2);
const QColor Sky(0xa9, 0xcb, 0xea);
const QColor Amber(0xf5, 0xa5, 0x24);
const QColor Paper(0xf4, 0xf7, 0xfa);

// Adds two pixmaps, 16 and 32 pixels for size 16, so QIcon can pick the closer one on high-density
// screens.
QIcon Drawn(int size, const std::function<void(QPainter&, qreal)>& draw)
{
    QIcon icon;
    for (const int s : {size, size * 2}) {
        QPixmap pixmap(s, s);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The lambdas draw in grid units times u, so one drawing fills either size. For size 40, u
        // is 2.5 and then 5.
        draw(p, s / 16.0);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A head and shoulders on a 16-unit grid.
void Person(QPainter& p, qreal u, qreal x, qreal y, qreal scale, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // x and y move the figure in grid units, and scale shrinks it. At scale 1, the head is a
    // 5-unit circle whose box starts at (4.5, 1.5), and the body is a 10 by 7 rounded box starting
    // at (2, 7.5).
    p.drawEllipse(QRectF((x + 4.5 * scale) * u, (y + 1.5 * scale) * u, 5 * scale * u, 5 * scale * u));
    QPainterPath body;
    body.addRoundedRect(QRectF((x + 2 * scale) * u, (y + 7.5 * scale) * u, 10 * scale * u, 7 * scale * u), 3.5 * scale * u,
                        3.5 * scale * u);
    p.drawPath(body);
}

void Folder(QPainter& p, qreal u, bool open)
{
    p.setPen(QPen(Ink, 0.8 * u));
    // lighter(120) brightens the fill by a fifth, so the open folder differs from the closed one.
    p.setBrush(open ? Amber.lighter(120) : Amber);
    QPainterPath path;
    path.moveTo(1 * u, 3 * u);
    path.lineTo(6 * u, 3 * u);
    path.lineTo(7.5 * u, 4.5 * u);
    path.lineTo(15 * u, 4.5 * u);
    path.lineTo(15 * u, 14 * u);
    path.lineTo(1 * u, 14 * u);
    path.closeSubpath();
    p.drawPath(path);
}

} // namespace

QIcon TCustomerIcons::Customer()
{
    // One full-height figure, moved one unit right and shrunk slightly, so it sits in the middle
    // of the grid.
    return Drawn(16, [](QPainter& p, qreal u) { Person(p, u, 1, 0, 0.95, Blue); });
}

QIcon TCustomerIcons::Group()
{
    return Drawn(16, [](QPainter& p, qreal u) {
        Folder(p, u, false);
        Person(p, u, 4.5, 5.5, 0.55, Ink);
    });
}

QIcon TCustomerIcons::GroupOpen()
{
    return Drawn(16, [](QPainter& p, qreal u) {
        Folder(p, u, true);
        Person(p, u, 4.5, 5.5, 0.55, Blue);
    });
}

QIcon TCustomerIcons::AllCustomers()
{
    return Drawn(16, [](QPainter& p, qreal u) {
        Person(p, u, 4, 1, 0.75, Sky.darker(130));
        // The back figure is drawn first, so the front one covers its lower part.
        Person(p, u, -0.5, 3.5, 0.8, Blue);
    });
}

QIcon TCustomerIcons::AddRow()
{
    return Drawn(16, [](QPainter& p, qreal u) {
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawEllipse(QRectF(1 * u, 1 * u, 14 * u, 14 * u));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7 * u, 4 * u, 2 * u, 8 * u));
        p.drawRect(QRectF(4 * u, 7 * u, 8 * u, 2 * u));
    });
}

QIcon TCustomerIcons::CustomersPage()
{
    // The page buttons are drawn at 40 and 80 pixels, so u is 2.5 or 5.
    return Drawn(40, [](QPainter& p, qreal u) {
        p.setPen(Qt::NoPen);
        p.setBrush(Paper);
        p.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 15 * u, 15 * u), 3 * u, 3 * u);
        Person(p, u, 5, 1.5, 0.7, Sky.darker(120));
        Person(p, u, 1, 3.5, 0.8, Blue);
    });
}

QIcon TCustomerIcons::TemplatesPage()
{
    return Drawn(40, [](QPainter& p, qreal u) {
        p.setPen(Qt::NoPen);
        p.setBrush(Paper);
        p.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 15 * u, 15 * u), 3 * u, 3 * u);
        p.setPen(QPen(Ink, 0.8 * u));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2 * u, 4 * u, 12 * u, 8.5 * u));
        p.setPen(QPen(Blue, 0.9 * u));
        p.drawLine(QPointF(2 * u, 4 * u), QPointF(8 * u, 9 * u));
        p.drawLine(QPointF(14 * u, 4 * u), QPointF(8 * u, 9 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawEllipse(QRectF(10.5 * u, 9.5 * u, 5 * u, 5 * u));
    });
}

QIcon TCustomerIcons::LogPage()
{
    return Drawn(40, [](QPainter& p, qreal u) {
        p.setPen(Qt::NoPen);
        p.setBrush(Paper);
        p.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 15 * u, 15 * u), 3 * u, 3 * u);
        p.setPen(QPen(Ink, 0.8 * u));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5 * u, 2 * u, 11 * u, 12 * u));
        p.setPen(QPen(Blue, 1.0 * u, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(4.5 * u, (4.5 + 2.5 * i) * u), QPointF(11.5 * u, (4.5 + 2.5 * i) * u));
        p.setPen(QPen(Amber, 1.4 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5 * u, 12 * u), QPointF(11 * u, 13.5 * u));
        p.drawLine(QPointF(11 * u, 13.5 * u), QPointF(14.5 * u, 9.5 * u));
    });
}

QString BodyOf(const QString& html)
{
    static const QRegularExpression open(QStringLiteral("<body[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch start = open.match(html);
    if (!start.hasMatch())
        return html;
    const qsizetype from = start.capturedEnd();
    // Takes the last closing tag, so text inside the body that contains "</body>" is kept whole.
    // When no closing tag follows the opening one, the rest of the text is taken: "<body>x" gives
    // "x".
    const qsizetype end = html.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
    return html.mid(from, (end >= from ? end : html.size()) - from);
}

QString MailSettingsFile()
{
    // Uses the running app's settings path, so TApp must exist when this is called.
    return TMailSettings::FileBeside(TApp::Instance().Settings().FileName());
}
