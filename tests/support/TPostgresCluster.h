#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A throwaway PostgreSQL 15 cluster for one test program: made with initdb in
// a temporary folder and listening only on a Unix socket there, stopped and
// removed when it goes. PostgreSQL refuses to run as root, so a test run as
// root runs the cluster as the user "nobody".
class TPostgresCluster
{
public:
    TPostgresCluster() = default;
    ~TPostgresCluster();
    TPostgresCluster(const TPostgresCluster&) = delete;
    TPostgresCluster& operator=(const TPostgresCluster&) = delete;

    // False with ErrorString() when the cluster did not come up; Unavailable()
    // is then true when this machine cannot run one at all (root without a
    // way to become another user), not because something went wrong.
    bool Start();
    bool Unavailable() const { return m_unavailable; }
    const QString& ErrorString() const { return m_error; }

    // The URL of a new, empty database of that name (one made before under
    // that name is dropped first).
    QString NewDatabase(const QString& name);
    // The URL of a database of the cluster, as the server's "store =" takes it.
    QString Url(const QString& database) const;

    // The programs of PostgreSQL 15 ($QUORVIS_PG_BIN, else Debian's folder).
    static QString Programs();

private:
    bool Run(const QString& program, const QStringList& arguments, int timeout, QString* output = nullptr);
    void Stop();

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_runAs;
    bool m_running = false;
    bool m_unavailable = false;
    QString m_error;
};
