#pragma once

#include "TCustomField.h"
#include "TRef.h"
#include "TWindowLook.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TFormResourceManager;

// A custom field: its name, how the shop shows it (the display type, with
// that type's settings), its default value, its values to choose from and
// whether the shopper must fill it in. OK writes and saves the field; Cancel
// throws its changes away. Preview shows the control as the shop will.
class TfrmCustomField : public QDialog
{
    Q_OBJECT

public:
    // The display types, stored as these exact texts in CustomFieldType.
    static const QStringList& DisplayTypes();

    TfrmCustomField(QWidget* parent, TRef<TCustomField> field);
    ~TfrmCustomField() override;

    QLabel* lblName = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblType = nullptr;
    QComboBox* cboType = nullptr;
    QStackedWidget* pgcTypes = nullptr;
    QLabel* lblWidth = nullptr;
    QSpinBox* edtWidth = nullptr;
    QLabel* lblMultiWidth = nullptr;
    QSpinBox* edtMultiWidth = nullptr;
    QLabel* lblHeight = nullptr;
    QSpinBox* edtHeight = nullptr;
    QLabel* lblValueList = nullptr;
    QPlainTextEdit* txtValueList = nullptr;
    QLabel* lblDescription = nullptr;
    QLineEdit* edtDescription = nullptr;
    QLabel* lblDefaultValue = nullptr;
    QLineEdit* edtDefaultValue = nullptr;
    QCheckBox* chkRequired = nullptr;
    QPushButton* btnPreview = nullptr;
    QFrame* pnlPreview = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void accept() override;
    void reject() override;

private:
    void FormResourceManagerResourceChange();
    void cboTypeChange();
    void btnPreviewClick();

    TRef<TCustomField> m_field;
    bool m_done = false;
    TCaptionTable m_captions;
    TFormResourceManager* FormResourceManager = nullptr;
};
