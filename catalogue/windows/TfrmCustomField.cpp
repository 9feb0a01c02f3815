/*
 * Edits one custom field record in a modal dialog: its name, its display type with that type's
 * settings, a default value, a list of values and whether it is required. The type combo drives a
 * stacked page of settings, and each type's index is also its index in DisplayTypes and its page
 * in pgcTypes. The fields are loaded from the record and written back to it inside
 * TMessenger::Run. OK saves, while Cancel or destruction without either cancels the record's
 * changes. The Preview button rebuilds a sample control from the current entries.
 */
#include "TfrmCustomField.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"
#include "TWindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The order matches both DisplayTypes and the pages added to pgcTypes, so one index selects the
// text, the page and the preview case.
enum TypePage { SingleLine, MultiLine, CheckBox, ListSelection, DropDown };

// Width and height boxes accept 1 to 200; a stored value outside that range is clamped when
// loaded, so a stored 0 shows as 1 and is saved back as 1.
QSpinBox* Size(QWidget* parent, const char* name)
{
    auto* box = Named<QSpinBox>(parent, name);
    box->setRange(1, 200);
    return box;
}

} // namespace

// The texts are saved as the field type, so changing or reordering them breaks matching against
// records already stored.
const QStringList& TfrmCustomField::DisplayTypes()
{
    static const QStringList types{QStringLiteral("Single Line Edit box"), QStringLiteral("Multiple Line Edit box"),
                                   QStringLiteral("Check box"), QStringLiteral("A Selection from a list"),
                                   QStringLiteral("A drop down list")};
    return types;
}

