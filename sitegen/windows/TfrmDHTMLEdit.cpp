/*
 * A main window that edits the body of one HTML file in a TfraWebPageEdit frame and writes the
 * whole document back. Open reads the file through TPageFile, keeps the full text in m_document
 * and the body as last read or saved in m_savedBody, and hands that body to the frame. Save
 * splices the frame's current body into m_document and writes it atomically as the page's own
 * bytes. Modified compares the frame's text with m_savedBody, and closeEvent uses it to offer
 * saving, discarding or staying open. Captions come from LangStr and are set again on each
 * resource change and after Open.
 */
#include "TfrmDHTMLEdit.h"

#include "TApp.h"
#include "TFileWriter.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TWebPageText.h"
#include "TfraWebPageEdit.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>

TfrmDHTMLEdit::TfrmDHTMLEdit(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TfrmDHTMLEdit"));
    fraWebPageEdit = new TfraWebPageEdit(this);
    fraWebPageEdit->setObjectName(QStringLiteral("fraWebPageEdit"));
    setCentralWidget(fraWebPageEdit);
    mnuFile = menuBar()->addMenu(QString());
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSave = mnuFile->addAction(QString(), this, &TfrmDHTMLEdit::mnuSaveClick);
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuSave->setShortcut(QKeySequence::Save);
    mnuFile->addSeparator();
    mnuClose = mnuFile->addAction(QString(), this, &QWidget::close);
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    resize(820, 600);

    FormResourceManager = new TFormResourceManager(this);
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmDHTMLEdit::FormResourceManagerResourceChange);
    // Called once directly so the menu and title have text before any change signal arrives.
    FormResourceManagerResourceChange();
}

void TfrmDHTMLEdit::FormResourceManagerResourceChange()
{
    // The file name prefixes the title only once a file is open; for example "/site/index.htm"
    // gives "index.htm - " before the caption.
    const QString name = m_file.isEmpty() ? QString() : QFileInfo(m_file).fileName() + QStringLiteral(" - ");
    setWindowTitle(name + LangStr(1440));
    mnuFile->setTitle(LangStr(5404));
    mnuSave->setText(LangStr(5405));
    mnuClose->setText(LangStr(205));
}

bool TfrmDHTMLEdit::Open(const QString& file, QString* error)
{
    QFile f(file);
    // Opening read-only first gives a readable reason from QFile before TPageFile reads anything;
    // m_file and the frame stay as they were on failure.
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = LangStr(5406).arg(file, f.errorString());
        return false;
    }
    f.close();
    // A page is read in the encoding its editor saved it in; without a store
    // open, the code page of a shop whose language names none of its own.
    TApp& app = TApp::Instance();
    m_page = TPageFile::Read(file, app.IsOpen() ? app.Merchant()->LanguageID() : 0);
    m_file = QFileInfo(file).absoluteFilePath();
    m_document = m_page.text;
    // This body is the baseline that Modified compares the frame against.
    m_savedBody = TWebPageText::ExtractBody(m_document);
    fraWebPageEdit->BaseFolder = QFileInfo(m_file).absolutePath();
    fraWebPageEdit->SetFirstText(m_savedBody);
    FormResourceManagerResourceChange();
    return true;
}

bool TfrmDHTMLEdit::Modified()
{
    // With no file opened this is always false, so closing an empty window asks nothing.
    return !m_file.isEmpty() && fraWebPageEdit->GetFirstText() != m_savedBody;
}

bool TfrmDHTMLEdit::Save(QString* error)
{
    const QString body = fraWebPageEdit->GetFirstText();
    // Only the body is replaced; everything else in m_document is kept as read.
    const QString document = TWebPageText::ReplaceBody(m_document, body);
    QString reason;
    // On failure m_document and m_savedBody keep their old values, so Modified stays true and
    // closing still asks.
    if (!TFileWriter::WriteAtomically(m_file, m_page.Bytes(document), &reason)) {
        if (error)
            *error = LangStr(5407).arg(m_file, reason);
        return false;
    }
    // Updated only after the write succeeded, making the saved body the new baseline.
    m_document = document;
    m_savedBody = body;
    return true;
}

void TfrmDHTMLEdit::mnuSaveClick()
{
    QString error;
    if (!Save(&error))
        TMessenger::Current().Show(TMessenger::Kind::Error, error);
}

void TfrmDHTMLEdit::closeEvent(QCloseEvent* event)
{
    if (Modified()) {
        // Yes saves before closing, No closes and drops the edits, Cancel keeps the window open.
        const auto answer = QMessageBox::question(this, windowTitle(), LangStr(5408),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        QString error;
        // A failed save shows the reason and keeps the window open, so the edits are not lost.
        if (answer == QMessageBox::Yes && !Save(&error)) {
            TMessenger::Current().Show(TMessenger::Kind::Error, error);
            event->ignore();
            return;
        }
    }
    event->accept();
}
