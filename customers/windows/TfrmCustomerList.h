#pragma once

#include "TWindowKit.h"

#include <QDialog>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TfrmCustomerFrame;
class TfrmEmailFrame;
class TfrmEmailLogFrame;

// The customer window: customers and groups (page 0), e-mail templates
// (page 1) and the mail log (page 2), chosen by the picture buttons down its
// left side. It remembers where it was on the screen.
class TfrmCustomerList : public QDialog
{
    Q_OBJECT

public:
    enum Page { CustomerPage = 0, EmailPage = 1, EmailLogPage = 2 };

    explicit TfrmCustomerList(QWidget* parent = nullptr);
    ~TfrmCustomerList() override;

    void SetPage(int page);
    int Page() const;

    QMenuBar* mnuMain = nullptr;
    QMenu* mnuGroups = nullptr;
    QAction* mnuAddGroup = nullptr;
    QAction* mnuRenameGroup = nullptr;
    QAction* mnuDeleteGroup = nullptr;
    QAction* mnuClose = nullptr;
    QMenu* mnuCustomers = nullptr;
    QAction* mnuSendEmail = nullptr;
    QAction* mnuAddCustomer = nullptr;
    QAction* mnuEditCustomer = nullptr;
    QAction* mnuRemoveFromGroup = nullptr;
    QAction* mnuDeleteCustomer = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuImport = nullptr;
    QToolButton* btnCustomers = nullptr;
    QToolButton* btnEmail = nullptr;
    QToolButton* btnEmailLog = nullptr;
    QStackedWidget* nbPages = nullptr;
    TfrmCustomerFrame* fraCustomers = nullptr;
    TfrmEmailFrame* fraEmail = nullptr;
    TfrmEmailLogFrame* fraEmailLog = nullptr;
    QPushButton* btnSendEmail = nullptr;
    QPushButton* btnAddCustomer = nullptr;
    QPushButton* btnEditCustomer = nullptr;
    QPushButton* btnDeleteCustomer = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormResourceManagerResourceChange();
    void UpdateActions();
    // The import window in import (0) or export (1) direction, for customers.
    void OpenImport(int direction);

    TCaptionTable m_captions;
    bool m_placed = false;
};
