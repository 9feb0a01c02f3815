/*
 * A picker dialog that returns one customer or one customer group. The constructor fills two
 * sortable lists, customers with their e-mail address and groups with a member count, and stores
 * each row's database ID on the row. Two radio buttons decide which list is in use. UpdateLists
 * shades the other list, and an event filter turns a press on that list into a switch to it.
 * Choice turns the current row of the list in use back into a model object by its ID, and Execute
 * runs the dialog modally and returns that choice, or an empty one on Cancel.
 */
#include "TfrmCustomerGroupSelect.h"

#include "TApp.h"
#include "TCustomerGroups.h"
#include "TCustomerLook.h"
#include "TCustomers.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data role on column 0 that holds each row's database ID; Choice reads it back.
constexpr int IdRole = Qt::UserRole;

// Builds a two-column list sorted ascending on column 0, so rows show by name and not in model
// order. Row positions therefore say nothing about records, which is why IDs travel under IdRole.
// Column 0 stretches and column 1 starts 180 pixels wide.
QTreeWidget* NewList(QWidget* parent, const char* name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1StringView(name));
    list->setColumnCount(2);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);
    list->header()->resizeSection(1, 180);
    return list;
}

} // namespace

TfrmCustomerGroupSelect::TfrmCustomerGroupSelect(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmCustomerGroupSelect"));
    rdoCustomer = new QRadioButton(this);
    rdoCustomer->setObjectName(QStringLiteral("rdoCustomer"));
    // Both radio buttons have this dialog as parent, so Qt keeps them mutually exclusive and
    // checking one unchecks the other.
    rdoCustomer->setChecked(true);
    lvwCustomers = NewList(this, "lvwCustomers");
    rdoGroup = new QRadioButton(this);
    rdoGroup->setObjectName(QStringLiteral("rdoGroup"));
    lvwGroups = NewList(this, "lvwGroups");
    // The group list's second column only holds a number, so it is narrowed to 90 pixels.
    lvwGroups->header()->resizeSection(1, 90);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    okCancel->Accepting(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rdoCustomer);
    // Stretch factors 3 and 2 share spare height between the customer and group lists in a 3:2
    // ratio.
    layout->addWidget(lvwCustomers, 3);
    layout->addWidget(rdoGroup);
    layout->addWidget(lvwGroups, 2);
    layout->addWidget(okCancel);
    resize(520, 520);

    // Texts are registered in m_captions, applied once below before the first show, and applied
    // again by the lambda handed to WatchLanguage.
    Caption(m_captions, this, 5754);
    Caption(m_captions, rdoCustomer, 5755);
    Caption(m_captions, rdoGroup, 5756);
    CaptionColumn(m_captions, lvwCustomers, 0, 5741);
    CaptionColumn(m_captions, lvwCustomers, 1, 5735);
    CaptionColumn(m_captions, lvwGroups, 0, 5741);
    CaptionColumn(m_captions, lvwGroups, 1, 5757);
    WatchLanguage(this, [this] { m_captions.Apply(); });
    m_captions.Apply();

    TApp& app = TApp::Instance();
    const QIcon person = TCustomerIcons::Customer();
    TRef<TCustomers> customers = app.Customers();
    for (int row = 0; row < customers->rowCount(); ++row) {
        auto* item = new QTreeWidgetItem(lvwCustomers, QStringList{ModelValue(customers.get(), row, QStringLiteral("CustomerName")).toString(),
                                                                   ModelValue(customers.get(), row, QStringLiteral("EmailAddress")).toString()});
        item->setIcon(0, person);
        item->setData(0, IdRole, ModelValue(customers.get(), row, QStringLiteral("CustomerID")));
    }
    // Maps group ID to its number of rows in CustomerGroupsMM. A group with no rows is absent, and
    // members.value(id) yields 0 for it.
    QHash<qint64, qint64> members;
    // If the query does not open, the map stays empty and every group shows 0 members.
    if (auto query = app.OpenQuery(QStringLiteral("SELECT EmailGroupID, COUNT(*) AS Members FROM CustomerGroupsMM GROUP BY EmailGroupID"))) {
        for (query->First(); !query->Eof(); query->Next())
            members.insert(query->Field(QStringLiteral("EmailGroupID")).AsLargeInt(), query->Field(QStringLiteral("Members")).AsLargeInt());
    }
    const QIcon folder = TCustomerIcons::Group();
    TRef<TCustomerGroups> groups = app.CustomerGroups();
    for (int row = 0; row < groups->rowCount(); ++row) {
        // The ID is read first because it serves both as the key into members and as the row's
        // IdRole data. For example, ID 7 with three link rows shows "3".
        const qint64 id = ModelValue(groups.get(), row, QStringLiteral("EmailGroupID")).toLongLong();
        auto* item = new QTreeWidgetItem(lvwGroups, QStringList{ModelValue(groups.get(), row, QStringLiteral("EmailGroupName")).toString(),
                                                                QString::number(members.value(id))});
        item->setIcon(0, folder);
        item->setData(0, IdRole, id);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }

    // Filters go on the viewports because mouse presses are delivered there, not to the tree
    // widgets; eventFilter compares against viewport() for the same reason.
    for (QTreeWidget* list : {lvwCustomers, lvwGroups}) {
        list->viewport()->installEventFilter(this);
        connect(list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    }
    // Only rdoCustomer's toggled is connected, which is enough because exclusivity makes it fire
    // on every switch in either direction.
    connect(rdoCustomer, &QRadioButton::toggled, this, &TfrmCustomerGroupSelect::UpdateLists);
    // Runs once so the group list starts shaded while the customer choice is checked.
    UpdateLists();
    // Selects the first sorted row in each list so that OK pressed at once still yields a choice.
    if (lvwCustomers->topLevelItemCount() > 0)
        lvwCustomers->setCurrentItem(lvwCustomers->topLevelItem(0));
    if (lvwGroups->topLevelItemCount() > 0)
        lvwGroups->setCurrentItem(lvwGroups->topLevelItem(0));
}

// Picks each list's state by comparing two booleans. With rdoCustomer checked, the customer list
// gives true == true (in use) and the group list gives false == true (not in use). The "inUse"
// property is what eventFilter reads.
void TfrmCustomerGroupSelect::UpdateLists()
{
    // The list not in use keeps its rows but takes the colour of a button face.
    for (QTreeWidget* list : {lvwCustomers, lvwGroups}) {
        const bool inUse = (list == lvwCustomers) == rdoCustomer->isChecked();
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, inUse ? QApplication::palette().color(QPalette::Base) : palette.color(QPalette::Button));
        list->setPalette(palette);
        list->setProperty("inUse", inUse);
    }
}

