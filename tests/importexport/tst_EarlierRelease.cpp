/*
 * Checks that TEarlierRelease::Detect tells which earlier release made a website source, row by
 * row. Each data row carries a function that builds files in a fresh temporary folder and returns
 * the path to test, together with the code Detect must give. The rows cover each release, an empty
 * root, damage after the root, foreign properties and value types, a catalogue of another mark, a
 * lone 3.02 source, short, junk, empty and absent files, and a folder. Each row also checks that
 * the folder listing is the same after Detect. A separate test pins the release names and root
 * class names.
 */
#include "TEarlierFileWriter.h"
#include "TEarlierRelease.h"
#include "TEarlierWebsites.h"
#include "TGlobalResourceManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using W = TEarlierFileWriter;
using R = TEarlierRelease::Code;
// Writes a website into the folder and returns the path to detect.
using MakeFn = std::function<QString(const QString& folder)>;
// These declarations let the QTest data columns hold the builder function and the release code.
Q_DECLARE_METATYPE(MakeFn)
Q_DECLARE_METATYPE(TEarlierRelease::Code)

namespace {

// Creates or overwrites the named file in the folder and returns its full path. A failed open or a
// short write stops the whole run, so no row goes on to test a file that does not hold the
// intended bytes.
QString Write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

} // namespace

class tst_EarlierRelease : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test slot, so the shared resource manager has its language set for
    // every row.
    void initTestCase() { TGlobalResourceManager::Instance().SetLanguage(3081); }
    void detectsEachReleaseFromItsSource_data();
    void detectsEachReleaseFromItsSource();
    void namesAndRootClasses();
};

