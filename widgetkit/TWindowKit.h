#pragma once

#include "TWindowLook.h"

#include <QLatin1StringView>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QAbstractItemModel;
class QObject;
class QTreeWidget;

// What building a window takes again and again.

// A child widget with its component name as object name, so that tests and
// the screenshots find it.
template <class W>
W* Named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}

// Captions in the window's caption table (TWindowLook.h): a label's, button's,
// action's or menu's text, a group box's title, or a window's title; a list's
// column heading; a tool tip.
void Caption(TCaptionTable& table, QObject* control, int number);
void CaptionColumn(TCaptionTable& table, QTreeWidget* list, int column, int number);
void CaptionToolTip(TCaptionTable& table, QWidget* control, int number);

// A window's captions as one table, widget name to language string, set
// again from the window's language-change handler: a label's or button's
// text, a group box's, menu's or action's title, a page's tab text, and the
// window's own title under its own name. A name the window lacks is reported
// as a warning, so that a renamed widget does not lose its caption unseen.
struct TNamedCaption
{
    const char* name;
    int string;
};
void ApplyCaptions(QWidget* window, std::initializer_list<TNamedCaption> captions);

// Gives the window a form resource manager that calls `change` whenever the
// language changes; the caller calls it once itself after building the window.
void WatchLanguage(QWidget* window, std::function<void()> change);

// A value of a model row by its column's header name (the collections show
// one column per field, headed by its name); a null value when there is none.
QVariant ModelValue(const QAbstractItemModel* model, int row, const QString& column);

// A question with Yes, No and Cancel, in front of the window.
enum class TAnswer { Yes, No, Cancel };
TAnswer AskYesNoCancel(QWidget* parent, const QString& text);
