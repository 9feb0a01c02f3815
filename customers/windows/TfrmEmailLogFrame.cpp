/*
 * Shows three lists of mail files (sent, queued and failed), one tab each, and lets the merchant
 * open or delete the current file or start the mail service. Each tab pairs a grid with a
 * TMailLogModel that reads one folder. m_lists is indexed by the Tab values, so the tab order, the
 * list order and the Grid mapping must stay in step. RefreshLists rereads every folder that is
 * set, and when a store is open a TFolderMonitor for each folder calls it again after changes. The
 * mail root and the settings file are read once here and used for the queue folder, the wait text
 * and resuming.
 */
#include "TfrmEmailLogFrame.h"

#include "TApp.h"
#include "TCustomerLook.h"
#include "TGlobalResourceManager.h"
#include "TMailLog.h"
#include "TMailQueue.h"
#include "TMailService.h"
#include "TMailSettings.h"
#include "TMessenger.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

TfrmEmailLogFrame::TfrmEmailLogFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmEmailLogFrame"));
    m_settingsFile = MailSettingsFile();
    m_mailRoot = TMailSettings::Read(m_settingsFile).MailRoot();
    TApp& app = TApp::Instance();
    // Without an open store the Sent and Failed folders are left empty, and RefreshLists then
    // skips them.
    const QString store = app.IsOpen() ? app.StoreFolder() : QString();

    pcLog = new QTabWidget(this);
    pcLog->setObjectName(QStringLiteral("pcLog"));
    // The order of this table is the tab order and the m_lists order, matching SentTab, QueueTab
    // and FailedTab; labelMember and gridMember point at the members each row fills in.
    const struct {
        const char* page;
        const char* label;
        const char* grid;
        QString folder;
        bool failed;
        QLabel** labelMember;
        QTableView** gridMember;
    } tabs[] = {{"tsSent", "lblSent", "grdSent", store.isEmpty() ? QString() : MailFolders::Sent(store), false, &lblSent, &grdSent},
                {"tsQueue", "lblQueue", "grdQueue", MailFolders::Queue(m_mailRoot), false, &lblQueue, &grdQueue},
                {"tsFailed", "lblFailed", "grdFailed", store.isEmpty() ? QString() : MailFolders::BadMail(store), true, &lblFailed, &grdFailed}};
    int index = 0;
    for (const auto& t : tabs) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1StringView(t.page));
        auto* label = new QLabel(page);
        label->setObjectName(QLatin1StringView(t.label));
        label->setWordWrap(true);
        auto* grid = new QTableView(page);
        grid->setObjectName(QLatin1StringView(t.grid));
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->hide();
        grid->setWordWrap(false);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        grid->installEventFilter(this);
        // The failed flag is set only for the BadMail list.
        auto* list = new TMailLogModel(t.folder, t.failed, this);
        grid->setModel(list);
        grid->horizontalHeader()->resizeSection(0, 220);
        grid->horizontalHeader()->resizeSection(1, 170);
        grid->horizontalHeader()->resizeSection(2, 170);
        // index follows the table order, so m_lists[QueueTab] is the queue's list.
        m_lists[index++] = list;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(label);
        layout->addWidget(grid, 1);
        pcLog->addTab(page, QString());
        *t.labelMember = label;
        *t.gridMember = grid;
        // Only the Queue page gets the wait label, inserted between its caption and its grid; it
        // stays hidden until RefreshLists has a reason to show.
        if (t.labelMember == &lblQueue) {
            lblQueueWait = new QLabel(page);
            lblQueueWait->setObjectName(QStringLiteral("lblQueueWait"));
            lblQueueWait->setWordWrap(true);
            lblQueueWait->setStyleSheet(QStringLiteral("color: #9a3412;"));
            lblQueueWait->hide();
            layout->insertWidget(1, lblQueueWait);
        }
        connect(grid, &QTableView::doubleClicked, this, &TfrmEmailLogFrame::ShowMessage);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            // No menu appears over an empty grid, so Open and Delete always have a row to act on.
            if (grid->model()->rowCount() == 0)
                return;
            mnuLog->popup(grid->viewport()->mapToGlobal(at));
        });
    }

    mnuLog = new QMenu(this);
    mnuLog->setObjectName(QStringLiteral("mnuLog"));
    mnuOpen = mnuLog->addAction(QString(), this, &TfrmEmailLogFrame::ShowMessage);
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuLog->setDefaultAction(mnuOpen);
    mnuDelete = mnuLog->addAction(QString(), this, &TfrmEmailLogFrame::DeleteMessage);
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));

    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1StringView(name));
        b->setAutoDefault(false);
        return b;
    };
    btnResume = button("btnResume");
    btnShowMessage = button("btnShowMessage");
    btnDeleteMessage = button("btnDeleteMessage");
    btnClose = button("btnClose");
    connect(btnResume, &QPushButton::clicked, this, &TfrmEmailLogFrame::ResumeTransmission);
    connect(btnShowMessage, &QPushButton::clicked, this, &TfrmEmailLogFrame::ShowMessage);
    connect(btnDeleteMessage, &QPushButton::clicked, this, &TfrmEmailLogFrame::DeleteMessage);
    connect(btnClose, &QPushButton::clicked, this, &TfrmEmailLogFrame::CloseRequested);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnResume);
    buttons->addStretch();
    buttons->addWidget(btnShowMessage);
    buttons->addWidget(btnDeleteMessage);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcLog, 1);
    layout->addLayout(buttons);

    m_captions.AddTab(pcLog, SentTab, 5766);
    m_captions.AddTab(pcLog, QueueTab, 5767);
    m_captions.AddTab(pcLog, FailedTab, 5768);
    Caption(m_captions, lblSent, 5769);
    Caption(m_captions, lblQueue, 5770);
    Caption(m_captions, lblFailed, 5771);
    Caption(m_captions, btnResume, 5772);
    Caption(m_captions, btnShowMessage, 5773);
    Caption(m_captions, btnDeleteMessage, 5774);
    Caption(m_captions, btnClose, 205);
    Caption(m_captions, mnuOpen, 5775);
    Caption(m_captions, mnuDelete, 5776);
    // On a language change the captions are applied again, and every header section of each list
    // is announced as changed so the grids fetch their headers anew.
    WatchLanguage(this, [this] {
        m_captions.Apply();
        for (TMailLogModel* list : m_lists)
            emit list->headerDataChanged(Qt::Horizontal, 0, list->columnCount() - 1);
    });
    m_captions.Apply();

    RefreshLists();
    // Monitors are made only with a store open; then each of the three lists, the queue's
    // included, is watched.
    if (!store.isEmpty()) {
        for (TMailLogModel* list : m_lists) {
            auto* monitor = new TFolderMonitor(list->Folder(), this);
            connect(monitor, &TFolderMonitor::Changed, this, &TfrmEmailLogFrame::RefreshLists);
            m_monitors.append(monitor);
        }
    }
}

