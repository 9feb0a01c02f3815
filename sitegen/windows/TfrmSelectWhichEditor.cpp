/*
 * Lets the merchant pick which HTML editor to use from the list a TSelectHTMLEditor supplies, add
 * an editor of their own, or remove one of theirs. Each list item stores its program path and
 * whether it is the merchant's own in two item data roles, and Entry rebuilds an entry from them.
 * Selecting a row fills in the details, records m_chosenProgram and sets which buttons work. OK
 * writes the choice and the AlwaysUse flag to the settings and also back into the editor object
 * passed by reference. Adding and deleting write to the editors subkey straight away, whether the
 * dialog later ends with OK or Cancel.
 */
#include "TfrmSelectWhichEditor.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TUserSettings.h"
#include "TfrmSelectFilenameEditor.h"

#include <QCheckBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data roles: the program path, and whether the entry is one the merchant added (only those
// can be deleted).
constexpr int ProgramRole = Qt::UserRole;
constexpr int MerchantsRole = Qt::UserRole + 1;

} // namespace

TfrmSelectWhichEditor::TfrmSelectWhichEditor(TSelectHTMLEditor& editor, QWidget* parent)
    : QDialog(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("TfrmSelectWhichEditor"));
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lstEditors = new QListWidget(this);
    lstEditors->setObjectName(QStringLiteral("lstEditors"));
    lstEditors->setIconSize(QSize(16, 16));
    lstEditors->setMinimumWidth(220);
    connect(lstEditors, &QListWidget::itemClicked, this, &TfrmSelectWhichEditor::lstEditorsClick);
    connect(lstEditors, &QListWidget::currentRowChanged, this, &TfrmSelectWhichEditor::lstEditorsClick);
    connect(lstEditors, &QListWidget::itemDoubleClicked, this, &TfrmSelectWhichEditor::lstEditorsDblClick);

    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont bold = lblName->font();
    bold.setBold(true);
    lblName->setFont(bold);
    lblName->setTextFormat(Qt::PlainText);
    lblName->hide();
    strFilename = new QLabel(this);
    strFilename->setObjectName(QStringLiteral("strFilename"));
    strFilename->setTextFormat(Qt::PlainText);
    strFilename->setWordWrap(true);
    strFilename->hide();

    btnAddNewEditor = new QPushButton(this);
    btnAddNewEditor->setObjectName(QStringLiteral("btnAddNewEditor"));
    connect(btnAddNewEditor, &QPushButton::clicked, this, &TfrmSelectWhichEditor::btnAddNewEditorClick);
    btnDeleteEditor = new QPushButton(this);
    btnDeleteEditor->setObjectName(QStringLiteral("btnDeleteEditor"));
    btnDeleteEditor->setEnabled(false);
    connect(btnDeleteEditor, &QPushButton::clicked, this, &TfrmSelectWhichEditor::btnDeleteEditorClick);
    cbAlwaysUse = new QCheckBox(this);
    cbAlwaysUse->setObjectName(QStringLiteral("cbAlwaysUse"));
    cbAlwaysUse->setChecked(editor.AlwaysUseSelectedEditor);

    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectWhichEditor::btnOKClick);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* details = new QVBoxLayout;
    details->addWidget(lblName);
    details->addWidget(strFilename);
    details->addStretch();
    details->addWidget(btnAddNewEditor);
    details->addWidget(btnDeleteEditor);
    auto* middle = new QHBoxLayout;
    middle->addWidget(lstEditors, 1);
    middle->addLayout(details);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbAlwaysUse);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(520, 300);

    FormResourceManager = new TFormResourceManager(this);
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmSelectWhichEditor::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();

    const QList<THTMLEditorEntry> editors = editor.Editors();
    for (const THTMLEditorEntry& entry : editors)
        AddEntry(entry);
    // The remembered editor is chosen again: a detected one by its exact
    // path, one of the merchant's without regard to letter case.
    int selected = -1;
    // The loop stops at the first match. An empty remembered name never matches, so with no
    // remembered choice the first row is used.
    for (int row = 0; row < editors.size() && selected < 0; ++row) {
        const THTMLEditorEntry& e = editors.at(row);
        if (e.program.compare(editor.SelectedEditorName, e.merchants ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0
            && !editor.SelectedEditorName.isEmpty())
            selected = row;
    }
    if (selected < 0 && !editors.isEmpty())
        selected = 0;
    if (selected >= 0) {
        lstEditors->setCurrentRow(selected);
        lstEditorsClick();
    }
}

void TfrmSelectWhichEditor::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(286));
    Label1->setText(LangStr(286));
    btnAddNewEditor->setText(LangStr(287));
    btnDeleteEditor->setText(LangStr(288));
    cbAlwaysUse->setText(LangStr(290));
    btnOK->setText(LangStr(6));
    btnCancel->setText(LangStr(205));
}

void TfrmSelectWhichEditor::AddEntry(const THTMLEditorEntry& entry)
{
    // One icon provider serves every dialog and is created on first use; each item shows the icon
    // of its program file.
    static QFileIconProvider icons;
    auto* item = new QListWidgetItem(icons.icon(QFileInfo(entry.program)), entry.name, lstEditors);
    item->setData(ProgramRole, entry.program);
    item->setData(MerchantsRole, entry.merchants);
    item->setSizeHint(QSize(0, 20));
}