TfrmCustomField::TfrmCustomField(QWidget* parent, TRef<TCustomField> field)
    : QDialog(parent), m_field(std::move(field))
{
    setObjectName(QStringLiteral("TfrmCustomField"));
    setModal(true);

    lblName = Named<QLabel>(this, "lblName");
    edtName = Named<QLineEdit>(this, "edtName");
    edtName->setMaxLength(30);
    lblName->setBuddy(edtName);
    lblType = Named<QLabel>(this, "lblType");
    cboType = Named<QComboBox>(this, "cboType");
    cboType->addItems(DisplayTypes());
    lblType->setBuddy(cboType);

    pgcTypes = Named<QStackedWidget>(this, "pgcTypes");
    const char* const pages[] = {"tabSingleLine", "tabMultiLine", "tabCheckBox", "tabListSelection", "tabDropDown"};
    for (const char* page : pages)
        pgcTypes->addWidget(Named<QWidget>(pgcTypes, page));
    {
        QWidget* page = pgcTypes->widget(SingleLine);
        lblWidth = Named<QLabel>(page, "lblWidth");
        edtWidth = Size(page, "edtWidth");
        auto* form = new QFormLayout(page);
        form->addRow(lblWidth, edtWidth);
    }
    {
        QWidget* page = pgcTypes->widget(MultiLine);
        lblMultiWidth = Named<QLabel>(page, "lblMultiWidth");
        edtMultiWidth = Size(page, "edtMultiWidth");
        lblHeight = Named<QLabel>(page, "lblHeight");
        edtHeight = Size(page, "edtHeight");
        auto* form = new QFormLayout(page);
        form->addRow(lblMultiWidth, edtMultiWidth);
        form->addRow(lblHeight, edtHeight);
    }
    {
        QWidget* page = pgcTypes->widget(CheckBox);
        lblDescription = Named<QLabel>(page, "lblDescription");
        edtDescription = Named<QLineEdit>(page, "edtDescription");
        edtDescription->setMaxLength(100);
        auto* form = new QFormLayout(page);
        form->addRow(lblDescription, edtDescription);
    }
    // The two list pages start with empty layouts; cboTypeChange moves the shared value list label
    // and editor into whichever of them is shown.
    for (int page : {ListSelection, DropDown})
        new QVBoxLayout(pgcTypes->widget(page));
    lblValueList = Named<QLabel>(this, "lblValueList");
    txtValueList = Named<QPlainTextEdit>(this, "txtValueList");
    txtValueList->setTabChangesFocus(true);
    connect(cboType, &QComboBox::currentIndexChanged, this, &TfrmCustomField::cboTypeChange);

    lblDefaultValue = Named<QLabel>(this, "lblDefaultValue");
    edtDefaultValue = Named<QLineEdit>(this, "edtDefaultValue");
    edtDefaultValue->setMaxLength(100);
    lblDefaultValue->setBuddy(edtDefaultValue);
    chkRequired = Named<QCheckBox>(this, "chkRequired");
    btnPreview = Named<QPushButton>(this, "btnPreview");
    connect(btnPreview, &QPushButton::clicked, this, &TfrmCustomField::btnPreviewClick);
    pnlPreview = Named<QFrame>(this, "pnlPreview");
    pnlPreview->setFrameShape(QFrame::StyledPanel);
    pnlPreview->setMinimumHeight(90);
    new QVBoxLayout(pnlPreview);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    okCancel->Accepting(this);

    auto* top = new QFormLayout;
    top->addRow(lblName, edtName);
    top->addRow(lblType, cboType);
    auto* bottom = new QFormLayout;
    bottom->addRow(lblDefaultValue, edtDefaultValue);
    bottom->addRow(chkRequired);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPreview);
    buttons->addWidget(okCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pgcTypes);
    layout->addLayout(bottom);
    layout->addWidget(pnlPreview);
    layout->addLayout(buttons);
    resize(480, 460);

    m_captions.Add(lblName, 5631);
    m_captions.Add(lblType, 5665);
    m_captions.Add(lblWidth, 5666);
    m_captions.Add(lblMultiWidth, 5666);
    m_captions.Add(lblHeight, 5667);
    m_captions.Add(lblDescription, 5632, QStringLiteral(":"));
    m_captions.Add(lblValueList, 5669);
    m_captions.Add(lblDefaultValue, 5668);
    m_captions.Add(chkRequired, 5670);
    m_captions.Add(btnPreview, 5671);
    m_captions.AddTitle(this, 5664);

    TMessenger::Run([this] {
        edtName->setText(m_field->Name());
        // A stored type that matches no display text, even after trimming, falls back to the
        // single line type.
        const int type = DisplayTypes().indexOf(m_field->FieldType().trimmed(), 0);
        // Resetting to -1 first makes the change signal fire even when the type is 0, which the
        // combo already shows after addItems, so cboTypeChange always sets up the page.
        cboType->setCurrentIndex(-1);
        cboType->setCurrentIndex(type < 0 ? 0 : type);
        // Both width boxes hold MinValue; the multi-line height holds MaxValue.
        edtWidth->setValue(m_field->MinValue());
        edtMultiWidth->setValue(m_field->MinValue());
        edtHeight->setValue(m_field->MaxValue());
        edtDescription->setText(m_field->Description());
        edtDefaultValue->setText(m_field->DefaultValue());
        txtValueList->setPlainText(m_field->ValueList());
        chkRequired->setChecked(m_field->Required());
    });
    // The two width boxes mirror each other. setValue only signals when the value actually
    // changes, so the pair does not loop. They are linked after loading, and both already hold the
    // same value by then.
    connect(edtWidth, &QSpinBox::valueChanged, edtMultiWidth, &QSpinBox::setValue);
    connect(edtMultiWidth, &QSpinBox::valueChanged, edtWidth, &QSpinBox::setValue);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmCustomField::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

TfrmCustomField::~TfrmCustomField()
{
    // Closed without OK or Cancel (for example by its owner): the record's changes are dropped.
    if (!m_done)
        TMessenger::Run([this] { m_field->Cancel(); });
}

void TfrmCustomField::FormResourceManagerResourceChange()
{
    m_captions.Apply();
}

