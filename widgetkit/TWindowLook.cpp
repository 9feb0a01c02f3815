/*
 * Gives widgets the program's look (field colours, star masks, link labels, headings) and keeps a
 * window's captions as a list of setters that Apply() runs against the current language. Each
 * TCaptionTable::Add overload wraps its widget in a QPointer inside the setter, so Apply() may run
 * after a widget is gone and just skips it; entries run in the order they were added.
 */
#include "TWindowLook.h"

#include "TGlobalResourceManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QTabWidget>

namespace {

// Runs the action when the label is clicked with the left button.
class TClickFilter : public QObject
{
public:
    // The filter is a child of the label, so it is deleted with it.
    TClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts on release, not on press, and only when the release falls inside the label, so
        // pressing and dragging off does nothing, as with a button; a disabled label lets the
        // event through.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isEnabled() && widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                m_action();
                // Returning true consumes the release, so the label handles it no further.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

namespace TWindowLook {

void SetFieldEnabled(QWidget* field, bool enabled)
{
    if (!field)
        return;
    field->setEnabled(enabled);
    QPalette palette = field->palette();
    // The colour comes from the application's palette for this kind of widget, not from the
    // field's own palette, and goes into all three colour groups, so that a disabled field shows
    // the button colour rather than the style's own disabled base.
    const QPalette standard = QApplication::palette(field);
    const QColor base = enabled ? standard.color(QPalette::Active, QPalette::Base) : standard.color(QPalette::Active, QPalette::Button);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, base);
    field->setPalette(palette);
}

void MaskWithStars(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void MakeLink(QLabel* label, std::function<void()> onClick)
{
    // Plain text shows a caption as typed, markup characters included; NoFocus keeps the link from
    // taking keyboard focus.
    label->setTextFormat(Qt::PlainText);
    label->setCursor(Qt::PointingHandCursor);
    label->setFocusPolicy(Qt::NoFocus);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    // The palette's link colour becomes the label's text colour.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    label->setPalette(palette);
    label->installEventFilter(new TClickFilter(label, std::move(onClick)));
}

void MakeHeading(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    // Example: a 9-point font becomes 10.35 points.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
}

} // namespace TWindowLook

void TCaptionTable::Add(QLabel* label, int string, const QString& suffix)
{
    QPointer<QLabel> target(label);
    // The suffix is captured by value and goes after the language text on each Apply(): Name with
    // the suffix ":" gives Name:.
    Add([target, suffix](const QString& text) {
        if (target)
            target->setText(text + suffix);
    }, string);
}

void TCaptionTable::Add(QAbstractButton* button, int string)
{
    QPointer<QAbstractButton> target(button);
    Add([target](const QString& text) {
        if (target)
            target->setText(text);
    }, string);
}

void TCaptionTable::Add(QGroupBox* group, int string)
{
    QPointer<QGroupBox> target(group);
    Add([target](const QString& text) {
        if (target)
            target->setTitle(text);
    }, string);
}

void TCaptionTable::AddTitle(QWidget* window, int string)
{
    QPointer<QWidget> target(window);
    Add([target](const QString& text) {
        if (target)
            target->setWindowTitle(text);
    }, string);
}

void TCaptionTable::AddTab(QTabWidget* tabs, int index, int string)
{
    QPointer<QTabWidget> target(tabs);
    // The tab is addressed by the index given here, not by its page, so it must still sit at that
    // index when Apply() runs.
    Add([target, index](const QString& text) {
        if (target)
            target->setTabText(index, text);
    }, string);
}

void TCaptionTable::Add(std::function<void(const QString&)> setter, int string)
{
    m_entries.push_back({std::move(setter), string});
}

void TCaptionTable::Apply() const
{
    // Each string is looked up again on every Apply(), so the texts follow the language current at
    // that moment.
    for (const Entry& e : m_entries)
        e.setter(LangStr(e.string));
}