void tst_EarlierRelease::detectsEachReleaseFromItsSource_data()
{
    QTest::addColumn<MakeFn>("make");
    QTest::addColumn<R>("expected");

    // Only the flag passed to Catalogue differs between these two rows, and it alone separates
    // 2.01 from 2.03.
    QTest::newRow("2.01") << MakeFn([](const QString& f) { return TEarlierWebsites::Catalogue(f, false); })
                          << TEarlierRelease::Release201;
    QTest::newRow("2.03") << MakeFn([](const QString& f) { return TEarlierWebsites::Catalogue(f, true); })
                          << TEarlierRelease::Release203;
    QTest::newRow("2.04") << MakeFn(TEarlierWebsites::Release204) << TEarlierRelease::Release204;
    // The source names no release; "SHOP.VYO" beside it, in other letter
    // case, is a 3.02 component file. Read as a vyoTolvane root it fails on
    // its CategoryMode first.
    QTest::newRow("3.02 from the .vyo beside") << MakeFn(TEarlierWebsites::Release302) << TEarlierRelease::Release302;
    // The whole 3.02 site is still built, so Detect is pointed straight at the component file
    // while the source beside it also exists.
    QTest::newRow("3.02 given the .vyo itself") << MakeFn([](const QString& f) {
        TEarlierWebsites::Release302(f);
        return QDir(f).filePath(QStringLiteral("SHOP.VYO"));
    }) << TEarlierRelease::Release302;
    QTest::newRow("vyoTolvane") << MakeFn(TEarlierWebsites::VyoTolvane) << TEarlierRelease::VyoTolvane;
    // A root with no properties fits every class; the first tried wins.
    QTest::newRow("empty root") << MakeFn([](const QString& f) {
        // The root is written with the 3.02 class name yet the expected code is VyoTolvane, so the
        // class written in the stream does not pick the release when the root has no properties.
        return Write(f, "empty.vto", W().Signature().BeginObject("TQuorvis_302", "X").End().End().Bytes());
    }) << TEarlierRelease::VyoTolvane;
    // Faults after the root do not count against it.
    QTest::newRow("2.04 with a damaged section") << MakeFn([](const QString& f) {
        W w;
        w.Signature().BeginObject("TQuorvis_204", "Shop").Property("Host").String("ftp.example.net").End().End();
        // A section of a class no release uses, cut short after two raw bytes, follows a root that
        // is whole.
        w.Section("Spy", "TNotOurs").Raw("\x06\xff");
        return Write(f, "cut.qvs", w.Bytes());
    }) << TEarlierRelease::Release204;
    // A property none of the three roots has.
    QTest::newRow("foreign property") << MakeFn([](const QString& f) {
        return Write(f, "odd.qvs",
                     W().Signature().BeginObject("TQuorvis_204", "X").Property("Colour").String("red").End().End().Bytes());
    }) << TEarlierRelease::Unknown;
    // 3.02's property with a value of another type fits no root.
    QTest::newRow("wrong value type") << MakeFn([](const QString& f) {
        return Write(f, "odd.qvs",
                     W().Signature().BeginObject("TQuorvis_302", "X").Property("CategoryMode").Integer(3).End().End().Bytes());
    }) << TEarlierRelease::Unknown;
    QTest::newRow("catalogue of another mark") << MakeFn([](const QString& f) {
        // This is the same catalogue layout as the 2.03 row, built under a different mark value,
        // and it must not be taken for any release.
        W w = W::Catalogue(17255, true);
        return Write(f, "shop.qvs", w.Bytes());
    }) << TEarlierRelease::Unknown;
    QTest::newRow("3.02 source without its .vyo") << MakeFn([](const QString& f) {
        const QString source = TEarlierWebsites::Release302(f);
        // Without the component file the source has nothing that names a release, so nothing is
        // left to go on.
        QFile::remove(QDir(f).filePath(QStringLiteral("SHOP.VYO")));
        return source;
    }) << TEarlierRelease::Unknown;
    QTest::newRow("signature only") << MakeFn([](const QString& f) { return Write(f, "sig.qvs", "TPF0"); })
                                    << TEarlierRelease::Unknown;
    QTest::newRow("mark cut short") << MakeFn([](const QString& f) {
        // The signature is followed by only part of a mark.
        return Write(f, "cut.qvs", W().Signature().Raw("\x03\x65").Bytes());
    }) << TEarlierRelease::Unknown;
    QTest::newRow("garbage") << MakeFn([](const QString& f) {
        return Write(f, "junk.qvs", QByteArray("PK\x03\x04 not a website at all", 27));
    }) << TEarlierRelease::Unknown;
    QTest::newRow("empty file") << MakeFn([](const QString& f) { return Write(f, "empty.qvs", QByteArray()); })
                                << TEarlierRelease::Unknown;
    // The path is never created.
    QTest::newRow("missing file") << MakeFn([](const QString& f) { return QDir(f).filePath(QStringLiteral("gone.qvs")); })
                                  << TEarlierRelease::Unknown;
    QTest::newRow("a folder") << MakeFn([](const QString& f) {
        // A directory with a component file's name must not be read as that file.
        QDir(f).mkdir(QStringLiteral("shop.vyo"));
        return QDir(f).filePath(QStringLiteral("shop.vyo"));
    }) << TEarlierRelease::Unknown;
}

void tst_EarlierRelease::detectsEachReleaseFromItsSource()
{
    QFETCH(MakeFn, make);
    QFETCH(R, expected);
    // QTemporaryDir removes the folder and all it holds when the row ends, so rows do not see each
    // other's files.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = make(dir.path());
    // The listing is taken after the builder runs and before Detect, so only what Detect does is
    // compared.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const R code = TEarlierRelease::Detect(source);
    // Both sides are compared as ints, so a mismatch prints the two numeric codes.
    QCOMPARE(int(code), int(expected));
    // Telling the release writes nothing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void tst_EarlierRelease::namesAndRootClasses()
{
    QCOMPARE(TEarlierRelease::Name(TEarlierRelease::Release302), QStringLiteral("3.02"));
    QCOMPARE(TEarlierRelease::Name(TEarlierRelease::VyoTolvane), QStringLiteral("vyoTolvane"));
    QCOMPARE(TEarlierRelease::Name(TEarlierRelease::Unknown), QStringLiteral("unknown"));
    QCOMPARE(TEarlierRelease::RootClass(TEarlierRelease::Release201), QStringLiteral("TQuorvis_201"));
    QCOMPARE(TEarlierRelease::RootClass(TEarlierRelease::VyoTolvane), QStringLiteral("TQuorvis_Tlv"));
    // Unknown has no root class and gives an empty string, not a placeholder name.
    QVERIFY(TEarlierRelease::RootClass(TEarlierRelease::Unknown).isEmpty());
}

QTEST_GUILESS_MAIN(tst_EarlierRelease)
#include "tst_EarlierRelease.moc"
