/*
 * Asks for the picture to insert, either typed into one field or picked with a file dialog that
 * opens in the folder given to the constructor. OK starts disabled and is enabled only while the
 * trimmed field is non-empty. Browse fills the field, and the textChanged connection then runs the
 * same check. After acceptance the caller reads Picture().
 */
#include "TfrmInsertPicture.h"

#include "TGlobalResourceManager.h"
#include "TOkCancelButtons.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInsertPicture::TfrmInsertPicture(const QString& startFolder, QWidget* parent)
    : QDialog(parent)
    , m_startFolder(startFolder)
{
    setObjectName(QStringLiteral("TfrmInsertPicture"));
    setModal(true);
    setWindowTitle(LangStr(709));
    lblPicture = new QLabel(LangStr(5402), this);
    lblPicture->setObjectName(QStringLiteral("lblPicture"));
    edtPicture = new QLineEdit(this);
    edtPicture->setObjectName(QStringLiteral("edtPicture"));
    lblPicture->setBuddy(edtPicture);
    btnBrowse = new QPushButton(LangStr(278), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmInsertPicture::btnBrowseClick);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    btnOK->setEnabled(false);
    okCancel->Accepting(this);
    connect(edtPicture, &QLineEdit::textChanged, this, [this] { btnOK->setEnabled(!Picture().isEmpty()); });

    auto* field = new QHBoxLayout;
    field->addWidget(edtPicture, 1);
    field->addWidget(btnBrowse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPicture);
    layout->addLayout(field);
    layout->addWidget(okCancel);
    setMinimumWidth(440);
}

QString TfrmInsertPicture::Picture() const
{
    return edtPicture->text().trimmed();
}

void TfrmInsertPicture::btnBrowseClick()
{
    QFileDialog dialog(this, LangStr(709), m_startFolder);
    dialog.setObjectName(QStringLiteral("dlgBrowse"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Extensions are listed in both letter cases so that upper-case file names still match where
    // filter matching is case sensitive.
    dialog.setNameFilter(LangStr(5403) + QStringLiteral(" (*.gif *.jpg *.jpeg *.png *.bmp *.GIF *.JPG *.JPEG *.PNG *.BMP)"));
    // Only the first selected file is used; a cancelled dialog leaves the field as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtPicture->setText(dialog.selectedFiles().first());
}
