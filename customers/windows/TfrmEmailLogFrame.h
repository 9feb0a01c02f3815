#pragma once

#include "TWindowKit.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class TFolderMonitor;
class TMailLogModel;

// Page "EmailLog" of the customer window: the messages sent (the store's
// "Sent"), waiting (the mail root's "Queue") and failed (the store's
// "BadMail"). The three folders are watched while the page exists, so the
// lists follow the mail service as it moves files.
class TfrmEmailLogFrame : public QWidget
{
    Q_OBJECT

public:
    enum Tab { SentTab = 0, QueueTab = 1, FailedTab = 2 };

    explicit TfrmEmailLogFrame(QWidget* parent = nullptr);
    ~TfrmEmailLogFrame() override;

    // Reads the three folders again.
    void RefreshLists();
    // The current message of the active tab in the user's viewer for e-mail.
    void ShowMessage();
    // Deletes the current message of the active tab at once.
    void DeleteMessage();
    // Starts the mail service unless it runs.
    void ResumeTransmission();

    TMailLogModel* List(Tab tab) const { return m_lists[tab]; }
    QTableView* Grid(Tab tab) const;
    bool IsWatching() const;
    // The wait between a change in a folder and the lists' refresh (ms).
    void SetRefreshDelay(int ms);

    QTabWidget* pcLog = nullptr;
    QLabel* lblSent = nullptr;
    QLabel* lblQueue = nullptr;
    QLabel* lblFailed = nullptr;
    // Why the queued mail waits, when the mail service holds it back.
    QLabel* lblQueueWait = nullptr;
    QTableView* grdSent = nullptr;
    QTableView* grdQueue = nullptr;
    QTableView* grdFailed = nullptr;
    QPushButton* btnResume = nullptr;
    QPushButton* btnShowMessage = nullptr;
    QPushButton* btnDeleteMessage = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* mnuLog = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuDelete = nullptr;

signals:
    void CloseRequested();
    // The lists were read again.
    void Refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString CurrentFile() const;

    TCaptionTable m_captions;
    QString m_mailRoot;
    QString m_settingsFile;
    TMailLogModel* m_lists[3] = {};
    QList<TFolderMonitor*> m_monitors;
};
