/*
 * Builds the OK and Cancel row. Both buttons are made in the initializer list, so btnOK and
 * btnCancel are never null, and a language watcher captions them again on each change unless fixed
 * captions were set.
 */
#include "TOkCancelButtons.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"

#include <QDialog>
#include <QPushButton>

TOkCancelButtons::TOkCancelButtons(QWidget* parent)
    : QDialogButtonBox(Qt::Horizontal, parent)
    , btnOK(new QPushButton(this))
    , btnCancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("OkCancelButtons"));
    // The buttons' own signals carry the clicks; the box's roles only place them.
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    addButton(btnOK, QDialogButtonBox::AcceptRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    addButton(btnCancel, QDialogButtonBox::RejectRole);

    // The manager is a child of the row and goes with it; Relabel() runs once here for the first
    // captions.
    auto* language = new TFormResourceManager(this);
    connect(language, &TFormResourceManager::OnResourceChange, this, [this] { Relabel(); });
    Relabel();
}

TOkCancelButtons* TOkCancelButtons::Accepting(QDialog* dialog)
{
    connect(btnOK, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return this;
}

void TOkCancelButtons::SetFixedCaptions(const QString& ok, const QString& cancel)
{
    // The flag makes every later Relabel() return early, so a change of language leaves these
    // captions as set.
    m_fixed = true;
    btnOK->setText(ok);
    btnCancel->setText(cancel);
}

void TOkCancelButtons::Relabel()
{
    if (m_fixed)
        return;
    btnOK->setText(LangStr(100));
    btnCancel->setText(LangStr(99));
}
