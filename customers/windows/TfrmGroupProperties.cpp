/*
 * A dialog that names a customer group and, for a new group, picks its parent from a tree of all
 * groups headed by a "no parent" item. When a group is given, its name can be changed unless it is
 * read-only, and its parent is only shown. When no group is given, OK creates a group under the
 * chosen parent. Execute runs the dialog and returns the saved group's ID, or 0 when it is
 * cancelled.
 */
#include "TfrmGroupProperties.h"

#include "TApp.h"
#include "TCustomerGroups.h"
#include "TGlobalResourceManager.h"
#include "TGroupTree.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGroupProperties::TfrmGroupProperties(QWidget* parent, TRef<TCustomerGroup> group, bool nameReadOnly)
    : QDialog(parent), m_group(std::move(group))
{
    setObjectName(QStringLiteral("TfrmGroupProperties"));
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setReadOnly(nameReadOnly);
    lblName->setBuddy(edtName);
    lblParent = new QLabel(this);
    lblParent->setObjectName(QStringLiteral("lblParent"));
    tvwParent = new TGroupTree(this);
    tvwParent->setObjectName(QStringLiteral("tvwParent"));
    tvwParent->setAcceptDrops(false);
    tvwParent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The parent tree stays open: every group can be seen as a parent.
    connect(tvwParent, &QTreeWidget::itemCollapsed, tvwParent, [](QTreeWidgetItem* item) { item->setExpanded(true); });
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmGroupProperties::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* name = new QHBoxLayout;
    name->addWidget(lblName);
    name->addWidget(edtName, 1);
    layout->addLayout(name);
    layout->addWidget(lblParent);
    layout->addWidget(tvwParent, 1);
    layout->addWidget(okCancel);
    resize(380, 420);

    Caption(m_captions, lblName, 5741);
    Caption(m_captions, lblParent, 5752);
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();

    // The "no parent" item carries NoParentMarker, so it can be found again on a language change
    // and told apart from groups when saving.
    auto* noParent = new QTreeWidgetItem(tvwParent, QStringList{LangStr(1300)});
    noParent->setData(0, TGroupTree::MarkerRole, TGroupTree::NoParentMarker);
    TGroupTree::AddGroups(noParent, TApp::Instance().CustomerGroups()->Tree());
    tvwParent->expandAll();
    QTreeWidgetItem* selected = noParent;
    if (m_group) {
        edtName->setText(m_group->Name());
        // A parent ID of 0, or one not found in the tree, leaves the "no parent" item selected.
        if (QTreeWidgetItem* parentNode = tvwParent->NodeOf(m_group->ParentGroupID()); parentNode && m_group->ParentGroupID() > 0)
            selected = parentNode;
        // The parent of an existing group is shown, never changed here.
        tvwParent->setEnabled(false);
    }
    tvwParent->setCurrentItem(selected);
    selected->setSelected(true);
    edtName->setFocus();
}

TfrmGroupProperties::~TfrmGroupProperties() = default;

void TfrmGroupProperties::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    // The title names the group being changed, or shows the caption for a new group.
    setWindowTitle(m_group ? LangStr(1298) + QStringLiteral(": ") + m_group->Name() : LangStr(1299));
    if (QTreeWidgetItem* noParent = tvwParent->NodeOf(TGroupTree::NoParentMarker))
        noParent->setText(0, LangStr(1300));
}

void TfrmGroupProperties::btnOKClick()
{
    const QString name = edtName->text();
    // A blank name, such as only spaces, is refused with a warning and focus returns to the field;
    // a name that passes is saved as typed, spaces included.
    if (name.trimmed().isEmpty()) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1301));
        edtName->setFocus();
        return;
    }
    const bool saved = TMessenger::Run([&] {
        // An existing group gets only its new name; its parent is not touched.
        if (m_group) {
            m_group->SetName(name);
            m_group->Save();
            m_savedId = m_group->ID();
            return;
        }
        TRef<TCustomerGroup> group = TApp::Instance().CustomerGroups()->NewGroup();
        group->SetName(name);
        const qint64 parent = TGroupTree::Marker(tvwParent->currentItem());
        // Any marker not above zero, the "no parent" item's included, is stored as parent 0.
        group->SetParentGroupID(parent > 0 ? parent : 0);
        group->Save();
        m_savedId = group->ID();
    });
    // The dialog closes only when the save reports success; otherwise it stays open with the name
    // as typed.
    if (saved)
        accept();
}

quint32 TfrmGroupProperties::Execute(QWidget* parent, TRef<TCustomerGroup> group, bool nameReadOnly)
{
    TfrmGroupProperties dialog(parent, std::move(group), nameReadOnly);
    // m_savedId, read through GroupID, is only meaningful after an accepted dialog, so a cancel
    // yields 0.
    return dialog.exec() == QDialog::Accepted ? dialog.GroupID() : 0;
}
