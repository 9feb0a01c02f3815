/*
 * Shows every customer group in a read-only, fully expanded tree and returns the ID of the one
 * picked, by OK or by a double click. Items whose marker is above zero count as groups; any other
 * choice yields 0, as Cancel does.
 */
#include "TfrmGroupSelect.h"

#include "TApp.h"
#include "TCustomerGroups.h"
#include "TGroupTree.h"
#include "TOkCancelButtons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGroupSelect::TfrmGroupSelect(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmGroupSelect"));
    tvwGroups = new TGroupTree(this);
    tvwGroups->setObjectName(QStringLiteral("tvwGroups"));
    tvwGroups->setAcceptDrops(false);
    tvwGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TGroupTree::AddGroups(tvwGroups->invisibleRootItem(), TApp::Instance().CustomerGroups()->Tree());
    tvwGroups->expandAll();
    // A double click on an item whose marker is not above zero leaves the dialog open.
    connect(tvwGroups, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (TGroupTree::Marker(item) > 0)
            accept();
    });
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    okCancel->Accepting(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvwGroups, 1);
    layout->addWidget(okCancel);
    resize(320, 380);

    Caption(m_captions, this, 5753);
    WatchLanguage(this, [this] { m_captions.Apply(); });
    m_captions.Apply();
    // Starting on the first top-level item lets OK work without a click; with an empty tree
    // nothing is current and the result is 0.
    if (QTreeWidgetItem* first = tvwGroups->topLevelItem(0))
        tvwGroups->setCurrentItem(first);
}

quint32 TfrmGroupSelect::SelectedGroupID() const
{
    const qint64 marker = TGroupTree::Marker(tvwGroups->currentItem());
    return marker > 0 ? quint32(marker) : 0;
}

quint32 TfrmGroupSelect::Execute(QWidget* parent)
{
    TfrmGroupSelect dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedGroupID() : 0;
}
