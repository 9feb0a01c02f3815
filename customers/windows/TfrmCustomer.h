#pragma once

#include "TCustomer.h"
#include "TWindowKit.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// A customer's details: the address book fields, a note, and the groups the
// customer belongs to. Membership changes take effect at once, whether the
// dialog then ends with OK or Cancel; the fields are stored on OK.
class TfrmCustomer : public QDialog
{
    Q_OBJECT

public:
    // Without a customer, a new one is made on OK.
    TfrmCustomer(QWidget* parent, TRef<TCustomer> customer);
    ~TfrmCustomer() override;

    // The ID of the customer stored on OK, 0 for Cancel.
    static quint32 Execute(QWidget* parent, TRef<TCustomer> customer);
    quint32 CustomerID() const { return m_savedId; }

    QTabWidget* pcCustomer = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsNote = nullptr;
    QWidget* tsGroups = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtAddress1 = nullptr;
    QLineEdit* edtAddress2 = nullptr;
    QLineEdit* edtCity = nullptr;
    QLineEdit* edtState = nullptr;
    QLineEdit* edtPostCode = nullptr;
    QLineEdit* edtCountry = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtFax = nullptr;
    QLineEdit* edtMobile = nullptr;
    QLineEdit* edtWebPage = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QTreeWidget* lvwGroups = nullptr;
    QMenu* mnuGroupRow = nullptr;
    QAction* mnuAddToGroup = nullptr;
    QAction* mnuRemoveFromGroup = nullptr;
    QAction* mnuGroupProperties = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The operations of the groups list, on its current row.
    void AddToGroup();
    void RemoveFromGroup();
    void ShowGroupProperties();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    void FillGroups();
    void OpenRow(QTreeWidgetItem* item);
    void btnOKClick();
    QLineEdit* AddField(const char* name, int label, int row, int column, int span = 1);

    TCaptionTable m_captions;
    TRef<TCustomer> m_customer;
    quint32 m_savedId = 0;
    QWidget* m_fieldsPage = nullptr;
    class QGridLayout* m_fields = nullptr;
};
