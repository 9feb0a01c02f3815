#pragma once

#include "TWindowKit.h"

#include <QDialog>

class QPushButton;
class TGroupTree;

// Lets the merchant pick one customer group from the whole tree.
class TfrmGroupSelect : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGroupSelect(QWidget* parent = nullptr);

    // The chosen group's ID, or 0 for none (Cancel, or no group chosen).
    static quint32 Execute(QWidget* parent);
    quint32 SelectedGroupID() const;

    TGroupTree* tvwGroups = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TCaptionTable m_captions;
};
