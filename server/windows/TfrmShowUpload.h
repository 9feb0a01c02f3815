#pragma once

#include "TProgress.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class TBusyGuard;
class TFormResourceManager;

// The progress of a send to the secure server: which step of how many runs,
// and Cancel, which stops the request on its way and ends the run. While it
// is shown the program counts as busy, so the main window starts nothing else.
class TfrmShowUpload : public QDialog, public TProgress
{
    Q_OBJECT

public:
    explicit TfrmShowUpload(QWidget* parent = nullptr);
    ~TfrmShowUpload() override;

    // What Cancel does besides closing the dialog; stops the running request unless set.
    std::function<void()> onCancel;

    // TProgress: Start shows the dialog, SetText the step line, SetPosition
    // the bar; Finish closes it.
    void Start(const QString& caption, int maximum, bool cancellable) override;
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    void SetText(const QString& text) override;
    bool Cancelled() const override { return m_cancelled; }
    void Finish() override;

    QLabel* lblHeadline = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblStep = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormResourceManagerResourceChange();
    void btnCancelClick();

    TFormResourceManager* FormResourceManager = nullptr;
    std::unique_ptr<TBusyGuard> m_busy;
    bool m_cancelled = false;
};
