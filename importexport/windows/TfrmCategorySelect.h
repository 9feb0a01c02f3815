#pragma once

#include "TWindowKit.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// Asks which category imported products go into when their file names none.
class TfrmCategorySelect : public QDialog
{
    Q_OBJECT

public:
    // Every category in table order; `current` (the category the merchant has
    // in view) chosen first when it is among them.
    explicit TfrmCategorySelect(QWidget* parent = nullptr, qint64 current = 0);

    // The chosen category's ID; 0 when cancelled or when the store has none.
    static qint64 Execute(QWidget* parent, qint64 current);
    qint64 SelectedCategoryID() const;

    QLabel* lblCategory = nullptr;
    QComboBox* cboCategory = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TCaptionTable m_captions;
};
