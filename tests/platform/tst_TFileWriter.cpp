/*
 * Tests TFileWriter. WriteIfChanged writes only when the bytes differ, makes missing folders, and
 * throws EQuorvisError when it cannot write, while WriteAtomically reports the reason through an
 * error string. CopyKeepingDate gives the copy the source's modification time and skips a target
 * whose size and time already match. Each write and copy test runs once per Flush mode, in its own
 * subfolder of one shared temporary folder, and checks that no *.tmp* file is left. Times are set
 * and read to the nanosecond through POSIX stat and utimensat.
 */
#include "EQuorvisError.h"
#include "TFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Flush = TFileWriter::Flush;
// Lets Flush values sit in QTest data columns.
Q_DECLARE_METATYPE(TFileWriter::Flush)

namespace {

QByteArray Read(const QString& file)
{
    QFile f(file);
    // "<missing>" keeps a missing file from comparing equal to empty contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct timespec ModifiedAt(const QString& file)
{
    // Zeroed first, so a failed stat gives time zero rather than leftover stack values.
    struct stat st{};
    ::stat(QFile::encodeName(file).constData(), &st);
    return st.st_mtim;
}

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void SetModified(const QString& file, time_t seconds, long nanoseconds)
{
    // Access and modification times are both set to the same instant, to the nanosecond.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
}

QStringList Leftovers(const QString& folder)
{
    // Regular files whose names contain .tmp; every test expects none.
    return QDir(folder).entryList({QStringLiteral("*.tmp*")}, QDir::Files);
}

} // namespace

class tst_TFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesOnlyWhatChanged_data();
    void writesOnlyWhatChanged();
    void writeThatFailsSaysWhyAndLeavesTheOldFile();
    void copyKeepsTheDateAndIsNotRepeated_data();
    void copyKeepsTheDateAndIsNotRepeated();
    void copyOfAMissingFileSaysSo();

private:
    // Shared by all slots and rows; each uses its own names inside.
    QTemporaryDir m_dir;
};

void tst_TFileWriter::writesOnlyWhatChanged_data()
{
    QTest::addColumn<Flush>("flush");
    QTest::newRow("kept files") << Flush::ToDisk;
    QTest::newRow("rebuilt files") << Flush::No;
}

void tst_TFileWriter::writesOnlyWhatChanged()
{
    QFETCH(Flush, flush);
    // The Flush value in the path gives each row its own folder; a/b do not exist yet and must be
    // made.
    const QString folder = m_dir.filePath(QStringLiteral("write%1/a/b").arg(int(flush)));
    const QString file = folder + QStringLiteral("/page.htm");

    // A missing folder is made.
    QVERIFY(TFileWriter::WriteIfChanged(file, "first", flush));
    QCOMPARE(Read(file), QByteArray("first"));

    // The same bytes again: not written, the date stays.
    SetModified(file, 1000000000, 123456789);
    QVERIFY(!TFileWriter::WriteIfChanged(file, "first", flush));
    QVERIFY(SameTime(ModifiedAt(file), {1000000000, 123456789}));

    // Shorter, longer and same-sized different bytes are all written whole.
    for (const QByteArray& bytes : {QByteArray("fir"), QByteArray("first and more"), QByteArray("First and more")}) {
        QVERIFY(TFileWriter::WriteIfChanged(file, bytes, flush));
        QCOMPARE(Read(file), bytes);
    }
    // Empty contents are written like any other change, and an empty file then counts as
    // unchanged.
    QVERIFY(TFileWriter::WriteIfChanged(file, QByteArray(), flush));
    QCOMPARE(Read(file), QByteArray());
    QVERIFY(!TFileWriter::WriteIfChanged(file, QByteArray(), flush));
    QCOMPARE(Leftovers(folder), QStringList());
    // The written file must be readable by others.
    QCOMPARE(QFileInfo(file).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
}

void tst_TFileWriter::writeThatFailsSaysWhyAndLeavesTheOldFile()
{
    // Root ignores folder permissions, so the failure cannot be produced.
    if (::geteuid() == 0)
        QSKIP("a read-only folder does not stop root");
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    const QString file = folder + QStringLiteral("/page.htm");
    QVERIFY(TFileWriter::WriteIfChanged(file, "old", Flush::No));
    // Without write permission on the folder no new file can be made there, while the old file
    // stays readable.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, TFileWriter::WriteIfChanged(file, "new", Flush::No));
    QString error;
    QVERIFY(!TFileWriter::WriteAtomically(file, "new", &error, Flush::No));
    QVERIFY(!error.isEmpty());
    // Restored so the writer can continue and the temporary folder can be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(Read(file), QByteArray("old"));
    // The same writer goes on once the folder can be written again.
    QVERIFY(TFileWriter::WriteIfChanged(file, "new", Flush::No));
    QCOMPARE(Read(file), QByteArray("new"));
}

void tst_TFileWriter::copyKeepsTheDateAndIsNotRepeated_data()
{
    writesOnlyWhatChanged_data();
}

void tst_TFileWriter::copyKeepsTheDateAndIsNotRepeated()
{
    QFETCH(Flush, flush);
    // The Flush value keeps each row's source separate.
    const QString source = m_dir.filePath(QStringLiteral("source%1.jpg").arg(int(flush)));
    // Larger than one buffer, so a copy made in pieces shows.
    QByteArray picture;
    for (int i = 0; i < 200000; ++i)
        picture.append(char(i * 7));
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(picture);
    }
    SetModified(source, 1200000000, 987654321);
    const QString folder = m_dir.filePath(QStringLiteral("copy%1/images").arg(int(flush)));
    const QString target = folder + QStringLiteral("/p1.jpg");

    QString error;
    QVERIFY(TFileWriter::CopyKeepingDate(source, target, &error, flush));
    QCOMPARE(Read(target), picture);
    QVERIFY(SameTime(ModifiedAt(target), {1200000000, 987654321}));

    // Same size and time: taken as the same file, not written again.
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    QVERIFY(!TFileWriter::CopyKeepingDate(source, target, &error, flush));
    QVERIFY(error.isEmpty());
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The source changed (a nanosecond later): copied again over the old copy.
    picture[0] = 'X';
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // ReadWrite without truncation overwrites just the first byte, keeping the size.
        f.write("X");
    }
    SetModified(source, 1200000000, 987654322);
    QVERIFY(TFileWriter::CopyKeepingDate(source, target, &error, flush));
    QCOMPARE(Read(target), picture);
    QVERIFY(SameTime(ModifiedAt(target), {1200000000, 987654322}));
    QCOMPARE(Leftovers(folder), QStringList());
}

void tst_TFileWriter::copyOfAMissingFileSaysSo()
{
    const QString target = m_dir.filePath(QStringLiteral("missing/p2.jpg"));
    QString error;
    QVERIFY(!TFileWriter::CopyKeepingDate(m_dir.filePath(QStringLiteral("nothing.jpg")), target, &error, Flush::No));
    QVERIFY2(error.contains(QStringLiteral("nothing.jpg")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(target));
    // A folder is no file to copy either.
    QVERIFY(!TFileWriter::CopyKeepingDate(m_dir.path(), target, &error, Flush::No));
    QVERIFY(!QFileInfo::exists(target));
}

QTEST_GUILESS_MAIN(tst_TFileWriter)
#include "tst_TFileWriter.moc"