void TfrmCustomField::cboTypeChange()
{
    // During the reset to -1 the index is negative, which is treated as the single line type.
    const int type = std::max(0, cboType->currentIndex());
    pgcTypes->setCurrentIndex(type);
    // The values to choose from belong to the two list types.
    const bool list = type == ListSelection || type == DropDown;
    if (list) {
        // addWidget reparents, so the one label and editor move between the two list pages rather
        // than being duplicated; for other types they stay where they were, hidden.
        auto* layout = static_cast<QVBoxLayout*>(pgcTypes->widget(type)->layout());
        layout->addWidget(lblValueList);
        layout->addWidget(txtValueList, 1);
    }
    lblValueList->setVisible(list);
    txtValueList->setVisible(list);
    // The description is the check box's caption, so it is editable only for that type.
    edtDescription->setEnabled(type == CheckBox);
}

void TfrmCustomField::btnPreviewClick()
{
    QLayout* layout = pnlPreview->layout();
    // Removes and deletes the previous preview controls, so repeated clicks do not pile up
    // samples.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* label = new QLabel(edtName->text(), pnlPreview);
    label->setObjectName(QStringLiteral("lblPreviewName"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    const QFontMetrics metrics(font());
    // Width is characters times the advance of 'A' plus 8 for the frame: 10 characters at 7 pixels
    // gives 78 pixels. The single line width box is used for every type, which works because the
    // two width boxes are kept equal.
    const int width = edtWidth->value() * metrics.horizontalAdvance(u'A') + 8;
    const int height = edtHeight->value() * metrics.boundingRect(QStringLiteral("Aq")).height() + 8;
    // One value per line; blank lines are skipped.
    const QStringList values = txtValueList->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    QWidget* sample = nullptr;
    switch (cboType->currentIndex()) {
    case MultiLine: {
        auto* edit = new QPlainTextEdit(edtDefaultValue->text(), pnlPreview);
        edit->setFixedSize(width, height);
        sample = edit;
        break;
    }
    case CheckBox: {
        auto* box = new QCheckBox(edtDescription->text(), pnlPreview);
        // The check box is shown ticked when the default value has any non-blank text.
        box->setChecked(!edtDefaultValue->text().trimmed().isEmpty());
        sample = box;
        break;
    }
    case ListSelection: {
        auto* list = new QListWidget(pnlPreview);
        list->addItems(values);
        // Shows between 1 and 5 rows: 8 values give 5 rows, and no values still give 1.
        list->setFixedHeight(std::max<qsizetype>(1, std::min<qsizetype>(values.size(), 5)) * metrics.height() + 8);
        sample = list;
        break;
    }
    case DropDown: {
        auto* combo = new QComboBox(pnlPreview);
        combo->addItems(values);
        sample = combo;
        break;
    }
    // Also covers the single line type and an index of -1.
    default: {
        auto* edit = new QLineEdit(edtDefaultValue->text(), pnlPreview);
        edit->setFixedWidth(width);
        sample = edit;
        break;
    }
    }
    sample->setObjectName(QStringLiteral("ctlPreview"));
    layout->addWidget(sample);
}

void TfrmCustomField::accept()
{
    const bool saved = TMessenger::Run([this] {
        const int type = std::max(0, cboType->currentIndex());
        m_field->SetName(edtName->text());
        m_field->SetFieldType(DisplayTypes().at(type));
        // MaxValue is written from the height box for every type, and the value list and
        // description are written whatever the type.
        m_field->SetMinValue(type == MultiLine ? edtMultiWidth->value() : edtWidth->value());
        m_field->SetMaxValue(edtHeight->value());
        m_field->SetDescription(edtDescription->text());
        m_field->SetDefaultValue(edtDefaultValue->text());
        m_field->SetValueList(txtValueList->toPlainText());
        m_field->SetRequired(chkRequired->isChecked());
        m_field->Save();
    });
    // When Run reports failure the dialog stays open with m_done still false, so a later close
    // without OK cancels the record.
    if (!saved)
        return;
    m_done = true;
    QDialog::accept();
}

void TfrmCustomField::reject()
{
    TMessenger::Run([this] { m_field->Cancel(); });
    m_done = true;
    QDialog::reject();
}
