/*
 * Edits and tests an ODBC connection string for a custom import source. The test uses the text as
 * typed and asks for a password through AskPassword when the data source needs one.
 * ConnectionString and accept, by contrast, work with the string stripped of any password.
 */
#include "TfrmConnection.h"

#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOdbcSource.h"
#include "TOkCancelButtons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmConnection::TfrmConnection(QWidget* parent, const QString& connectionString) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgConnection"));
    lblConnection = Named<QLabel>(this, "lblConnection");
    lblConnection->setWordWrap(true);
    edtConnection = Named<QLineEdit>(this, "edtConnection");
    edtConnection->setText(connectionString);
    lblConnection->setBuddy(edtConnection);
    btnTest = Named<QPushButton>(this, "btnTest");
    lblResult = Named<QLabel>(this, "lblResult");
    lblResult->setWordWrap(true);
    lblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    okCancel->Accepting(this);

    auto* test = new QHBoxLayout;
    test->addWidget(btnTest);
    test->addWidget(lblResult, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblConnection);
    layout->addWidget(edtConnection);
    layout->addLayout(test);
    layout->addStretch();
    layout->addWidget(okCancel);
    resize(520, 200);

    // OK stays disabled while the trimmed text is empty, for example a string of spaces only.
    const auto enable = [this] { btnOK->setEnabled(!edtConnection->text().trimmed().isEmpty()); };
    // Editing the string clears the last test result, which no longer describes it.
    connect(edtConnection, &QLineEdit::textChanged, this, [this, enable] {
        lblResult->clear();
        enable();
    });
    connect(btnTest, &QPushButton::clicked, this, &TfrmConnection::btnTestClick);
    enable();

    Caption(m_captions, this, 5942);
    m_captions.Add(lblConnection, 5963);
    m_captions.Add(btnTest, 5961);
    WatchLanguage(this, [this] { m_captions.Apply(); });
    m_captions.Apply();
}

QString TfrmConnection::ConnectionString() const
{
    // The trimmed text minus any password. accept compares it with the typed text to see whether a
    // password was present.
    return TOdbcSource::WithoutPassword(edtConnection->text().trimmed());
}

std::optional<QString> TfrmConnection::AskPassword(QWidget* parent)
{
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("dlgPassword"));
    box.setWindowTitle(LangStr(5942));
    box.setLabelText(LangStr(5960));
    box.setTextEchoMode(QLineEdit::Password);
    box.setOkButtonText(LangStr(100));
    box.setCancelButtonText(LangStr(99));
    // Cancel gives nullopt, which differs from an empty password accepted with OK.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void TfrmConnection::btnTestClick()
{
    // The string as typed, a password in it included: the merchant tries
    // what was typed, and only the saved string loses the password.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString reason = TOdbcSource::Test({edtConnection->text().trimmed(), [this] { return AskPassword(this); }});
    QApplication::restoreOverrideCursor();
    // An empty reason means success and shows the success caption. Otherwise the driver's reason
    // is shown, selectable for copying.
    lblResult->setText(reason.isEmpty() ? LangStr(5962) : reason);
}

void TfrmConnection::accept()
{
    // When stripping changed the string, the merchant is told before the dialog closes, because
    // the saved string differs from what was typed.
    if (ConnectionString() != edtConnection->text().trimmed())
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(5964));
    QDialog::accept();
}
