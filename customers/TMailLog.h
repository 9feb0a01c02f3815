#pragma once

#include "TMailMessage.h"

#include <QAbstractTableModel>
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// One folder of messages as the mail log lists it: a row per "*.eml" file
// with its Subject, To and From (and, for failed mail, the reason), read
// from the file's first bytes (TMailHeaders::ReadForLog).
class TMailLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Subject, To, From, Reason };

    TMailLogModel(QString folder, bool failed, QObject* parent = nullptr);

    const QString& Folder() const { return m_folder; }
    bool IsFailedList() const { return m_failed; }
    // Empties the list and reads the folder again.
    void Refill();
    // The file of a row, without its folder; empty for no row.
    QString FileName(int row) const;
    QString FilePath(int row) const;
    const TMailHeaders& Headers(int row) const { return m_rows.at(row).headers; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        TMailHeaders headers;
        QString file;
    };
    QString m_folder;
    bool m_failed;
    QList<Row> m_rows;
};

// Watches one folder of the mail log (not its sub-folders) for files that
// come, go or change, and tells of it a second later, once for a burst of
// changes. The folder is made when it does not exist; a folder that cannot
// be watched is simply not watched.
class TFolderMonitor : public QObject
{
    Q_OBJECT

public:
    explicit TFolderMonitor(const QString& folder, QObject* parent = nullptr);
    bool IsWatching() const { return !m_watcher.directories().isEmpty(); }
    // The wait between a change and its signal, in milliseconds.
    void SetDelay(int ms) { m_delay.setInterval(ms); }

signals:
    void Changed();

private:
    QFileSystemWatcher m_watcher;
    QTimer m_delay;
};
