/*
 * Asks for the values to give several products at once: enabled, own page and tax. Each value sits
 * inside a checkable group box that starts unticked. Properties copies a value only from a ticked
 * group and leaves the other fields of TCommonProperties as it constructs them.
 */
#include "TfrmProductProperties.h"

#include "TGlobalResourceManager.h"
#include "TOkCancelButtons.h"
#include "TWindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmProductProperties::TfrmProductProperties(QWidget* parent, const QList<QPair<qint64, QString>>& taxes)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmProductProperties"));
    setModal(true);
    // Makes a checkable, unticked group box, moves the content into it and lays the content out
    // alone inside.
    auto group = [this](QGroupBox*& box, const char* name, QWidget* content) {
        box = Named<QGroupBox>(this, name);
        box->setCheckable(true);
        box->setChecked(false);
        content->setParent(box);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(content);
    };
    chkEnabled = Named<QCheckBox>(this, "chkEnabled");
    // Both check boxes start ticked, so ticking only a group applies the value true.
    chkEnabled->setChecked(true);
    group(grpEnabled, "grpEnabled", chkEnabled);
    chkDetPage = Named<QCheckBox>(this, "chkDetPage");
    chkDetPage->setChecked(true);
    group(grpDetPage, "grpDetPage", chkDetPage);
    cboTax = Named<QComboBox>(this, "cboTax");
    // Each tax keeps its id as item data, which Properties reads back with currentData.
    for (const auto& [id, name] : taxes)
        cboTax->addItem(name, id);
    group(grpTax, "grpTax", cboTax);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    okCancel->Accepting(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpEnabled);
    layout->addWidget(grpDetPage);
    layout->addWidget(grpTax);
    layout->addStretch();
    layout->addWidget(okCancel);
    resize(420, 300);

    m_captions.AddTitle(this, 5678);
    m_captions.Add(grpEnabled, 5679);
    m_captions.Add(chkEnabled, 5648);
    m_captions.Add(grpDetPage, 5680);
    m_captions.Add(chkDetPage, 5649);
    m_captions.Add(grpTax, 5681);
    m_captions.Apply();
}

TdmCategories::TCommonProperties TfrmProductProperties::Properties() const
{
    TdmCategories::TCommonProperties p;
    if (grpEnabled->isChecked())
        p.enabled = chkEnabled->isChecked();
    if (grpDetPage->isChecked())
        p.detailPage = chkDetPage->isChecked();
    // With an empty tax list the index is -1, and no tax is set even when the group is ticked.
    if (grpTax->isChecked() && cboTax->currentIndex() >= 0)
        p.taxId = cboTax->currentData().toLongLong();
    return p;
}
