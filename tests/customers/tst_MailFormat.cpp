/*
 * Tests the mail side of the program: address checking, rendering a TMailMessage to MIME text with
 * ToMime, reading headers back with TMailHeaders::Parse and ReadForLog, quoted-printable body
 * decoding, and the TMailQueue that writes messages to disk. Most tests start from Sample(),
 * render it, check the raw bytes for CRLF endings, line length, ASCII-only headers and header
 * order, then parse the text back to confirm each value survives the round trip. The helpers in
 * the anonymous namespace cut out the header block, so the header checks never look at the body.
 * Tests that write files take a fresh folder from m_env.
 */
#include "TEmailAddress.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TMailMessage.h"
#include "TMailQueue.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Builds the message most tests share. The store folder holds a blank and a non-ASCII letter, so
// rendering that header has to encode it.
TMailMessage Sample()
{
    TMailMessage m;
    m.from = QStringLiteral("shop@flowers.example");
    m.to = QStringLiteral("ada@example.com");
    m.subject = QStringLiteral("Spring roses");
    m.htmlBody = QStringLiteral("<html><body><p>Dear Ada,</p>\n<p>Our roses are in.</p></body></html>");
    m.storeFolder = QStringLiteral("/home/merchant/Web Sites/Flöwers/");
    return m;
}

QByteArray HeaderBlock(const QByteArray& mime)
{
    // Keeps the CRLF of the last header but not the blank line. For "A: b\r\n\r\nx", indexOf gives
    // 4 and left(6) gives "A: b\r\n". If there is no blank line, indexOf gives -1 and only the
    // first byte is kept.
    return mime.left(mime.indexOf("\r\n\r\n") + 2);
}

// The header lines (folded lines joined) of a MIME text.
QStringList HeaderNames(const QByteArray& mime)
{
    QStringList names;
    for (const QByteArray& line : HeaderBlock(mime).split('\n')) {
        // Splitting on LF leaves the CR on each line. Lines that start with a blank or a tab
        // continue a folded header, so they are skipped and each folded header is counted once.
        if (line.isEmpty() || line.startsWith(' ') || line.startsWith('\t') || line == "\r")
            continue;
        // The name is the text before the first colon. For a line with no colon, left(-1) returns
        // the whole line.
        names.append(QString::fromLatin1(line.left(line.indexOf(':'))));
    }
    return names;
}

} // namespace

class tst_MailFormat : public QObject
{
    Q_OBJECT

private slots:
    void addressCheck_data();
    void addressCheck();
    void messageIsMimeWithCrLfLines();
    void noValueCanAddAHeader_data();
    void noValueCanAddAHeader();
    void nonAsciiSubjectsAreEncodedAndReadBack_data();
    void nonAsciiSubjectsAreEncodedAndReadBack();
    void bodyIsQuotedPrintableAndComesBackWhole();
    void headersAreReadWhateverEndsTheLines_data();
    void headersAreReadWhateverEndsTheLines();
    void logReadsOnlyTheFirst4095Bytes();
    void logShowsNothingOfUnreadableOrTinyFiles();
    void queueRefusesInvalidAddressesAndWritesWholeFiles();

private:
    // Supplies the fresh folders (NewFolder) for the files written by the log and queue tests.
    TTestEnvironment m_env;
};

void tst_MailFormat::addressCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ordinary") << "ada@example.com" << true;
    QTest::newRow("four after the at sign, no dot") << "a@bcde" << true;
    QTest::newRow("three after the at sign") << "ada@b.c" << false;
    QTest::newRow("dot before the at sign") << "ada.@example.com" << false;
    QTest::newRow("dot after the at sign") << "ada@.example.com" << false;
    QTest::newRow("starts with the at sign") << "@example.com" << false;
    QTest::newRow("no at sign") << "ada.example.com" << false;
    QTest::newRow("four characters") << "a@bc" << false;
    QTest::newRow("four characters with room") << "@bcd" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "ada/x@example.com" << false;
    QTest::newRow("backslash") << "ada\\x@example.com" << false;
    // An address with a line break could add its own Bcc header to the message, so it must be
    // refused.
    QTest::newRow("line feed") << "ada@example.com\nBcc: all@example.com" << false;
    QTest::newRow("carriage return") << "ada@example.com\r" << false;
    QTest::newRow("blank") << "ada lovelace@example.com" << false;
    // Only a single bare address passes. Lists and the display-name form with angle brackets are
    // refused.
    QTest::newRow("second recipient") << "ada@example.com,eve@example.com" << false;
    QTest::newRow("angle brackets") << "Ada <ada@example.com>" << false;
    QTest::newRow("plus and hyphen") << "ada+roses@mail-example.com.au" << true;
}

void tst_MailFormat::addressCheck()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(IsValidEmailAddress(address), valid);
}

