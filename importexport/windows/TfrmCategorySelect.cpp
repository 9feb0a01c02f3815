/*
 * Lets the merchant pick one category from the store's list and returns its ID, or 0 when there is
 * nothing to pick or the dialog is cancelled.
 */
#include "TfrmCategorySelect.h"

#include "TApp.h"
#include "TCategories.h"
#include "TOkCancelButtons.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCategorySelect::TfrmCategorySelect(QWidget* parent, qint64 current)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmCategorySelect"));
    lblCategory = Named<QLabel>(this, "lblCategory");
    cboCategory = Named<QComboBox>(this, "cboCategory");
    lblCategory->setBuddy(cboCategory);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    okCancel->Accepting(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCategory);
    layout->addWidget(cboCategory);
    layout->addStretch();
    layout->addWidget(okCancel);
    resize(360, 140);

    TRef<TCategories> categories = TApp::Instance().Categories();
    for (int i = 0; i < categories->Count(); ++i) {
        TRef<TCategory> category = categories->Items(i);
        // Each item carries the category's ID as data, which findData and SelectedCategoryID read.
        cboCategory->addItem(category->Name(), category->ID());
    }
    const int preset = cboCategory->findData(current);
    // Without a match the first category is preset. With no categories the combo stays at index -1
    // and OK is disabled.
    cboCategory->setCurrentIndex(preset >= 0 ? preset : 0);
    btnOK->setEnabled(cboCategory->count() > 0);

    Caption(m_captions, this, 427);
    m_captions.Add(lblCategory, 98);
    WatchLanguage(this, [this] { m_captions.Apply(); });
    m_captions.Apply();
}

qint64 TfrmCategorySelect::SelectedCategoryID() const
{
    // Index -1, an empty combo, gives 0.
    return cboCategory->currentIndex() >= 0 ? cboCategory->currentData().toLongLong() : 0;
}

qint64 TfrmCategorySelect::Execute(QWidget* parent, qint64 current)
{
    TfrmCategorySelect dialog(parent, current);
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedCategoryID() : 0;
}
