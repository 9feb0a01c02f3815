#include "TfrmSelectCustomField.h"

#include "TGlobalResourceManager.h"
#include "TNamedWidgets.h"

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
    if (lstFields->count() > 0)
        lstFields->setCurrentRow(0);
    connect(lstFields, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    btnOK = Named<QPushButton>(this, "btnOK");
    btnOK->setText(LangStr(100));
    btnOK->setDefault(true);
    btnOK->setEnabled(lstFields->count() > 0);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = Named<QPushButton>(this, "btnCancel");
    btnCancel->setText(LangStr(99));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstFields, 1);
    layout->addLayout(buttons);
    resize(360, 320);
}

qint64 TfrmSelectCustomField::Chosen() const
{
    const QListWidgetItem* item = lstFields->currentItem();
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}
