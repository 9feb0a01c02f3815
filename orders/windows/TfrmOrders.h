#pragma once

#include "TWindowLook.h"

#include <QDialog>

class QPushButton;
class TFormResourceManager;
class TfrmOrderFrame;

// "Orders": the orders of the open website with Download, Print, Delete,
// Export and Close. Print and Delete are offered only while there is an order.
class TfrmOrders : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmOrders(QWidget* parent = nullptr);
    ~TfrmOrders() override;

    // The opener registered under WindowNames::Orders.
    static void Execute(QWidget* owner, int page);

    TfrmOrderFrame* frmOrders = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void FormResourceManagerResourceChange();
    void OrdersChanged();
    void btnDownloadClick();
    void btnExportClick();

    TFormResourceManager* FormResourceManager = nullptr;
    TCaptionTable m_captions;
};