void tst_MailFormat::messageIsMimeWithCrLfLines()
{
    // The offset of 36000 seconds is ten hours, which is why the Date header ends in +1000. The
    // fixed time makes the header text exactly predictable.
    const QDateTime date(QDate(2026, 3, 9), QTime(14, 5, 7), Qt::OffsetFromUTC, 36000);
    const QByteArray mime = Sample().ToMime(date, QStringLiteral("1234@flowers.example"));
    // Every line ends with CRLF, and no line is longer than the standard allows.
    QVERIFY(!QByteArray(mime).replace("\r\n", "").contains('\n'));
    QVERIFY(!QByteArray(mime).replace("\r\n", "").contains('\r'));
    // Each split line keeps its CR, so the limit of 78 counts the CR as well.
    for (const QByteArray& line : mime.split('\n'))
        QVERIFY2(line.size() <= 78, line.constData());
    // HeaderNames keeps the order, so this fixes both which headers appear and their order. A
    // folded header counts once.
    QCOMPARE(HeaderNames(mime), (QStringList{"To", "From", "Subject", "Date", "Message-ID", "MIME-Version", "Content-Type",
                                             "Content-Transfer-Encoding", "X-Mailer", "X-Quorvis-Store"}));
    QVERIFY(mime.startsWith("To: ada@example.com\r\nFrom: shop@flowers.example\r\nSubject: Spring roses\r\n"));
    QVERIFY(mime.contains("\r\nDate: 09 Mar 2026 14:05:07 +1000\r\n"));
    QVERIFY(mime.contains("\r\nMessage-ID: <1234@flowers.example>\r\n"));
    QVERIFY(mime.contains("\r\nContent-Type: text/html; charset=UTF-8\r\n"));
    // Parsing the rendered text must return the store folder, blank and non-ASCII letter included,
    // unchanged.
    const TMailHeaders h = TMailHeaders::Parse(mime);
    QCOMPARE(h.storeFolder, QStringLiteral("/home/merchant/Web Sites/Flöwers/"));
    QCOMPARE(h.to, QStringLiteral("ada@example.com"));
}

void tst_MailFormat::noValueCanAddAHeader_data()
{
    QTest::addColumn<QString>("subject");
    // Each subject tries to slip in a Bcc header through a different kind of line break. The last
    // row adds an accent, so the encoded path is covered too.
    QTest::newRow("line feed") << "Roses\nBcc: everyone@example.com";
    QTest::newRow("carriage return and line feed") << "Roses\r\nBcc: everyone@example.com\r\n\r\n<script>";
    QTest::newRow("carriage return alone") << "Roses\rBcc: everyone@example.com";
    QTest::newRow("unicode line separator") << QStringLiteral("Roses\u2028Bcc: everyone@example.com");
    QTest::newRow("with accents too") << QStringLiteral("Rosés\r\nBcc: everyone@example.com");
}

void tst_MailFormat::noValueCanAddAHeader()
{
    QFETCH(QString, subject);
    TMailMessage m = Sample();
    m.subject = subject;
    const QByteArray mime = m.ToMime(QDateTime::currentDateTime(), QStringLiteral("1@flowers.example"));
    // The second check lowercases the whole text, body included, so a Bcc line in any letter case
    // fails the test.
    QVERIFY(!HeaderNames(mime).contains(QStringLiteral("Bcc")));
    QVERIFY(!mime.toLower().contains("\nbcc:"));
    const TMailHeaders h = TMailHeaders::Parse(mime);
    // The smuggled text must stay inside the subject, with its breaks removed, and must not be
    // dropped.
    QVERIFY2(h.subject.contains(QStringLiteral("Bcc: everyone@example.com")), qPrintable(h.subject));
    QVERIFY(!h.subject.contains(u'\n') && !h.subject.contains(u'\r'));
}

void tst_MailFormat::nonAsciiSubjectsAreEncodedAndReadBack_data()
{
    QTest::addColumn<QString>("subject");
    QTest::newRow("accents") << QStringLiteral("Rosés für Müller");
    QTest::newRow("chinese") << QStringLiteral("春季玫瑰特賣，今天開始");
    QTest::newRow("emoji") << QStringLiteral("Roses 🌹 and more 🌷🌷🌷");
    // A subject that already looks like an encoded word must come back exactly as typed.
    QTest::newRow("looks encoded") << QStringLiteral("=?UTF-8?B?SGk=?= is not a word here");
    QTest::newRow("long plain") << QStringLiteral("A very long subject line that goes on and on about roses, tulips, "
                                                  "lilies, daffodils and every other flower in the shop this spring");
    // Sixty copies of one character make the encoded subject too long for one line, so it has to
    // be folded.
    QTest::newRow("long chinese") << QString(60, QChar(0x82b1));
}

