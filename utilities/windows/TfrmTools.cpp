/*
 * Lists the tools stored in the common database's InstalledTools table and lets the user add, edit
 * and remove them through TfrmEditTool. Each row keeps its tool's ToolID in Qt::UserRole of column
 * 0. Reload rebuilds the list from the table and selects again the row with the previously current
 * id, or the first row. Add, Edit and Remove are enabled only while the common database file is
 * writable, and they run inside TMessenger::Run. Each change goes through TToolNumbering and is
 * followed by Reload.
 */
#include "TfrmTools.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TPaths.h"
#include "TToolNumbering.h"
#include "TfrmEditTool.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmTools::TfrmTools(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmTools"));
    // Two columns, name and file. Column 0 starts at 200 pixels wide and the last column
    // stretches.
    lvTools = Named<QTreeWidget>(this, "lvTools");
    lvTools->setColumnCount(2);
    lvTools->setRootIsDecorated(false);
    lvTools->setUniformRowHeights(true);
    lvTools->header()->setStretchLastSection(true);
    lvTools->setColumnWidth(0, 200);
    btnAdd = Named<QPushButton>(this, "btnAdd");
    btnEdit = Named<QPushButton>(this, "btnEdit");
    btnRemove = Named<QPushButton>(this, "btnRemove");
    btnClose = Named<QPushButton>(this, "btnClose");

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnRemove);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lvTools, 1);
    layout->addLayout(buttons);
    resize(620, 320);

    Caption(m_captions, this, 453);
    CaptionColumn(m_captions, lvTools, 0, 5923);
    CaptionColumn(m_captions, lvTools, 1, 5924);
    Caption(m_captions, btnAdd, 5);
    Caption(m_captions, btnEdit, 6);
    Caption(m_captions, btnRemove, 7);
    Caption(m_captions, btnClose, 205);
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();

    // Each handler runs inside TMessenger::Run. A double-click acts as Edit only while Edit is
    // enabled, so a read-only list cannot be edited that way either.
    connect(btnAdd, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnAddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnEditClick(); }); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { TMessenger::Run([this] { btnRemoveClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lvTools, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnEdit->isEnabled())
            btnEdit->click();
    });
    connect(lvTools, &QTreeWidget::currentItemChanged, this, &TfrmTools::UpdateButtons);

    // Modifiable when the common database's file may be written.
    m_writable = QFileInfo(Common().FileName()).isWritable();
    // m_writable is set before Reload, since Reload ends with UpdateButtons, which reads it.
    Reload();
}

void TfrmTools::FormResourceManagerResourceChange()
{
    m_captions.Apply();
}

// Looked up on each call rather than stored. It throws when the application has no common
// database, so in that case the constructor throws too, through Reload.
TDatabase& TfrmTools::Common() const
{
    TDatabase* common = TApp::Instance().CommonDatabase();
    if (!common)
        throw EQuorvisError(LangStr(1338));
    return *common;
}

void TfrmTools::Reload()
{
    // The current id is read before clear deletes the items. It is -1 when nothing is selected, so
    // that no row matches it.
    const qint64 current = lvTools->currentItem() ? lvTools->currentItem()->data(0, Qt::UserRole).toLongLong() : -1;
    lvTools->clear();
    TDatabase& common = Common();
    // A missing table leaves the list empty rather than failing.
    if (common.TableExists(QStringLiteral("InstalledTools"))) {
        QFileIconProvider icons;
        // rowid breaks ties between equal ToolIDs, so the order stays the same from one reload to
        // the next.
        TStatement read(common, QStringLiteral("SELECT ToolID, ToolName, ToolFilename FROM InstalledTools ORDER BY ToolID, rowid"));
        while (read.Step()) {
            auto* item = new QTreeWidgetItem(lvTools);
            const qint64 id = read.Int64(0);
            const QString file = read.Value(2).toString();
            // The name as typed: "&" is no shortcut mark in a list.
            item->setText(0, read.Value(1).toString());
            item->setText(1, file);
            item->setData(0, Qt::UserRole, id);
            // The stored path goes through TPaths::FromWindows before the existence test. A tool
            // with no file, or with a missing one, gets no icon and a greyed file column.
            const QFileInfo info(TPaths::FromWindows(file));
            if (!file.isEmpty() && info.exists())
                item->setIcon(0, icons.icon(info));
            else
                item->setForeground(1, palette().brush(QPalette::Disabled, QPalette::Text));
            if (id == current)
                lvTools->setCurrentItem(item);
        }
    }
    // When the old current row is gone, the first row becomes current, so Edit and Remove stay
    // usable whenever the list has rows.
    if (!lvTools->currentItem() && lvTools->topLevelItemCount() > 0)
        lvTools->setCurrentItem(lvTools->topLevelItem(0));
    UpdateButtons();
}

void TfrmTools::UpdateButtons()
{
    // Add needs only a writable file; Edit and Remove also need a current row.
    btnAdd->setEnabled(m_writable);
    const bool any = lvTools->currentItem() != nullptr;
    btnEdit->setEnabled(m_writable && any);
    btnRemove->setEnabled(m_writable && any);
}

void TfrmTools::btnAddClick()
{
    TfrmEditTool dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The number is taken only once the tool is kept, so that a cancelled
    // dialog leaves no gap between the numbers.
    const qint64 id = TToolNumbering::Add(Common(), dialog.edtToolName->text().trimmed(),
                                          dialog.edtToolFilename->text().trimmed());
    Reload();
    // Reload may have selected the old row again, so the row carrying the new id is looked up and
    // made current.
    for (int i = 0; i < lvTools->topLevelItemCount(); ++i) {
        if (lvTools->topLevelItem(i)->data(0, Qt::UserRole).toLongLong() == id)
            lvTools->setCurrentItem(lvTools->topLevelItem(i));
    }
}

void TfrmTools::btnEditClick()
{
    QTreeWidgetItem* item = lvTools->currentItem();
    if (!item)
        return;
    TfrmEditTool dialog(this);
    dialog.edtToolName->setText(item->text(0));
    dialog.edtToolFilename->setText(item->text(1));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The id comes from the row, so a renamed tool keeps its number.
    TToolNumbering::Update(Common(), item->data(0, Qt::UserRole).toLongLong(), dialog.edtToolName->text().trimmed(),
                           dialog.edtToolFilename->text().trimmed());
    Reload();
}

void TfrmTools::btnRemoveClick()
{
    QTreeWidgetItem* item = lvTools->currentItem();
    // Nothing happens when there is no current row or when the user declines the confirmation.
    if (!item || !TMessenger::Current().Confirm(LangStr(751)))
        return;
    TToolNumbering::Remove(Common(), item->data(0, Qt::UserRole).toLongLong());
    Reload();
}
