#pragma once

#include <QIcon>
#include <QString>

// The small pictures of the customer windows, drawn by the program.
namespace TCustomerIcons {
QIcon Customer();    // one person (customer rows, recipient rows)
QIcon Group();       // a closed folder of people (group nodes)
QIcon GroupOpen();   // the same, selected
QIcon AllCustomers();
QIcon AddRow();      // "add the customer to a group"
// The three picture buttons of the customer window.
QIcon CustomersPage();
QIcon TemplatesPage();
QIcon LogPage();
} // namespace TCustomerIcons

// The inner HTML of a document's body ("<html><body>x</body></html>" gives
// "x"); a text without a body element is a body already.
QString BodyOf(const QString& html);

// The settings file of the mail service, beside the program's.
QString MailSettingsFile();
