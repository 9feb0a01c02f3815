/*
 * Checks that tool numbers from the common database keep rising past deleted rows, restart after
 * the highest stored ToolID when the counter table is empty, and fail with an SQLITE_BUSY error
 * instead of giving a number while another connection holds the write lock. Each test gets a
 * freshly prepared database file.
 */
#include "EQuorvisError.h"
#include "TCommonDatabase.h"
#include "TDatabase.h"
#include "TToolNumbering.h"
#include "TestSupport.h"

#include <QTest>

#include <sqlite3.h>

class tst_ToolNumbering : public QObject
{
    Q_OBJECT

private:
    TTestEnvironment m_env;
    QString m_file;
    std::shared_ptr<TDatabase> m_common;

private slots:
    void init()
    {
        // The counter gives each test its own folder, so no test sees rows left by another.
        static int round = 0;
        m_file = m_env.NewFolder(QStringLiteral("common%1").arg(++round)) + QStringLiteral("/common.db");
        m_common = TDatabase::Open(m_file);
        TCommonDatabase::Prepare(*m_common);
    }
    void cleanup() { m_common.reset(); }

    void numbersStayConsecutiveAcrossDeletes()
    {
        const qint64 a = TToolNumbering::Add(*m_common, QStringLiteral("Accounts"), QStringLiteral("/usr/bin/accounts"));
        const qint64 b = TToolNumbering::Add(*m_common, QStringLiteral("Smith & Sons"), QStringLiteral("/usr/bin/editor"));
        QCOMPARE(b, a + 1);
        TToolNumbering::Remove(*m_common, a);
        TToolNumbering::Remove(*m_common, b);
        // Both earlier rows are gone, yet numbering goes on from b, so deleted numbers are not
        // handed out again.
        const qint64 c = TToolNumbering::Add(*m_common, QStringLiteral("Editor"), QStringLiteral("/usr/bin/editor"));
        const qint64 d = TToolNumbering::Add(*m_common, QStringLiteral("Notes"), QStringLiteral("/usr/bin/notes"));
        QCOMPARE(c, b + 1);
        QCOMPARE(d, c + 1);
        TToolNumbering::Update(*m_common, c, QStringLiteral("Text editor"), QStringLiteral("/usr/bin/vi"));
        QCOMPARE(m_common->Scalar(QStringLiteral("SELECT ToolName FROM InstalledTools WHERE ToolID = ?1"), {c}).toString(),
                 QStringLiteral("Text editor"));
    }

    void emptyCounterStartsAfterTheHighestNumber()
    {
        m_common->Exec(QStringLiteral("INSERT INTO InstalledTools (ToolID, ToolName, ToolFilename) VALUES (7, 'Old', '/bin/true')"));
        m_common->Exec(QStringLiteral("DELETE FROM InstalledToolDir"));
        // Row 7 exists but the counter table is empty, so the first number is 7 + 1 = 8 and the
        // rebuilt counter then gives 9.
        QCOMPARE(TToolNumbering::NextToolID(*m_common), 8);
        QCOMPARE(TToolNumbering::NextToolID(*m_common), 9);
        QCOMPARE(m_common->Scalar(QStringLiteral("SELECT count(*) FROM InstalledToolDir")).toInt(), 1);
    }

    void givesUpAfterTheLastAttempt()
    {
        // Another program holds the common database for writing.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_file).constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, so writes through m_common fail as
        // busy until the ROLLBACK below.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        try {
            TToolNumbering::NextToolID(*m_common, 100);
            QFAIL("a number was given out while the database was locked");
        } catch (const EDatabaseError& e) {
            // Masking with 0xff keeps SQLite's primary result code, so an extended busy code still
            // matches.
            QCOMPARE(e.Code() & 0xff, SQLITE_BUSY);
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Once it lets go, numbering goes on where it was.
        QVERIFY(TToolNumbering::NextToolID(*m_common) > 0);
    }
};

QTEST_GUILESS_MAIN(tst_ToolNumbering)
#include "tst_ToolNumbering.moc"