void tst_MailFormat::nonAsciiSubjectsAreEncodedAndReadBack()
{
    QFETCH(QString, subject);
    TMailMessage m = Sample();
    m.subject = subject;
    const QByteArray mime = m.ToMime(QDateTime::currentDateTime(), QStringLiteral("1@flowers.example"));
    for (const QByteArray& line : HeaderBlock(mime).split('\n')) {
        // Every header byte must be below 0x80, so any non-ASCII subject has to be encoded.
        for (const char c : line)
            QVERIFY2(uchar(c) < 0x80, line.constData());
        QVERIFY2(line.size() <= 78, line.constData());
    }
    // The parsed subject must equal the original exactly, so folding and encoding must be undone
    // in full.
    QCOMPARE(TMailHeaders::Parse(mime).subject, subject);
}

void tst_MailFormat::bodyIsQuotedPrintableAndComesBackWhole()
{
    TMailMessage m = Sample();
    // The body mixes non-ASCII text, a literal '=' and '%', a line that is only a dot, a line that
    // starts with one, a CRLF among LFs, a 200-character run that needs soft breaks, and a blank
    // before a line end.
    const QString body = QStringLiteral("<p>Für Sie: 春季玫瑰 = 10% off</p>\n.\n. leading dot\r\n") + QString(200, u'x')
        + QStringLiteral("\n<p>trailing blank </p>\n");
    m.htmlBody = body;
    const QByteArray mime = m.ToMime(QDateTime::currentDateTime(), QStringLiteral("1@flowers.example"));
    // The body starts after the blank line. The +4 skips the CRLFCRLF.
    const QByteArray encoded = mime.mid(mime.indexOf("\r\n\r\n") + 4);
    for (const QByteArray& line : encoded.split('\n')) {
        // The 77 counts the CR left by the split, so an encoded line has at most 76 characters of
        // text.
        QVERIFY2(line.size() <= 77, line.constData());
        // No line of the body can end the message or look like one.
        QVERIFY(!line.startsWith('.'));
        for (const char c : line)
            QVERIFY(uchar(c) < 0x80);
    }
    QString expected = body;
    // Both sides turn CRLF into LF. This leaves open how the body's line endings are encoded and
    // checks only that all the text comes back.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(QString::fromUtf8(MailFormat::FromQuotedPrintable(encoded)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
             expected);
}

void tst_MailFormat::headersAreReadWhateverEndsTheLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("subject");
    QTest::newRow("CRLF") << QByteArray("To: ada@example.com\r\nFrom: shop@flowers.example\r\nSubject: Roses\r\n\r\nbody")
                          << "ada@example.com" << "shop@flowers.example" << "Roses";
    QTest::newRow("LF only") << QByteArray("To: ada@example.com\nFrom: shop@flowers.example\nSubject: Roses\n\nbody")
                             << "ada@example.com" << "shop@flowers.example" << "Roses";
    QTest::newRow("CR only") << QByteArray("To: ada@example.com\rFrom: shop@flowers.example\rSubject: Roses\r\rbody")
                             << "ada@example.com" << "shop@flowers.example" << "Roses";
    // Continuation lines are joined with their leading whitespace kept, which gives "Spring roses"
    // + "  and tulips" + "\tfor you".
    QTest::newRow("folded subject") << QByteArray("Subject: Spring roses\r\n  and tulips\r\n\tfor you\r\nTo: ada@example.com\r\n"
                                                  "From: shop@flowers.example\r\n\r\n")
                                    << "ada@example.com" << "shop@flowers.example" << "Spring roses  and tulips\tfor you";
    QTest::newRow("folded, LF only") << QByteArray("Subject: =?UTF-8?B?UsOzc2Vz?=\n =?UTF-8?B?IGFuZCB0dWxpcHM=?=\nTo: ada@example.com\n"
                                                   "From: shop@flowers.example\n\n")
                                     << "ada@example.com" << "shop@flowers.example" << QStringLiteral("Róses and tulips");
    // Header names match in any case, and a later header of the same name replaces the earlier
    // one.
    QTest::newRow("second recipient in other case wins") << QByteArray("to: first@example.com\r\nTO: second@example.com\r\n"
                                                                       "from: shop@flowers.example\r\nsubject: Hi\r\n\r\n")
                                                         << "second@example.com" << "shop@flowers.example" << "Hi";
    // Reading stops at the first blank line, so the Subject line in the body is never read and the
    // subject stays empty.
    QTest::newRow("body lines are no headers") << QByteArray("To: ada@example.com\r\nFrom: shop@flowers.example\r\n\r\n"
                                                             "Subject: not a header\r\n")
                                               << "ada@example.com" << "shop@flowers.example" << "";
    // Blanks and tabs around a value are trimmed, and no blank is needed after the colon.
    QTest::newRow("blanks around values") << QByteArray("To:    ada@example.com   \r\nFrom:shop@flowers.example\r\nSubject:\t Hi \r\n\r\n")
                                          << "ada@example.com" << "shop@flowers.example" << "Hi";
}

