#pragma once

#include "TSiteUpload.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TFTPSite;
class TFTPSites;
class TFormResourceManager;
class TUploadFiles;

// The upload window: the build folder, the log of the upload, the file being
// sent, and Cancel, which becomes Close when the upload has ended. The upload
// starts 400 ms after the window is shown; an upload without errors closes
// the window, one with errors leaves it open on its log.
class TfrmFTPDir : public QDialog
{
    Q_OBJECT

public:
    // The log holds at most this many lines; the next one starts it afresh.
    static constexpr int MaxLogLines = 201;

    TfrmFTPDir(TFTPSites& sites, TUploadFiles& files, const TUploadSettings& settings, QWidget* parent = nullptr);
    ~TfrmFTPDir() override;

    // The upload button's whole path: the credential prompt, the checks
    // (an error message and no window when one fails), the window and its
    // upload. Nothing when the prompt is cancelled.
    static void StartUpload(QWidget* owner, const TFTPSite& site, const QString& localRoot, bool onlyChanged,
                            bool includeHtml, bool includeImages);

    // Off: the window waits to be told (pictures of the window).
    void SetStartWhenShown(bool start) { m_startWhenShown = start; }
    void Log(const QString& line);
    const TUploadSummary& Summary() const { return m_summary; }
    bool Finished() const { return m_finished; }
    TSiteUpload& Upload() { return m_upload; }

    QLabel* lblLocalDir = nullptr;
    QLineEdit* edtLocalDir = nullptr;
    QPlainTextEdit* memStatus = nullptr;
    QLabel* lblFile = nullptr;
    QProgressBar* aniCopy = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* tmrStart = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormResourceManagerResourceChange();
    void tmrStartTimer();
    void btnCancelClick();
    bool Ended() const;

    TSiteUpload m_upload;
    TUploadSettings m_settings;
    TUploadSummary m_summary;
    bool m_startWhenShown = true;
    bool m_running = false;
    bool m_finished = false;
    bool m_closeCaption = false;
    TFormResourceManager* FormResourceManager = nullptr;
};
