#pragma once

#include "TWindowLook.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QObject;
class QTabWidget;
class QTreeWidget;
class QWidget;

// Captions of the customer windows in the program's caption table
// (TWindowLook.h): a label's, button's, action's or menu's text, a group
// box's title, or a window's title; a list's column heading; a tool tip.
void Caption(TCaptionTable& table, QObject* control, int number);
void CaptionColumn(TCaptionTable& table, QTreeWidget* list, int column, int number);
void CaptionToolTip(TCaptionTable& table, QWidget* control, int number);

// Gives the window a form resource manager that calls `change` whenever the
// language changes; the caller calls it once itself after building the window.
void WatchLanguage(QWidget* window, std::function<void()> change);

// The small pictures of the customer windows, drawn by the program.
namespace TCustomerIcons {
QIcon Customer();    // one person (customer rows, recipient rows)
QIcon Group();       // a closed folder of people (group nodes)
QIcon GroupOpen();   // the same, selected
QIcon AllCustomers();
QIcon AddRow();      // "add the customer to a group"
// The three picture buttons of the customer window.
QIcon CustomersPage();
QIcon TemplatesPage();
QIcon LogPage();
} // namespace TCustomerIcons

// A value of a model row by its column's header name (the collections show
// one column per field, headed by its name); a null value when there is none.
QVariant ModelValue(const QAbstractItemModel* model, int row, const QString& column);

// The inner HTML of a document's body ("<html><body>x</body></html>" gives
// "x"); a text without a body element is a body already.
QString BodyOf(const QString& html);

// The settings file of the mail service, beside the program's.
QString MailSettingsFile();

// A question with Yes, No and Cancel, in front of the window.
enum class TAnswer { Yes, No, Cancel };
TAnswer AskYesNoCancel(QWidget* parent, const QString& text);
