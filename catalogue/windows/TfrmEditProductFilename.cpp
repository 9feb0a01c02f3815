/*
 * Edits one product file row, held in m_file, as either a download on this computer or a web
 * address. The constructor builds the type radios, the name with its Browse button, the title and
 * the description, fills them from the row and applies the captions. Switching the type rewrites
 * the name through TdmCategories and enables Browse only for a file. accept writes every field
 * back and saves, keeping the dialog open on an error; reject, or destruction before either has
 * finished, calls Cancel on the row, and m_done keeps it from running twice.
 */
#include "TfrmEditProductFilename.h"

#include "EQuorvisError.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"
#include "TWindowKit.h"
#include "TdmCategories.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmEditProductFilename::TfrmEditProductFilename(QWidget* parent, TRef<TProductFile> file)
    : QDialog(parent), m_file(std::move(file))
{
    setObjectName(QStringLiteral("TfrmEditProductFilename"));
    setModal(true);

    lblFileName = Named<QLabel>(this, "lblFileName");
    edtFileName = Named<QLineEdit>(this, "edtFileName");
    edtFileName->setMaxLength(255);
    lblFileName->setBuddy(edtFileName);
    btnBrowse = Named<QPushButton>(this, "btnBrowse");
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmEditProductFilename::btnBrowseClick);
    lblTitle = Named<QLabel>(this, "lblTitle");
    edtTitle = Named<QLineEdit>(this, "edtTitle");
    edtTitle->setMaxLength(255);
    lblTitle->setBuddy(edtTitle);
    lblDescription = Named<QLabel>(this, "lblDescription");
    txtDescription = Named<QPlainTextEdit>(this, "txtDescription");
    txtDescription->setTabChangesFocus(true);
    lblDescription->setBuddy(txtDescription);
    lblType = Named<QLabel>(this, "lblType");
    rdoFile = Named<QRadioButton>(this, "rdoFile");
    rdoURL = Named<QRadioButton>(this, "rdoURL");
    connect(rdoFile, &QRadioButton::clicked, this, &TfrmEditProductFilename::rdoFileClick);
    connect(rdoURL, &QRadioButton::clicked, this, &TfrmEditProductFilename::rdoURLClick);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    okCancel->Accepting(this);

    auto* name = new QHBoxLayout;
    name->addWidget(edtFileName, 1);
    name->addWidget(btnBrowse);
    auto* type = new QHBoxLayout;
    type->addWidget(rdoFile);
    type->addWidget(rdoURL);
    type->addStretch();
    auto* form = new QFormLayout;
    form->addRow(lblType, type);
    form->addRow(lblFileName, name);
    form->addRow(lblTitle, edtTitle);
    form->addRow(lblDescription, txtDescription);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel);
    resize(540, 320);

    m_captions.AddTitle(this, 5672);
    m_captions.Add(lblFileName, 5673);
    m_captions.Add(btnBrowse, 278);
    m_captions.Add(lblTitle, 5674);
    m_captions.Add(lblDescription, 5632, QStringLiteral(":"));
    m_captions.Add(lblType, 5675);
    m_captions.Add(rdoFile, 5676);
    m_captions.Add(rdoURL, 5677);

    TMessenger::Run([this] {
        edtFileName->setText(m_file->FileName());
        edtTitle->setText(m_file->Title());
        txtDescription->setPlainText(m_file->Description());
        // The stored type is trimmed and compared without case, so "URL", "url" or " Url " select
        // the web address; any other value, an empty one included, selects File.
        const bool url = m_file->FileType().trimmed().compare(QStringLiteral("URL"), Qt::CaseInsensitive) == 0;
        (url ? rdoURL : rdoFile)->setChecked(true);
    });
    // setChecked does not emit clicked, so the click handlers did not run for the loaded type;
    // Browse is enabled here from the checked radio instead.
    btnBrowse->setEnabled(rdoFile->isChecked());

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmEditProductFilename::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

TfrmEditProductFilename::~TfrmEditProductFilename()
{
    // m_done is still false when neither reject nor a successful accept has run, for example after
    // an accept whose save failed, so the row's changes are cancelled here.
    if (!m_done)
        TMessenger::Run([this] { m_file->Cancel(); });
}

void TfrmEditProductFilename::FormResourceManagerResourceChange()
{
    m_captions.Apply();
}

void TfrmEditProductFilename::btnBrowseClick()
{
    // The picker starts at the current name and filters with LangStr(5687) and the pattern *,
    // which matches any file; cancelling it returns an empty string and the name stays as it was.
    const QString file = QFileDialog::getOpenFileName(this, lblFileName->text(), edtFileName->text(), LangStr(5687) + QStringLiteral(" (*)"));
    if (!file.isEmpty())
        edtFileName->setText(file);
}

void TfrmEditProductFilename::rdoFileClick()
{
    // This is the same conversion accept uses for a file, so the box already shows the name that
    // would be saved.
    edtFileName->setText(TdmCategories::LocalFileName(edtFileName->text()));
    btnBrowse->setEnabled(true);
}

void TfrmEditProductFilename::rdoURLClick()
{
    edtFileName->setText(TdmCategories::WebAddress(edtFileName->text()));
    btnBrowse->setEnabled(false);
}

void TfrmEditProductFilename::accept()
{
    try {
        // The text is converted again by the checked type, since it may have been typed after the
        // last switch.
        m_file->SetFileName(rdoURL->isChecked() ? TdmCategories::WebAddress(edtFileName->text())
                                                : TdmCategories::LocalFileName(edtFileName->text()));
        m_file->SetTitle(edtTitle->text());
        m_file->SetDescription(txtDescription->toPlainText());
        m_file->SetFileType(rdoURL->isChecked() ? QStringLiteral("URL") : QStringLiteral("File"));
        // The setters above have already changed the row when the save throws; m_done stays false,
        // so reject or the destructor still cancels those changes.
        TdmCategories::SaveProductFile(*m_file);
    } catch (const EQuorvisError& e) {
        // A missing download: the dialog stays for another file.
        TMessenger::Current().Show(TMessenger::Kind::Warning, e.Message());
        edtFileName->setFocus();
        return;
    } catch (const std::exception& e) {
        // Any other failure is shown as an error and likewise keeps the dialog open, without
        // moving the focus.
        TMessenger::Current().Show(TMessenger::Kind::Error, QString::fromStdString(e.what()));
        return;
    }
    // This is set only after a successful save, so the destructor does not cancel the saved row.
    m_done = true;
    QDialog::accept();
}

void TfrmEditProductFilename::reject()
{
    // m_done is set after Cancel, so the destructor does not cancel the row a second time.
    TMessenger::Run([this] { m_file->Cancel(); });
    m_done = true;
    QDialog::reject();
}
