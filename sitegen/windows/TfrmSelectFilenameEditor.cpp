/*
 * Collects a display name and a program path for a new HTML editor. Both fields feed one rule,
 * EnableOK, which allows OK only when both trimmed texts are non-empty. Browse hands its pick to
 * UseChosenProgram, which may also fill in the name. All visible texts come from language strings
 * and are set again whenever the form resource manager signals a change, starting with one call at
 * construction.
 */
#include "TfrmSelectFilenameEditor.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TOkCancelButtons.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectFilenameEditor::TfrmSelectFilenameEditor(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSelectFilenameEditor"));
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edEditorName = new QLineEdit(this);
    edEditorName->setObjectName(QStringLiteral("edEditorName"));
    Label2->setBuddy(edEditorName);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    edEditorLocation = new QLineEdit(this);
    edEditorLocation->setObjectName(QStringLiteral("edEditorLocation"));
    Label3->setBuddy(edEditorLocation);
    btnBrowse = new QPushButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmSelectFilenameEditor::btnBrowseClick);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    btnOK->setEnabled(false);
    okCancel->Accepting(this);
    // Both texts count, whichever was typed last.
    connect(edEditorLocation, &QLineEdit::textChanged, this, &TfrmSelectFilenameEditor::EnableOK);
    connect(edEditorName, &QLineEdit::textChanged, this, &TfrmSelectFilenameEditor::EnableOK);

    auto* location = new QHBoxLayout;
    location->addWidget(edEditorLocation, 1);
    location->addWidget(btnBrowse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addSpacing(6);
    layout->addWidget(Label2);
    layout->addWidget(edEditorName);
    layout->addWidget(Label3);
    layout->addLayout(location);
    layout->addSpacing(6);
    layout->addWidget(okCancel);
    setMinimumWidth(440);

    FormResourceManager = new TFormResourceManager(this);
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmSelectFilenameEditor::FormResourceManagerResourceChange);
    // Called once here because the labels were created without text; after that, only the resource
    // change signal calls it.
    FormResourceManagerResourceChange();
}

void TfrmSelectFilenameEditor::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(275));
    Label1->setText(LangStr(275));
    Label2->setText(LangStr(276));
    Label3->setText(LangStr(277));
    btnBrowse->setText(LangStr(278));
}

void TfrmSelectFilenameEditor::EnableOK()
{
    // Trimming means a field holding only spaces counts as empty, so OK cannot accept a blank name
    // or location.
    btnOK->setEnabled(!edEditorLocation->text().trimmed().isEmpty() && !edEditorName->text().trimmed().isEmpty());
}

void TfrmSelectFilenameEditor::UseChosenProgram(const QString& program)
{
    if (program.isEmpty())
        return;
    // A name the merchant already typed is kept, and only an empty one is filled. For example,
    // choosing /usr/bin/my.editor.bin gives the name "my.editor", because completeBaseName drops
    // only the last suffix.
    if (edEditorName->text().trimmed().isEmpty())
        edEditorName->setText(QFileInfo(program).completeBaseName());
    edEditorLocation->setText(program);
    EnableOK();
}

void TfrmSelectFilenameEditor::btnBrowseClick()
{
    const QString current = edEditorLocation->text().trimmed();
    // The dialog opens in the folder of the location already entered, or in the default folder
    // when the field is empty, and it preselects that file.
    QFileDialog dialog(this, LangStr(277), current.isEmpty() ? QString() : QFileInfo(current).path());
    dialog.setObjectName(QStringLiteral("dlgBrowse"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(LangStr(5400) + QStringLiteral(" (*)"));
    if (!current.isEmpty())
        dialog.selectFile(current);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        UseChosenProgram(dialog.selectedFiles().first());
}