TfrmEmailLogFrame::~TfrmEmailLogFrame() = default;

QTableView* TfrmEmailLogFrame::Grid(Tab tab) const
{
    return tab == SentTab ? grdSent : tab == QueueTab ? grdQueue : grdFailed;
}

// True only when there is at least one monitor and each of them reports that it is watching;
// without a store this is false.
bool TfrmEmailLogFrame::IsWatching() const
{
    if (m_monitors.isEmpty())
        return false;
    for (TFolderMonitor* m : m_monitors)
        if (!m->IsWatching())
            return false;
    return true;
}

void TfrmEmailLogFrame::SetRefreshDelay(int ms)
{
    for (TFolderMonitor* m : m_monitors)
        m->SetDelay(ms);
}

void TfrmEmailLogFrame::RefreshLists()
{
    for (int tab = SentTab; tab <= FailedTab; ++tab) {
        TMailLogModel* list = m_lists[tab];
        // Folders that are empty or just the root "/" are skipped, and their lists keep whatever
        // rows they had.
        if (list->Folder().isEmpty() || list->Folder() == QLatin1StringView("/"))
            continue;
        list->Refill();
        // After a refill the first row becomes current, so the menu, the buttons and Enter have a
        // target.
        if (list->rowCount() > 0)
            Grid(Tab(tab))->setCurrentIndex(list->index(0, 0));
    }
    // The wait text is asked for only while mail is queued; with an empty queue the label is
    // emptied and hidden.
    const QString wait = m_lists[QueueTab]->rowCount() > 0 ? TMailService::WaitText(m_mailRoot) : QString();
    lblQueueWait->setText(wait);
    lblQueueWait->setVisible(!wait.isEmpty());
    emit Refreshed();
}

QString TfrmEmailLogFrame::CurrentFile() const
{
    // The active tab's index is used as a Tab, which holds because the tabs were added in Tab
    // order.
    const Tab tab = Tab(pcLog->currentIndex());
    const QModelIndex current = Grid(tab)->currentIndex();
    // Empty when the active grid has no current row, and the callers then do nothing.
    return current.isValid() ? m_lists[tab]->FilePath(current.row()) : QString();
}

void TfrmEmailLogFrame::ShowMessage()
{
    const QString file = CurrentFile();
    if (!file.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TfrmEmailLogFrame::DeleteMessage()
{
    const QString file = CurrentFile();
    // The file is removed without asking; the list changes only when the folders are read again.
    if (!file.isEmpty())
        QFile::remove(file);
}

void TfrmEmailLogFrame::ResumeTransmission()
{
    // Uses the mail root and the settings file read when the page was built.
    TMessenger::Run([this] { TMailService::Connect(m_mailRoot, m_settingsFile); });
}

bool TfrmEmailLogFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Delete and Enter are consumed only for the three grids; all other keys and widgets go on as
    // usual.
    if (event->type() == QEvent::KeyPress && (watched == grdSent || watched == grdQueue || watched == grdFailed)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            DeleteMessage();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ShowMessage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
