/*
 * Helpers that window code repeats: recording captions in a caption table by control type, setting
 * captions by widget name, hooking a window to language changes, reading a model cell by its
 * column heading and asking a three-way question. Caption() and the two narrower helpers only
 * record setters in a TCaptionTable, which sets the texts when its Apply() runs; ApplyCaptions()
 * sets texts at once and is to be called again from the handler WatchLanguage() installs.
 */
#include "TWindowKit.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>

void Caption(TCaptionTable& table, QObject* control, int number)
{
    // The casts go from the narrowest type out; the QWidget test comes last because labels,
    // buttons, group boxes and menus are widgets too and would otherwise get a window title. A
    // QObject that matches none of them is not added.
    if (auto* label = qobject_cast<QLabel*>(control))
        return table.Add(label, number);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return table.Add(button, number);
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return table.Add(box, number);
    if (auto* menu = qobject_cast<QMenu*>(control)) {
        // The QPointer makes the stored setter do nothing once the menu is deleted, since the
        // table may outlive it.
        QPointer<QMenu> target(menu);
        return table.Add([target](const QString& text) {
            if (target)
                target->setTitle(text);
        }, number);
    }
    if (auto* action = qobject_cast<QAction*>(control)) {
        QPointer<QAction> target(action);
        return table.Add([target](const QString& text) {
            if (target)
                target->setText(text);
        }, number);
    }
    if (auto* window = qobject_cast<QWidget*>(control))
        table.AddTitle(window, number);
}

void CaptionColumn(TCaptionTable& table, QTreeWidget* list, int column, int number)
{
    QPointer<QTreeWidget> target(list);
    table.Add([target, column](const QString& text) {
        if (target)
            target->headerItem()->setText(column, text);
    }, number);
}

void CaptionToolTip(TCaptionTable& table, QWidget* control, int number)
{
    QPointer<QWidget> target(control);
    table.Add([target](const QString& text) {
        if (target)
            target->setToolTip(text);
    }, number);
}

void ApplyCaptions(QWidget* window, std::initializer_list<TNamedCaption> captions)
{
    for (const TNamedCaption& caption : captions) {
        const QString name = QLatin1StringView(caption.name);
        const QString text = LangStr(caption.string);
        // A caption under the window's own object name sets its title; the window is not looked
        // for among its own children.
        if (name == window->objectName()) {
            window->setWindowTitle(text);
            continue;
        }
        // findChild searches all descendants, so with two objects of that name anywhere below the
        // window, one of them gets the caption.
        QObject* control = window->findChild<QObject*>(name);
        if (!control) {
            qWarning("ApplyCaptions: %s has no %s", qPrintable(window->objectName()), caption.name);
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(text);
        else if (auto* box = qobject_cast<QGroupBox*>(control))
            box->setTitle(text);
        else if (auto* menu = qobject_cast<QMenu*>(control))
            menu->setTitle(text);
        else if (auto* action = qobject_cast<QAction*>(control))
            action->setText(text);
        else if (auto* page = qobject_cast<QWidget*>(control)) {
            // A page of a tab widget: the tab shows the caption.
            QTabWidget* tabs = nullptr;
            // A tab widget keeps its pages inside a stack of its own, so the page's direct parent
            // is not the tab widget; the loop walks up to the nearest one, and indexOf then checks
            // the widget really is one of its pages.
            for (QWidget* up = page->parentWidget(); up && !tabs; up = up->parentWidget())
                tabs = qobject_cast<QTabWidget*>(up);
            if (tabs && tabs->indexOf(page) >= 0)
                tabs->setTabText(tabs->indexOf(page), text);
            else
                page->setWindowTitle(text);
        }
    }
}

void WatchLanguage(QWidget* window, std::function<void()> change)
{
    auto* manager = new TFormResourceManager(window);
    manager->setObjectName(QStringLiteral("FormResourceManager"));
    // The manager is a child of the window and goes with it; the lambda drops the manager argument
    // and keeps its own copy of change.
    QObject::connect(manager, &TFormResourceManager::OnResourceChange, window, [change](TFormResourceManager*) { change(); });
}

QVariant ModelValue(const QAbstractItemModel* model, int row, const QString& column)
{
    // A null model or a row out of range gives a null QVariant, as does a heading no column has.
    if (!model || row < 0 || row >= model->rowCount())
        return QVariant();
    // The heading is matched without regard to case and the leftmost match wins: with headings Id
    // and Name, the column "name" reads column 1.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(column, Qt::CaseInsensitive) == 0)
            return model->data(model->index(row, c), Qt::EditRole);
    return QVariant();
}

TAnswer AskYesNoCancel(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, LangStr(754), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Enter answers Yes here; any result of exec() other than Yes or No gives Cancel.
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::No:
        return TAnswer::No;
    default:
        return TAnswer::Cancel;
    }
}
