#pragma once

#include "TWindowKit.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class TDatabase;

// The merchant's tools (programs or documents opened from the Utilities
// menu), kept in the common database: added, edited and removed here.
class TfrmTools : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTools(QWidget* parent = nullptr);

    // Reads the table again.
    void Reload();

    QTreeWidget* lvTools = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void FormResourceManagerResourceChange();
    void UpdateButtons();
    void btnAddClick();
    void btnEditClick();
    void btnRemoveClick();
    TDatabase& Common() const;

    TCaptionTable m_captions;
    bool m_writable = false;
};
