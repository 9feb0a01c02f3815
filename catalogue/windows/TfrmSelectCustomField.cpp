/*
 * Lists the given fields by name, each keeping its id as item data, with the first row
 * preselected. Double-clicking a row accepts, OK is disabled when the list is empty, and Chosen
 * returns the current row's id.
 */
#include "TfrmSelectCustomField.h"

#include "TGlobalResourceManager.h"
#include "TOkCancelButtons.h"
#include "TWindowKit.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectCustomField::TfrmSelectCustomField(QWidget* parent, const QList<QPair<qint64, QString>>& fields)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSelectCustomField"));
    setModal(true);
    setWindowTitle(LangStr(5682));
    lstFields = Named<QListWidget>(this, "lstFields");
    for (const auto& [id, name] : fields) {
        auto* item = new QListWidgetItem(name, lstFields);
        item->setData(Qt::UserRole, id);
    }
    // Preselecting the first row lets OK return a field without a click.
    if (lstFields->count() > 0)
        lstFields->setCurrentRow(0);
    connect(lstFields, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    btnOK->setEnabled(lstFields->count() > 0);
    okCancel->Accepting(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstFields, 1);
    layout->addWidget(okCancel);
    resize(360, 320);
}

qint64 TfrmSelectCustomField::Chosen() const
{
    const QListWidgetItem* item = lstFields->currentItem();
    // No current item, as with an empty list, gives 0.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}
