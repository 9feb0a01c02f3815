/*
 * Runs one upload in a modal log window and holds the upload button's path that leads to it.
 * StartUpload asks for credentials, checks the settings with TSiteUpload::Refusal, fixes what to
 * send and runs the window; only an accepted window goes on to open the send-to-server window.
 * Inside, showing the window arms a single-shot timer whose handler calls TSiteUpload::Run, whose
 * log and file callbacks feed the window. Three flags, running, finished and close caption, decide
 * what Cancel, Escape and the close box do at each stage.
 */
#include "TfrmFTPDir.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TFTPSite.h"
#include "TFTPSites.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TUploadFiles.h"
#include "TfrmGetFTPSettings.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TfrmFTPDir::TfrmFTPDir(TFTPSites& sites, TUploadFiles& files, const TUploadSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_upload(sites, files)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("TfrmFTPDir"));
    setModal(true);

    lblLocalDir = new QLabel(this);
    lblLocalDir->setObjectName(QStringLiteral("lblLocalDir"));
    edtLocalDir = new QLineEdit(this);
    edtLocalDir->setObjectName(QStringLiteral("edtLocalDir"));
    edtLocalDir->setReadOnly(true);
    edtLocalDir->setText(QDir::toNativeSeparators(settings.localRoot));
    lblLocalDir->setBuddy(edtLocalDir);
    memStatus = new QPlainTextEdit(this);
    memStatus->setObjectName(QStringLiteral("memStatus"));
    memStatus->setReadOnly(true);
    memStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextFormat(Qt::PlainText);
    // The copy animation: moves while files travel.
    aniCopy = new QProgressBar(this);
    aniCopy->setObjectName(QStringLiteral("aniCopy"));
    // A range of 0 to 1 shows an idle bar; the timer handler sets 0 to 0, which Qt draws as a
    // moving busy bar, and restores this afterwards.
    aniCopy->setRange(0, 1);
    aniCopy->setTextVisible(false);
    aniCopy->setMaximumWidth(160);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmFTPDir::btnCancelClick);
    tmrStart = new QTimer(this);
    tmrStart->setObjectName(QStringLiteral("tmrStart"));
    tmrStart->setSingleShot(true);
    // The upload starts from this timer rather than from showEvent itself, so the window has
    // appeared before Run is called.
    tmrStart->setInterval(400);
    connect(tmrStart, &QTimer::timeout, this, &TfrmFTPDir::tmrStartTimer);

    auto* folder = new QHBoxLayout;
    folder->addWidget(lblLocalDir);
    folder->addWidget(edtLocalDir, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(aniCopy);
    bottom->addWidget(lblFile, 1);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folder);
    layout->addWidget(memStatus, 1);
    layout->addLayout(bottom);
    resize(640, 420);

    // The upload reports through these callbacks; every log line passes through Log, which watches
    // for the end marker.
    m_upload.onLog = [this](const QString& line) { Log(line); };
    m_upload.onFileLabel = [this](const QString& text) { lblFile->setText(text); };

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmFTPDir::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

TfrmFTPDir::~TfrmFTPDir() = default;

void TfrmFTPDir::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(1060) + QStringLiteral(" [") + m_settings.host + u']');
    lblLocalDir->setText(LangStr(484));
    // Ended is checked so a relabel after the upload still reads Close, not Cancel.
    btnCancel->setText(Ended() ? LangStr(1076) : LangStr(99));
}

bool TfrmFTPDir::Ended() const
{
    return m_closeCaption;
}

void TfrmFTPDir::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show made by the program, not a spontaneous one from the window system, arms the
    // timer, and never while an upload is pending, running or done, so showing the window again
    // cannot start a second upload.
    if (m_startWhenShown && !event->spontaneous() && !m_running && !m_finished && !tmrStart->isActive())
        tmrStart->start();
}

