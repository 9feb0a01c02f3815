#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TFormResourceManager;

// "Editing in an External Editor": starts the editor on the file when it is
// shown and waits for the merchant to say the editing is done. The program
// does not watch the editor; the button ends the wait.
class TfrmWaitForEditor : public QDialog
{
    Q_OBJECT

public:
    TfrmWaitForEditor(const QString& editor, const QString& file, QWidget* parent = nullptr);

    QLabel* imgEditor = nullptr;
    QLabel* lblEditing = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblLastUpdateDate = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblFileSize = nullptr;
    QPushButton* Button1 = nullptr;

    // Whether showing the window starts the editor (pictures of it start none).
    bool startOnShow = true;

    // Starts the editor with the file as its one argument, in the editor's
    // folder; warns (language string 792) when it cannot be started.
    bool StartEditor();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormResourceManagerResourceChange();

    QString m_editor;
    QString m_file;
    bool m_started = false;
    TFormResourceManager* FormResourceManager = nullptr;
};
