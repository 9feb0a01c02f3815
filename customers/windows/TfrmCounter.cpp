/*
 * A dialog that collects a counter service's name, address and description. OK closes it only when
 * the name is not blank after trimming. Entry() then turns the fields into a TMarketingEntry. Its
 * captions are kept in m_captions and applied again on each language change.
 */
#include "TfrmCounter.h"

#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCounter::TfrmCounter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmCounter"));
    lblName = Named<QLabel>(this, "lblName");
    edtName = Named<QLineEdit>(this, "edtName");
    lblURL = Named<QLabel>(this, "lblURL");
    edtURL = Named<QLineEdit>(this, "edtURL");
    lblDescription = Named<QLabel>(this, "lblDescription");
    edtDescription = Named<QLineEdit>(this, "edtDescription");
    // The widths of the list's columns.
    edtName->setMaxLength(255);
    edtURL->setMaxLength(255);
    edtDescription->setMaxLength(255);
    // With the labels as buddies, each label's mnemonic moves focus to its edit.
    lblName->setBuddy(edtName);
    lblURL->setBuddy(edtURL);
    lblDescription->setBuddy(edtDescription);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmCounter::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(lblName, edtName);
    fields->addRow(lblURL, edtURL);
    fields->addRow(lblDescription, edtDescription);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addWidget(okCancel);
    resize(460, 160);

    Caption(m_captions, this, 5983);
    Caption(m_captions, lblName, 5984);
    Caption(m_captions, lblURL, 5985);
    Caption(m_captions, lblDescription, 5986);
    // The captions are applied once here as well, because WatchLanguage fires only on later
    // changes.
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();
    edtName->setFocus();
}

TfrmCounter::~TfrmCounter() = default;

void TfrmCounter::FormResourceManagerResourceChange()
{
    m_captions.Apply();
}

TMarketingEntry TfrmCounter::Entry() const
{
    // Every field is trimmed, so surrounding spaces are never returned, and the first member is
    // always -1.
    return {-1, edtName->text().trimmed(), edtURL->text().trimmed(), edtDescription->text().trimmed()};
}

void TfrmCounter::btnOKClick()
{
    // A nameless entry could not be told apart in the list.
    if (edtName->text().trimmed().isEmpty()) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(5989));
        // Focus goes back to the name, and the dialog stays open.
        edtName->setFocus();
        return;
    }
    accept();
}
