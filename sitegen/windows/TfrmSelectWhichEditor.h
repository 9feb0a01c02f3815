#pragma once

#include "TSelectHTMLEditor.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TFormResourceManager;

// "Choose an HTML Editor": the editors found on the desktop and the
// merchant's own, with a new one added or one of the merchant's removed.
// OK remembers the choice (settings "AlwaysUse", "SelectedEditorName").
class TfrmSelectWhichEditor : public QDialog
{
    Q_OBJECT

public:
    TfrmSelectWhichEditor(TSelectHTMLEditor& editor, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* lstEditors = nullptr;
    QLabel* lblName = nullptr;
    QLabel* strFilename = nullptr;
    QPushButton* btnAddNewEditor = nullptr;
    QPushButton* btnDeleteEditor = nullptr;
    QCheckBox* cbAlwaysUse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The entry shown at a row.
    THTMLEditorEntry Entry(int row) const;
    void lstEditorsClick();
    void btnOKClick();
    void btnAddNewEditorClick();
    void btnDeleteEditorClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormResourceManagerResourceChange();
    void AddEntry(const THTMLEditorEntry& entry);
    void lstEditorsDblClick();

    TSelectHTMLEditor& m_editor;
    QString m_chosenProgram;
    TFormResourceManager* FormResourceManager = nullptr;
};
