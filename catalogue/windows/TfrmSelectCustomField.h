#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QListWidget;
class QPushButton;

// One of the custom fields not yet linked to a product, chosen from a list.
class TfrmSelectCustomField : public QDialog
{
    Q_OBJECT

public:
    TfrmSelectCustomField(QWidget* parent, const QList<QPair<qint64, QString>>& fields);
    // The chosen field; 0 for none.
    qint64 Chosen() const;

    QListWidget* lstFields = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