void TfrmFTPDir::Log(const QString& line)
{
    // At 201 blocks the log is wiped before the new line is added, so it restarts with that line
    // instead of growing without limit.
    if (memStatus->blockCount() >= MaxLogLines)
        memStatus->clear();
    memStatus->appendPlainText(line);
    // Scrolled to the bottom to keep the newest line in view.
    memStatus->verticalScrollBar()->setValue(memStatus->verticalScrollBar()->maximum());
    // The end of the upload (or of its connection) shows in the log: the button closes from then on.
    if (line.contains(LangStr(919))) {
        m_closeCaption = true;
        btnCancel->setText(LangStr(1076));
    }
}

void TfrmFTPDir::tmrStartTimer()
{
    // Cancelled before it began: nothing to do.
    if (m_closeCaption || m_running)
        return;
    // Marked running before Run, so a Cancel press meanwhile asks the upload to stop instead of
    // closing the window.
    m_running = true;
    aniCopy->setRange(0, 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Run returns only when the upload is over; the summary is kept for Summary() and the success
    // test below.
    m_summary = m_upload.Run(m_settings);
    QApplication::restoreOverrideCursor();
    m_running = false;
    // Finished and close caption together make the next Cancel press close the window.
    m_finished = true;
    m_closeCaption = true;
    btnCancel->setText(LangStr(1076));
    aniCopy->setRange(0, 1);
    lblFile->clear();
    // Success accepts, which StartUpload needs to go on; failure leaves the window open on its
    // log.
    if (m_summary.Succeeded())
        accept();
}

void TfrmFTPDir::btnCancelClick()
{
    // Not yet started: the timer may still be pending, so it is stopped before the window closes.
    if (!m_running && !m_finished) {
        // Before the upload has begun there is nothing to cancel: the window just closes.
        tmrStart->stop();
        m_closeCaption = true;
        QDialog::reject();
        return;
    }
    // Running and not yet cancelled: asks the upload to stop, tells the user and turns the button
    // into Close; a further press while Run is still busy does nothing.
    if (!m_closeCaption) {
        m_upload.Cancel();
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(926));
        m_closeCaption = true;
        btnCancel->setText(LangStr(1076));
        return;
    }
    // The upload unwinds first when it is still on its way out.
    if (!m_running)
        QDialog::reject();
}

// Routing rejection through the button keeps Escape and the close box from closing the window in
// the middle of an upload.
void TfrmFTPDir::reject()
{
    // Escape and the close box do what the button does.
    btnCancelClick();
}

void TfrmFTPDir::StartUpload(QWidget* owner, const TFTPSite& site, const QString& localRoot, bool onlyChanged,
                             bool includeHtml, bool includeImages)
{
    // Making sure the Internet connection is up is the system's own business here.
    TUploadSettings settings = TUploadSettings::ForSite(site, localRoot);
    // A cancelled prompt ends everything here, before any check or window.
    if (!TfrmGetFTPSettings::Execute(owner, settings.userName, settings.password))
        return;
    // A non-empty refusal is the error to show, and the window is not opened.
    const QString refusal = TSiteUpload::Refusal(settings);
    if (!refusal.isEmpty()) {
        TMessenger::Current().Show(TMessenger::Kind::Error, refusal);
        return;
    }
    settings.onlyChanged = onlyChanged;
    // Only-changed forces both kinds on: with onlyChanged true and includeHtml false, includeHtml
    // still ends up true.
    settings.includeHtml = onlyChanged || includeHtml;
    settings.includeImages = onlyChanged || includeImages;
    TApp& app = TApp::Instance();
    TfrmFTPDir window(*app.FTPSites(), *app.UploadFiles(), settings, owner);
    // In this file accept is only called after a successful upload, so anything else stops here.
    if (window.exec() != QDialog::Accepted)
        return;
    // The shop online now sells what the pages show: the secure server's
    // checkout must price its carts the same way.
    TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SendToServer), owner, 2);
}
