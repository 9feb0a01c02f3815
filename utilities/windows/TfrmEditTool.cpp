/*
 * Implements the tool editor: a name field, a file field with a Browse button, and OK and Cancel.
 * Browse uses a chooser function when tests have set one. Otherwise it opens a non-native file
 * dialog whose proxy model hides non-executable files until the second filter is picked. OK is
 * refused with a warning while the trimmed name is empty, and the file name is never checked.
 * Captions come from the caption table and are applied again whenever the language changes.
 */
#include "TfrmEditTool.h"

#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace {

// A function-local static, so the chooser exists on first use. An empty function means the real
// dialog is used.
TfrmEditTool::TChooser& FileChooser()
{
    static TfrmEditTool::TChooser chooser;
    return chooser;
}

// The dialog's first filter lists what may be run, the second every file.
class TExecutableFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // invalidateFilter makes the view ask filterAcceptsRow again for every row, so a filter switch
    // takes effect at once.
    void SetAllFiles(bool all)
    {
        m_all = all;
        invalidateFilter();
    }

protected:
    // With all files allowed, or with a source model that is not a QFileSystemModel, each row is
    // kept. Otherwise the row's file info decides, which keeps folders visible so that the user
    // can still navigate.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (m_all)
            return true;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        return TfrmEditTool::ListedAsExecutable(files->fileInfo(files->index(row, 0, parent)));
    }

private:
    bool m_all = false;
};

} // namespace

// A folder passes so that the dialog can walk into it. A file passes only when it is a regular
// file with the executable permission, e.g. /bin/sh passes and a text file without that bit does
// not.
bool TfrmEditTool::ListedAsExecutable(const QFileInfo& file)
{
    return file.isDir() || (file.isFile() && file.isExecutable());
}

void TfrmEditTool::SetFileChooser(TChooser chooser)
{
    FileChooser() = std::move(chooser);
}

TfrmEditTool::TfrmEditTool(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmEditTool"));
    // Object names let tests and screenshots find each control. The name is capped at 100
    // characters and the file name at 255.
    lblToolName = Named<QLabel>(this, "lblToolName");
    edtToolName = Named<QLineEdit>(this, "edtToolName");
    edtToolName->setMaxLength(100);
    lblToolName->setBuddy(edtToolName);
    lblToolFilename = Named<QLabel>(this, "lblToolFilename");
    edtToolFilename = Named<QLineEdit>(this, "edtToolFilename");
    edtToolFilename->setMaxLength(255);
    lblToolFilename->setBuddy(edtToolFilename);
    btnBrowse = Named<QPushButton>(this, "btnBrowse");
    // The shared button bar owns OK and Cancel, and its pointers are copied so that the dialog's
    // own members refer to them.
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditTool::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmEditTool::btnBrowseClick);

    auto* grid = new QGridLayout;
    // Column 1 stretches. The name field spans columns 1 and 2, while the file field shares row 1
    // with Browse in column 2.
    grid->setColumnStretch(1, 1);
    grid->addWidget(lblToolName, 0, 0);
    grid->addWidget(edtToolName, 0, 1, 1, 2);
    grid->addWidget(lblToolFilename, 1, 0);
    grid->addWidget(edtToolFilename, 1, 1);
    grid->addWidget(btnBrowse, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(okCancel);
    setMinimumWidth(480);

    Caption(m_captions, this, 5927);
    m_captions.Add(lblToolName, 5923, QStringLiteral(":"));
    m_captions.Add(lblToolFilename, 5924, QStringLiteral(":"));
    Caption(m_captions, btnBrowse, 278);
    // The captions are applied once now and again on each language change.
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();
}

void TfrmEditTool::FormResourceManagerResourceChange()
{
    m_captions.Apply();
}

void TfrmEditTool::btnBrowseClick()
{
    // The dialog opens in the folder of the file typed so far and preselects that file. With
    // nothing typed, it gets an empty start folder.
    const QString current = edtToolFilename->text().trimmed();
    QString file;
    if (FileChooser()) {
        file = FileChooser()(this, current);
    } else {
        QFileDialog dialog(this, LangStr(5925), current.isEmpty() ? QString() : QFileInfo(current).absolutePath());
        dialog.setObjectName(QStringLiteral("dlgToolFilename"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Both filters use the pattern "*", so the name pattern hides nothing. The difference
        // comes from the proxy model, which shows every file when the chosen filter text equals
        // the last entry.
        const QStringList filters{QStringLiteral("Executable Files (*)"), QStringLiteral("All Files (*)")};
        dialog.setNameFilters(filters);
        // Parented to the dialog, so it is deleted along with it.
        auto* executables = new TExecutableFilter(&dialog);
        dialog.setProxyModel(executables);
        connect(&dialog, &QFileDialog::filterSelected, &dialog,
                [executables, filters](const QString& filter) { executables->SetAllFiles(filter == filters.last()); });
        if (!current.isEmpty())
            dialog.selectFile(current);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().first();
    }
    // A cancelled choice leaves the field unchanged. A chosen file is shown with native
    // separators.
    if (!file.isEmpty())
        edtToolFilename->setText(QDir::toNativeSeparators(file));
}

void TfrmEditTool::btnOKClick()
{
    // Only the name is required. A blank name keeps the dialog open and moves the focus back to
    // the name field.
    if (edtToolName->text().trimmed().isEmpty()) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5926));
        edtToolName->setFocus();
        return;
    }
    accept();
}
