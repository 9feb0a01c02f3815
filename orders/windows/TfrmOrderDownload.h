#pragma once

#include "TCredentialsDialog.h"
#include "TOrderDownload.h"
#include "TProgress.h"
#include "TWindowLook.h"

#include <memory>

class QProgressBar;
class TBusyGuard;
class TFormResourceManager;

// "Download Orders": the account's user name and password, then the download
// with its progress ("Order 2 of 5"). Cancel stops a running download; what
// was stored stays. The outcome is shown in the server message window.
class TfrmOrderDownload : public TCredentialsDialog, public TProgress
{
    Q_OBJECT

public:
    explicit TfrmOrderDownload(QWidget* parent = nullptr);
    ~TfrmOrderDownload() override;

    // Shows the window modally; true when a download ran.
    static bool Execute(QWidget* owner);
    const TOrderDownloadResult& Result() const { return m_result; }

    // TProgress: the window's own bar and label.
    void Start(const QString& caption, int maximum, bool cancellable) override;
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    void SetText(const QString& text) override;
    bool Cancelled() const override { return m_cancelled; }
    void Finish() override;

    QLabel* const lblUserName;
    QLabel* const lblPassword;
    QLineEdit* const edtUserName;
    QLineEdit* const edtPassword;
    QProgressBar* pbProgress = nullptr;
    QLabel* lblProgress = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void FormResourceManagerResourceChange();
    void btnOKClick();
    void SetInputEnabled(bool enabled);

    TFormResourceManager* FormResourceManager = nullptr;
    TCaptionTable m_captions;
    TOrderDownloadResult m_result;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_ran = false;
    std::unique_ptr<TBusyGuard> m_busy;
};
