#pragma once

#include "TOrders.h"

#include <QWidget>

class QSplitter;
class QTableView;
class TFormResourceManager;
class TOrderGridModel;
class TOrderGroupTree;
class TfrmOrder;

// The order list frame: the group tree, the grid of the orders in the chosen
// group and the detail of the order under the grid's cursor. Enter or a
// double-click opens the order in its own window, Delete deletes it, and the
// status is chosen in the grid or by dragging orders onto a status group.
class TfrmOrderFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmOrderFrame(QWidget* parent = nullptr);
    ~TfrmOrderFrame() override;

    // Shows the orders of the website that is open.
    void Bind(TRef<TOrders> orders);
    TOrders* Orders() const { return m_orders.get(); }
    TOrderGridModel* Grid() const { return m_grid; }
    // The order under the grid's cursor; none when the group is empty.
    TRef<TOrder> CurrentOrder() const;
    // Moves the grid's cursor to the order (and shows it); false when the
    // group does not show it.
    bool GotoOrder(quint32 number);
    // Shows the current order in the detail frame again (after a download).
    void ShowCurrentOrder();
    // The current order in a window of its own.
    void OpenOrderWindow();
    void DeleteCurrentOrder();
    void PrintCurrentOrder();

    TOrderGroupTree* tvwGroups = nullptr;
    QTableView* grdOrders = nullptr;
    TfrmOrder* frmOrder = nullptr;
    QSplitter* splGroups = nullptr;
    QSplitter* splOrders = nullptr;

signals:
    // The orders collection changed (rows came or went, a filter was set).
    void OrdersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormResourceManagerResourceChange();
    void tvwGroupsChange();
    void SetStatus(const QList<quint32>& numbers, quint32 status);
    void RefreshStatusGroup();
    void CatchUp();

    TFormResourceManager* FormResourceManager = nullptr;
    TRef<TOrders> m_orders;
    TOrderGridModel* m_grid = nullptr;
    bool m_catchUpPending = false;
};
