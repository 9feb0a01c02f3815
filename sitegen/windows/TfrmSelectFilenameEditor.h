#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TFormResourceManager;

// "Add an HTML Editor": a name and the program that is the merchant's editor.
class TfrmSelectFilenameEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectFilenameEditor(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edEditorName = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edEditorLocation = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // A program chosen by Browse: it becomes the location, and its name
    // (without extension) the editor's name when none is given yet.
    void UseChosenProgram(const QString& program);

private:
    void FormResourceManagerResourceChange();
    void EnableOK();
    void btnBrowseClick();

    TFormResourceManager* FormResourceManager = nullptr;
};
