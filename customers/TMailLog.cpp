/*
 * Backs the mail log view: TMailLogModel lists one folder's message files with headers read by
 * TMailHeaders::ReadForLog, and TFolderMonitor signals when that folder changes so the view can
 * call Refill. The model holds only a snapshot; its rows change only on Refill.
 */
#include "TMailLog.h"

#include "TGlobalResourceManager.h"
#include "TPaths.h"

#include <QDir>

TMailLogModel::TMailLogModel(QString folder, bool failed, QObject* parent)
    : QAbstractTableModel(parent), m_folder(TPaths::WithTrailingSlash(folder)), m_failed(failed)
{
}

void TMailLogModel::Refill()
{
    beginResetModel();
    m_rows.clear();
    const QDir dir(m_folder);
    // Hidden and system files are listed too; sorting by name puts names from
    // TMailQueue::NewFileName, which begin with a UTC time, oldest first.
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        m_rows.append({TMailHeaders::ReadForLog(dir.filePath(name)), name});
    endResetModel();
}

QString TMailLogModel::FileName(int row) const
{
    // Out-of-range rows, -1 for no selection included, give an empty name, which FilePath turns
    // into an empty path.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).file : QString();
}

QString TMailLogModel::FilePath(int row) const
{
    const QString name = FileName(row);
    return name.isEmpty() ? QString() : m_folder + name;
}

int TMailLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TMailLogModel::columnCount(const QModelIndex& parent) const
{
    // The Reason column exists only in a failed-mail list, so other lists show three columns.
    return parent.isValid() ? 0 : (m_failed ? 4 : 3);
}

QVariant TMailLogModel::data(const QModelIndex& index, int role) const
{
    // Display and tooltip get the same text, so a cut-off cell can be read in full.
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    const TMailHeaders& h = m_rows.at(index.row()).headers;
    switch (index.column()) {
    case Subject:
        return h.subject;
    case To:
        return h.to;
    case From:
        return h.from;
    case Reason:
        // The service's own reason when it left one.
        return h.reason.isEmpty() ? LangStr(1316) : h.reason;
    }
    return QVariant();
}

QVariant TMailLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Subject:
        return LangStr(5710);
    case To:
        return LangStr(5711);
    case From:
        return LangStr(5712);
    case Reason:
        return LangStr(5713);
    }
    return QVariant();
}

TFolderMonitor::TFolderMonitor(const QString& folder, QObject* parent)
    : QObject(parent)
{
    QDir().mkpath(folder);
    m_watcher.addPath(folder);
    m_delay.setSingleShot(true);
    m_delay.setInterval(1000);
    // A change while the timer runs does not restart it, so a burst gives one Changed about a
    // second after its first change, not its last.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!m_delay.isActive())
            m_delay.start();
    });
    connect(&m_delay, &QTimer::timeout, this, &TFolderMonitor::Changed);
}