void tst_MailFormat::headersAreReadWhateverEndsTheLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, to);
    QFETCH(QString, from);
    QFETCH(QString, subject);
    // Each row is checked twice, once parsed from memory and once read from a file by ReadForLog,
    // so both paths must agree on every kind of line ending.
    for (const bool fromFile : {false, true}) {
        TMailHeaders h;
        if (fromFile) {
            const QString file = m_env.NewFolder(QStringLiteral("log")) + QStringLiteral("/m.eml");
            WriteTestFile(file, text);
            h = TMailHeaders::ReadForLog(file);
        } else {
            h = TMailHeaders::Parse(text);
        }
        QCOMPARE(h.to, to);
        QCOMPARE(h.from, from);
        QCOMPARE(h.subject, subject);
    }
}

void tst_MailFormat::logReadsOnlyTheFirst4095Bytes()
{
    const QString folder = m_env.NewFolder(QStringLiteral("log"));
    QByteArray text = "To: ada@example.com\r\nFrom: shop@flowers.example\r\n";
    // The first two headers take 49 bytes and each padding line takes 73, so 56 padding lines make
    // 4137 bytes. The Subject therefore starts past the 4095 bytes that ReadForLog reads.
    while (text.size() < 4100)
        text += "X-Padding: " + QByteArray(60, 'p') + "\r\n";
    WriteTestFile(folder + QStringLiteral("/late.eml"), text + "Subject: Too late\r\n\r\nbody");
    TMailHeaders h = TMailHeaders::ReadForLog(folder + QStringLiteral("/late.eml"));
    QCOMPARE(h.to, QStringLiteral("ada@example.com"));
    // To lies inside the part that is read and is found. Subject lies outside it and comes back
    // empty.
    QCOMPARE(h.subject, QString());
    // The service reads the whole header block.
    QCOMPARE(TMailHeaders::Parse(text + "Subject: Too late\r\n\r\nbody").subject, QStringLiteral("Too late"));
}

void tst_MailFormat::logShowsNothingOfUnreadableOrTinyFiles()
{
    const QString folder = m_env.NewFolder(QStringLiteral("log"));
    // A nine-byte file, a missing path and a folder with a message-file name all give empty
    // headers instead of an error.
    WriteTestFile(folder + QStringLiteral("/tiny.eml"), "To: a@bc\n");
    QCOMPARE(TMailHeaders::ReadForLog(folder + QStringLiteral("/tiny.eml")).to, QString());
    QCOMPARE(TMailHeaders::ReadForLog(folder + QStringLiteral("/missing.eml")).to, QString());
    QDir().mkpath(folder + QStringLiteral("/folder.eml"));
    QCOMPARE(TMailHeaders::ReadForLog(folder + QStringLiteral("/folder.eml")).subject, QString());
}

void tst_MailFormat::queueRefusesInvalidAddressesAndWritesWholeFiles()
{
    const QString root = m_env.NewFolder(QStringLiteral("MailRoot"));
    TMailQueue queue(root);
    TMailMessage m = Sample();
    // This recipient carries a header injection. Submit must throw, with the text of LangStr(5700)
    // filled in with the refused address.
    m.to = QStringLiteral("ada@example.com\r\nBcc: everyone@example.com");
    try {
        queue.Submit(m);
        QFAIL("a message without a valid recipient was queued");
    } catch (const EQuorvisError& e) {
        QCOMPARE(e.Message(), LangStr(5700).arg(m.to));
    }
    m = Sample();
    // An empty sender is refused as well. After both refusals the Queue folder must hold no file.
    m.from.clear();
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, queue.Submit(m));
    QVERIFY(QDir(root + QStringLiteral("/Queue")).entryList(QDir::Files).isEmpty());

    QStringList files;
    for (int i = 0; i < 3; ++i)
        files.append(QFileInfo(queue.Submit(Sample())).fileName());
    QStringList sorted = files;
    sorted.sort();
    // The returned names already sort in submission order, so name order in the folder matches
    // queue order.
    QCOMPARE(files, sorted);
    // The folder holds exactly these three files and nothing else.
    QCOMPARE(QDir(root + QStringLiteral("/Queue")).entryList(QDir::Files, QDir::Name), sorted);
    // The first queued file must read back through the log reader with its subject and sender
    // intact.
    const TMailHeaders h = TMailHeaders::ReadForLog(root + QStringLiteral("/Queue/") + files.first());
    QCOMPARE(h.subject, QStringLiteral("Spring roses"));
    QCOMPARE(h.from, QStringLiteral("shop@flowers.example"));
}

QTEST_GUILESS_MAIN(tst_MailFormat)
#include "tst_MailFormat.moc"
