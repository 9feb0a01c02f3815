#pragma once

#include <QString>

#include <functional>

class QWidget;

// The Utilities menu's Backup Database and Verify Database, as the main
// window runs them.
namespace TUtilitiesWindows {

// Registers the image resizer, Backup Database, Verify Database and the
// tools under their WindowNames, and the pictures of their windows.
void RegisterUtilitiesWindows();

// Asks for the archive ("dlgSaveBackup") and backs up the open website into
// it under the status window; language text 978 when done, 779 and the cause
// when not. The store stays open throughout.
void BackupDatabase(QWidget* owner);

// Answers in place of the save dialog (tests; the dialog's file system model
// loads on a thread of its own, which a busy machine makes slow to follow).
// An empty answer is Cancel. Cleared with an empty function.
using TArchiveChooser = std::function<QString(QWidget* owner)>;
void SetArchiveChooser(TArchiveChooser chooser);

// Checks the open website's store and repairs its catalogue; shows what changed.
void VerifyDatabase(QWidget* owner);

} // namespace TUtilitiesWindows
