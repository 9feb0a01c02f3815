/*
 * Payment-on-account options page. It keeps a list of account names that Add, Edit and Remove
 * change through an input box. Import runs the window set through SetImportWindow and then reloads
 * the list from the application's accepted accounts table. Every change emits Changed, and
 * Accounts and SetAccounts back the Accounts property.
 */
#include "TAccountOptions.h"

#include "TAcceptedAccounts.h"
#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TPaymentMethodCodes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TAccountOptions::ImportWindow& Importer()
{
    // One import window is shared by every page, and it stays empty until SetImportWindow is
    // called.
    static TAccountOptions::ImportWindow window;
    return window;
}

} // namespace

void TAccountOptions::SetImportWindow(ImportWindow window)
{
    Importer() = std::move(window);
}

TAccountOptions::TAccountOptions(QWidget* parent)
    : TPaymentOptions(QStringLiteral("TAccountOptions"), TPaymentMethodCodes::Account, 2, parent)
{
    lblAccounts = new QLabel(this);
    lblAccounts->setObjectName(QStringLiteral("lblAccounts"));
    lstAccounts = new QListWidget(this);
    lstAccounts->setObjectName(QStringLiteral("lstAccounts"));
    // Several rows can be selected, but Edit and Remove act only on the first selected row.
    lstAccounts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstAccounts->setMinimumHeight(100);
    lblAccounts->setBuddy(lstAccounts);
    connect(lstAccounts, &QListWidget::itemDoubleClicked, this, &TAccountOptions::btnEditClick);

    grpButtons = new QGroupBox(this);
    grpButtons->setObjectName(QStringLiteral("grpButtons"));
    // Creates each button inside the group box, sets the member through the reference, and
    // connects the button's click to its handler.
    auto button = [this](QPushButton*& b, const char* name, void (TAccountOptions::*handler)()) {
        b = new QPushButton(grpButtons);
        b->setObjectName(QLatin1StringView(name));
        connect(b, &QPushButton::clicked, this, handler);
    };
    button(btnAdd, "btnAdd", &TAccountOptions::btnAddClick);
    button(btnEdit, "btnEdit", &TAccountOptions::btnEditClick);
    button(btnRemove, "btnRemove", &TAccountOptions::btnRemoveClick);
    button(btnImport, "btnImport", &TAccountOptions::btnImportClick);
    btnImport->setVisible(true);
    auto* buttons = new QVBoxLayout(grpButtons);
    for (QPushButton* b : {btnAdd, btnEdit, btnRemove, btnImport})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* list = new QVBoxLayout;
    list->addWidget(lblAccounts);
    list->addWidget(lstAccounts);
    auto* row = new QHBoxLayout;
    row->addLayout(list, 1);
    row->addWidget(grpButtons);
    ContentLayout()->addLayout(row);

    Captions().Add(lblAccounts, 3);
    Captions().Add(grpButtons, 4);
    Captions().Add(btnAdd, 5);
    Captions().Add(btnEdit, 6);
    Captions().Add(btnRemove, 7);
    Captions().Add(btnImport, 8);
    ApplyCaptions();
}

QStringList TAccountOptions::Accounts() const
{
    QStringList accounts;
    for (int i = 0; i < lstAccounts->count(); ++i)
        accounts.append(lstAccounts->item(i)->text());
    return accounts;
}

void TAccountOptions::SetAccounts(const QStringList& accounts)
{
    lstAccounts->clear();
    lstAccounts->addItems(accounts);
}

std::optional<QString> TAccountOptions::AskAccount(const QString& suggestion)
{
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(LangStr(11));
    box.setLabelText(LangStr(1062));
    box.setTextValue(suggestion);
    box.setOkButtonText(LangStr(100));
    box.setCancelButtonText(LangStr(99));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

int TAccountOptions::FirstSelected() const
{
    // The lowest selected row, or -1 when none is: with rows 2 and 4 selected, this gives 2.
    for (int i = 0; i < lstAccounts->count(); ++i)
        if (lstAccounts->item(i)->isSelected())
            return i;
    return -1;
}

void TAccountOptions::btnAddClick()
{
    const std::optional<QString> name = AskAccount(QString());
    // Cancel or an empty entry adds nothing. The text is not trimmed, so blanks are kept as typed.
    if (!name || name->isEmpty())
        return;
    lstAccounts->addItem(*name);
    emit Changed();
}

void TAccountOptions::btnEditClick()
{
    const int row = FirstSelected();
    if (row < 0)
        return;
    const std::optional<QString> name = AskAccount(lstAccounts->item(row)->text());
    if (!name || name->isEmpty())
        return;
    lstAccounts->item(row)->setText(*name);
    emit Changed();
}

void TAccountOptions::btnRemoveClick()
{
    const int row = FirstSelected();
    if (row < 0)
        return;
    // takeItem detaches the item from the list, which leaves it to be deleted here.
    delete lstAccounts->takeItem(row);
    emit Changed();
}

void TAccountOptions::btnImportClick()
{
    // With no import window set, an information message is shown instead.
    if (!Importer()) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(5140));
        return;
    }
    TMessenger::Run([this] {
        // False means no import ran, and the list is left as it was.
        if (!Importer()(this))
            return;
        // The import wrote the accepted accounts table: the list shows it.
        TRef<TAcceptedAccounts> accounts = TApp::Instance().AcceptedAccounts();
        QStringList names;
        for (int i = 0; i < accounts->Count(); ++i)
            names.append(accounts->Items(i)->AccountName());
        // The whole list is replaced by the table's contents, so edits made here that are not in
        // the table are dropped.
        SetAccounts(names);
        emit Changed();
    });
}