THTMLEditorEntry TfrmSelectWhichEditor::Entry(int row) const
{
    const QListWidgetItem* item = lstEditors->item(row);
    // A row with no item, such as -1 or a row past the end, gives a default-constructed entry.
    if (!item)
        return {};
    return {item->text(), item->data(ProgramRole).toString(), item->data(MerchantsRole).toBool()};
}

void TfrmSelectWhichEditor::lstEditorsClick()
{
    const int row = lstEditors->currentRow();
    // A current row is not enough: its item must also be selected, so after a deselection the
    // details are hidden and OK turns off.
    const bool chosen = row >= 0 && lstEditors->currentItem() && lstEditors->currentItem()->isSelected();
    const THTMLEditorEntry entry = Entry(row);
    if (chosen) {
        lblName->setText(entry.name);
        strFilename->setText(entry.program);
        // m_chosenProgram changes only on a real choice, so it keeps the last chosen path while
        // nothing is selected; OK is disabled then, and the double-click handler checks both.
        m_chosenProgram = entry.program;
    }
    lblName->setVisible(chosen);
    strFilename->setVisible(chosen);
    btnOK->setEnabled(chosen);
    // The program's own page editor is offered always; it cannot be deleted here.
    btnDeleteEditor->setEnabled(chosen && entry.merchants && entry.name != LangStr(1440));
}

void TfrmSelectWhichEditor::btnOKClick()
{
    // The choice goes to the settings under the editor's subkey and into the shared editor object,
    // so the caller sees it without reading the settings again.
    const QString key = TSelectHTMLEditor::SettingsSubkey(m_editor.RegistryPath());
    m_editor.Settings().WriteBool(key, QStringLiteral("AlwaysUse"), cbAlwaysUse->isChecked());
    m_editor.Settings().Write(key, QStringLiteral("SelectedEditorName"), m_chosenProgram);
    m_editor.AlwaysUseSelectedEditor = cbAlwaysUse->isChecked();
    m_editor.SelectedEditorName = m_chosenProgram;
    accept();
}

void TfrmSelectWhichEditor::lstEditorsDblClick()
{
    lstEditorsClick();
    // A double-click accepts straight away, but only if the click left a selected row with a
    // program.
    if (!m_chosenProgram.isEmpty() && btnOK->isEnabled())
        btnOKClick();
}

void TfrmSelectWhichEditor::btnAddNewEditorClick()
{
    TfrmSelectFilenameEditor dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.edEditorName->text().trimmed();
    const QString program = dialog.edEditorLocation->text().trimmed();
    // The entry is written to the settings before the list changes, keyed by the name, so typing
    // the same name again overwrites that value.
    m_editor.Settings().Write(m_editor.EditorsSubkey(), name, program);
    // A name given again replaces the entry of that name.
    for (int row = 0; row < lstEditors->count(); ++row) {
        const THTMLEditorEntry e = Entry(row);
        // Only the merchant's entries are matched, and without regard to case. For example, adding
        // "Notepad" when "notepad" is listed replaces that row's program path but keeps the listed
        // name.
        if (e.merchants && e.name.compare(name, Qt::CaseInsensitive) == 0) {
            lstEditors->item(row)->setData(ProgramRole, program);
            lstEditorsClick();
            return;
        }
    }
    // The new row is appended at the end and the previous current row is restored, so the new
    // editor is not selected.
    const int current = lstEditors->currentRow();
    AddEntry({name, program, true});
    if (current >= 0)
        lstEditors->setCurrentRow(current);
}

void TfrmSelectWhichEditor::btnDeleteEditorClick()
{
    const int row = lstEditors->currentRow();
    const THTMLEditorEntry entry = Entry(row);
    // This is the same rule as the button's enabled state, checked again before anything is
    // removed.
    if (row < 0 || !entry.merchants || entry.name == LangStr(1440))
        return;
    m_editor.Settings().DeleteValue(m_editor.EditorsSubkey(), entry.name);
    delete lstEditors->takeItem(row);
    // Cleared so that OK cannot save the deleted program before another row is chosen.
    m_chosenProgram.clear();
    if (lstEditors->count() > 0) {
        // The first remaining row is chosen so the details and buttons follow it. A list left
        // empty is disabled after the details are hidden.
        lstEditors->setCurrentRow(0);
        lstEditorsClick();
    } else {
        lstEditorsClick();
        lstEditors->setEnabled(false);
    }
}

void TfrmSelectWhichEditor::keyPressEvent(QKeyEvent* event)
{
    // Delete on one of the merchant's editors does what the button does.
    if (event->key() == Qt::Key_Delete && lstEditors->hasFocus() && btnDeleteEditor->isEnabled()) {
        btnDeleteEditorClick();
        return;
    }
    // Other keys, and Delete pressed elsewhere, go on to QDialog so that Enter and Esc keep
    // working.
    QDialog::keyPressEvent(event);
}
