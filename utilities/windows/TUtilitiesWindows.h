#pragma once

#include <QString>

class QWidget;

// The Utilities menu's Backup Database and Verify Database, as the main
// window runs them.
namespace TUtilitiesWindows {

// Registers both under WindowNames::BackupDatabase and WindowNames::VerifyDatabase.
void RegisterUtilitiesWindows();

// Asks for the archive ("dlgSaveBackup") and backs up the open website into
// it under the status window; language text 978 when done, 779 and the cause
// when not. The store stays open throughout.
void BackupDatabase(QWidget* owner);

// Checks the open website's store and repairs its catalogue; shows what changed.
void VerifyDatabase(QWidget* owner);

} // namespace TUtilitiesWindows
