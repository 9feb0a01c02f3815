/*
 * Edits one category record in a modal dialog: its name, its description through a description
 * editor, its brief style and, when asked for, whether a new category goes at the top level or
 * under the selected one. The record is loaded and saved inside TMessenger::Run. OK needs a
 * non-blank name, writes the fields and saves; Cancel, or destruction before OK or Cancel, cancels
 * the record's changes.
 */
#include "TfrmEditCategory.h"

#include "TApp.h"
#include "TDescriptionEditor.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"
#include "TPaths.h"
#include "TProgramFolders.h"
#include "TWindowKit.h"
#include "TdmCategories.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmEditCategory::TfrmEditCategory(QWidget* parent, TRef<TCategory> category, bool placement, qint64 selectedId,
                                   const QString& selectedName)
    : QDialog(parent), m_category(std::move(category)), m_selectedId(selectedId), m_selectedName(selectedName), m_placement(placement)
{
    setObjectName(QStringLiteral("TfrmEditCategory"));
    setModal(true);

    lblCategoryID = Named<QLabel>(this, "lblCategoryID");
    lblName = Named<QLabel>(this, "lblName");
    edtCategoryName = Named<QLineEdit>(this, "edtCategoryName");
    edtCategoryName->setMaxLength(80);
    lblName->setBuddy(edtCategoryName);
    connect(edtCategoryName, &QLineEdit::textChanged, this, &TfrmEditCategory::edtCategoryNameChange);
    lblDescription = Named<QLabel>(this, "lblDescription");
    fraWebPageEdit = TDescriptionEditor::Create(this, 1);
    lblBriefStyle = Named<QLabel>(this, "lblBriefStyle");
    cboBriefStyle = Named<QComboBox>(this, "cboBriefStyle");
    lblBriefStyle->setBuddy(cboBriefStyle);
    pnlPlacement = Named<QGroupBox>(this, "pnlPlacement");
    rdoTopLevel = Named<QRadioButton>(pnlPlacement, "rdoTopLevel");
    rdoSubCategory = Named<QRadioButton>(pnlPlacement, "rdoSubCategory");
    auto* placementLayout = new QVBoxLayout(pnlPlacement);
    placementLayout->addWidget(rdoTopLevel);
    placementLayout->addWidget(rdoSubCategory);
    // The placement choice is shown only when the caller asks for it; top level is the default.
    pnlPlacement->setVisible(placement);
    rdoTopLevel->setChecked(true);
    // Without a selected category (id 0) there is nothing to place the category under.
    rdoSubCategory->setEnabled(selectedId != 0);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    okCancel->Accepting(this);

    auto* fields = new QFormLayout;
    fields->addRow(Named<QLabel>(this, "lblID"), lblCategoryID);
    fields->addRow(lblName, edtCategoryName);
    fields->addRow(lblBriefStyle, cboBriefStyle);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(pnlPlacement);
    layout->addWidget(lblDescription);
    layout->addWidget(fraWebPageEdit, 1);
    layout->addWidget(okCancel);
    resize(640, 520);

    m_captions.Add(findChild<QLabel*>(QStringLiteral("lblID")), 5630);
    m_captions.Add(lblName, 5631);
    m_captions.Add(lblDescription, 5632, QStringLiteral(":"));
    m_captions.Add(lblBriefStyle, 5633);
    m_captions.Add(pnlPlacement, 5634);
    m_captions.Add(rdoTopLevel, 5635);
    // That caption carries a placeholder that is filled with the selected category's name.
    m_captions.Add([this](const QString& text) { rdoSubCategory->setText(text.arg(m_selectedName)); }, 5636);

    // The descriptions' pictures live where the site build finds them.
    const QString store = TApp::Instance().StoreFolder();
    // The images folder is created ahead of time; the base folder ends in a slash so that relative
    // picture paths join onto it.
    QDir().mkpath(store + QStringLiteral("HTML/images"));
    fraWebPageEdit->SetBaseFolder(store + QStringLiteral("HTML/"));

    const QStringList styles = TdmCategories::BriefStyles(TProgramFolders::ProgramFolder());
    cboBriefStyle->addItems(styles);
    TMessenger::Run([this] {
        lblCategoryID->setText(QString::number(m_category->ID()));
        edtCategoryName->setText(m_category->Name());
        fraWebPageEdit->SetText(0, m_category->Description());
        // The match ignores case. An unknown style shows the first style in the list, or nothing
        // when there are no styles.
        const int style = cboBriefStyle->findText(m_category->BriefStyle(), Qt::MatchFixedString);
        cboBriefStyle->setCurrentIndex(style < 0 ? 0 : style);
    });

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmEditCategory::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
    edtCategoryNameChange();
}

TfrmEditCategory::~TfrmEditCategory()
{
    // Closed without OK or Cancel (by its owner): the changes go.
    if (!m_done)
        TMessenger::Run([this] { m_category->Cancel(); });
}

void TfrmEditCategory::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    // The title starts with a language text, so it is rebuilt whenever the captions change.
    edtCategoryNameChange();
}

void TfrmEditCategory::edtCategoryNameChange()
{
    setWindowTitle(LangStr(1064) + QStringLiteral(" : ") + edtCategoryName->text());
    // A name of only spaces counts as empty, and OK stays disabled until there is real text.
    btnOK->setEnabled(!edtCategoryName->text().trimmed().isEmpty());
}

void TfrmEditCategory::accept()
{
    // Checked again here, with a warning and focus on the name, for any path that reaches accept
    // with OK disabled.
    if (edtCategoryName->text().trimmed().isEmpty()) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(817));
        edtCategoryName->setFocus();
        return;
    }
    const bool saved = TMessenger::Run([this] {
        // The name is stored trimmed.
        m_category->SetName(edtCategoryName->text().trimmed());
        m_category->SetDescription(fraWebPageEdit->Text(0));
        m_category->SetBriefStyle(cboBriefStyle->currentText());
        // The parent is changed only when placement was offered, the subcategory option was chosen
        // and there is a selection; otherwise the record keeps its parent.
        if (m_placement && rdoSubCategory->isChecked() && m_selectedId != 0)
            m_category->SetParentID(m_selectedId);
        m_category->Save();
    });
    // When saving fails the dialog stays open and the changes stay pending.
    if (!saved)
        return;
    m_done = true;
    QDialog::accept();
}

void TfrmEditCategory::reject()
{
    TMessenger::Run([this] { m_category->Cancel(); });
    m_done = true;
    QDialog::reject();
}
