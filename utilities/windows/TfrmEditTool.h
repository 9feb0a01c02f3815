#pragma once

#include "TWindowKit.h"

#include <QDialog>

#include <functional>

class QFileInfo;
class QLabel;
class QLineEdit;
class QPushButton;

// One tool: the name shown in the Utilities menu and the file it opens.
// OK needs a name; the file may be missing (the menu leaves such a tool out).
class TfrmEditTool : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditTool(QWidget* parent = nullptr);

    // Answers in place of the file dialog (tests): given the file name typed
    // so far, returns the choice, empty for Cancel. Cleared with an empty function.
    using TChooser = std::function<QString(QWidget* owner, const QString& current)>;
    static void SetFileChooser(TChooser chooser);

    // What the file dialog's first filter ("Executable Files") lists: folders
    // and the files that may be run, by their mode, since programs here
    // carry no ".exe".
    static bool ListedAsExecutable(const QFileInfo& file);

    QLabel* lblToolName = nullptr;
    QLineEdit* edtToolName = nullptr;
    QLabel* lblToolFilename = nullptr;
    QLineEdit* edtToolFilename = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FormResourceManagerResourceChange();
    void btnBrowseClick();
    void btnOKClick();

    TCaptionTable m_captions;
};