// A press on the list not in use checks that list's radio button, which through toggled runs
// UpdateLists. It then selects the row under the cursor, if there is one, and focuses the list.
// Returning true keeps the press from reaching the list. Presses on the list in use pass through
// unchanged.
bool TfrmCustomerGroupSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        QTreeWidget* list = watched == lvwCustomers->viewport() ? lvwCustomers : watched == lvwGroups->viewport() ? lvwGroups : nullptr;
        if (list && !list->property("inUse").toBool()) {
            (list == lvwCustomers ? rdoCustomer : rdoGroup)->setChecked(true);
            if (QTreeWidgetItem* item = list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
                list->setCurrentItem(item);
            list->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns an empty TChoice when the list in use has no current row. Otherwise exactly one of
// customer or group is set, looked up by the stored ID in the app's model.
TfrmCustomerGroupSelect::TChoice TfrmCustomerGroupSelect::Choice() const
{
    TChoice choice;
    const bool customer = rdoCustomer->isChecked();
    QTreeWidgetItem* item = (customer ? lvwCustomers : lvwGroups)->currentItem();
    if (!item)
        return choice;
    const qint64 id = item->data(0, IdRole).toLongLong();
    TMessenger::Run([&] {
        if (customer)
            choice.customer = TApp::Instance().Customers()->ItemByID(id);
        else
            choice.group = TApp::Instance().CustomerGroups()->ItemByID(id);
    });
    return choice;
}

// The dialog lives on the stack and is gone when this returns. Any result other than Accepted
// gives an empty TChoice, whose bool is false.
TfrmCustomerGroupSelect::TChoice TfrmCustomerGroupSelect::Execute(QWidget* parent)
{
    TfrmCustomerGroupSelect dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return TChoice();
    return dialog.Choice();
}
