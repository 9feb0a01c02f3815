#pragma once

#include "TWindowKit.h"

#include <QFrame>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TWorkFlow;

// The order completion actions as a list with Add, Edit and Delete; the
// checkout window embeds it. Every change is saved as it is made.
class TfrmWorkFlow : public QFrame
{
    Q_OBJECT

public:
    // The item data of a row: the action's ID (0 for none), and the image
    // shown, 0 to 3.
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;

    explicit TfrmWorkFlow(QWidget* parent = nullptr);
    ~TfrmWorkFlow() override;

    // Lists every action of the store in table order, selects the top row
    // and updates the buttons.
    void Load();

    QTreeWidget* lstWorkFlow = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;

private:
    void FormResourceManagerResourceChange();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void UpdateButtons();
    void FillRow(QTreeWidgetItem* row, const TWorkFlow& workflow);
    void SelectRow(QTreeWidgetItem* row);

    TCaptionTable m_captions;
};
