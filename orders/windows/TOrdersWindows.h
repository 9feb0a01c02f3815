#pragma once

#include <QString>

class QTableView;
class QWidget;

// The orders subsystem as the windows run it.
namespace TOrdersWindows {

// Registers the orders window under WindowNames::Orders and the windows'
// pictures.
void RegisterOrdersWindows();

// A message to the customer with that address: the e-mail composer (left
// open beside the order) when a customer has exactly that address, otherwise
// a new message in the merchant's mail program.
void MailCustomer(QWidget* owner, const QString& address);

// A grid's column layout, kept under "grids\<name>" of the settings key.
void RestoreGridLayout(QTableView* grid, const QString& name);
void SaveGridLayout(QTableView* grid, const QString& name);

} // namespace TOrdersWindows
