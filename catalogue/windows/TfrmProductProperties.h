#pragma once

#include "TdmCategories.h"
#include "TWindowLook.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

// The properties several selected products share: whether they are enabled,
// whether they have a page of their own, and their tax. Only the groups whose
// box is ticked are applied.
class TfrmProductProperties : public QDialog
{
    Q_OBJECT

public:
    TfrmProductProperties(QWidget* parent, const QList<QPair<qint64, QString>>& taxes);

    TdmCategories::TCommonProperties Properties() const;

    QGroupBox* grpEnabled = nullptr;
    QCheckBox* chkEnabled = nullptr;
    QGroupBox* grpDetPage = nullptr;
    QCheckBox* chkDetPage = nullptr;
    QGroupBox* grpTax = nullptr;
    QComboBox* cboTax = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TCaptionTable m_captions;
};
