#pragma once

#include "TCategory.h"
#include "TRef.h"
#include "TWindowLook.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDescriptionEditor;
class TFormResourceManager;

// A category's name, description and brief style. The catalogue window hands
// it a category being inserted or edited; OK writes the fields into it and
// saves it, Cancel throws its changes away (a category being inserted
// disappears). With the placement panel a new category goes to the top level
// or under the category selected in the tree.
class TfrmEditCategory : public QDialog
{
    Q_OBJECT

public:
    // selectedId/selectedName: the category selected in the tree (0: none),
    // offered by the placement panel.
    TfrmEditCategory(QWidget* parent, TRef<TCategory> category, bool placement, qint64 selectedId = 0,
                     const QString& selectedName = QString());
    ~TfrmEditCategory() override;

    TCategory& Category() const { return *m_category; }

    QLabel* lblCategoryID = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* edtCategoryName = nullptr;
    QLabel* lblDescription = nullptr;
    TDescriptionEditor* fraWebPageEdit = nullptr;
    QLabel* lblBriefStyle = nullptr;
    QComboBox* cboBriefStyle = nullptr;
    QGroupBox* pnlPlacement = nullptr;
    QRadioButton* rdoTopLevel = nullptr;
    QRadioButton* rdoSubCategory = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void accept() override;
    void reject() override;

private:
    void FormResourceManagerResourceChange();
    void edtCategoryNameChange();

    TRef<TCategory> m_category;
    qint64 m_selectedId = 0;
    QString m_selectedName;
    bool m_placement = false;
    bool m_done = false;
    TCaptionTable m_captions;
    TFormResourceManager* FormResourceManager = nullptr;
};
