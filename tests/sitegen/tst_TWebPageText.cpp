/*
 * Exercises the static text helpers of TWebPageText with no browser involved. Data-driven rows
 * feed UnescapeTags, ExtractBody and ReadBack. Single cases cover wrapping for the browser, the
 * document handed to an external editor, line reading and body replacement. The file-based tests
 * make real folders through m_env, some with a blank in the name, so ReadBack and ReadLines see
 * real paths that need encoding.
 */
#include "TWebPageText.h"
#include "TestSupport.h"

#include <QImage>
#include <QtTest>

// What the page editing does to texts, without a browser.
class tst_TWebPageText : public QObject
{
    Q_OBJECT

private slots:
    void unescapeTags_data();
    void unescapeTags();
    void extractBody_data();
    void extractBody();
    void wrapResolvesAgainstTheBaseFolder();
    void readBack_data();
    void readBack();
    void readBackCopiesLocalPictures();
    void externalEditorDocument();
    void readLinesJoinsWithCrLf_data();
    void readLinesJoinsWithCrLf();
    void replaceBodyKeepsTheRest();

private:
    // Supplies a fresh folder per call through NewFolder; the ReadBack and ReadLines cases work
    // inside these folders.
    TTestEnvironment m_env;
};

void tst_TWebPageText::unescapeTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("template tag") << "<p>&lt;#ProductName&gt;</p>" << "<p><#ProductName></p>";
    // Only the exact lower-case entity pair becomes angle brackets again; the upper-case spelling
    // is left as written.
    QTest::newRow("only exact case") << "&LT;b&GT;" << "&LT;b&GT;";
    // "&amp;lt;" is an escaped ampersand followed by the letters "lt;", so it must not turn into
    // "<".
    QTest::newRow("other entities stay") << "&amp;lt; &nbsp;" << "&amp;lt; &nbsp;";
}

void tst_TWebPageText::unescapeTags()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TWebPageText::UnescapeTags(text), expected);
}

void tst_TWebPageText::extractBody_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no BODY tag") << "<p>Hi</p>" << "<p>Hi</p>";
    // The BODY tag matches in any letter case and may carry attributes; the text between the tags
    // comes back with its blanks and CR LF trimmed.
    QTest::newRow("attributes and blanks") << "<html><Body bgcolor=\"#ffffff\">  Hi \r\n</BODY></html>" << "Hi";
    // Without a closing tag, everything after the opening tag's ">" is returned as it stands, here
    // " Hi " with both blanks.
    QTest::newRow("no closing tag: the rest untrimmed") << "<body> Hi " << " Hi ";
    // An opening tag that never reaches ">" is not taken as a body, so the whole text comes back
    // unchanged.
    QTest::newRow("BODY without its >") << "<body bgcolor=" << "<body bgcolor=";
}

void tst_TWebPageText::extractBody()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TWebPageText::ExtractBody(text), expected);
}

void tst_TWebPageText::wrapResolvesAgainstTheBaseFolder()
{
    const QString wrapped = TWebPageText::WrapForBrowser(QStringLiteral("<b>x</b>"), QStringLiteral("/home/fern/My Store/html"));
    // One file address, blanks encoded, never "file:////".
    QCOMPARE(wrapped, QStringLiteral("<HTML><HEAD><BASE HREF = \"file:///home/fern/My%20Store/html/\"></HEAD><BODY><b>x</b></BODY></HTML>"));
}

void tst_TWebPageText::readBack_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("link into the base folder") << "<a href=\"file:///BASE/page.htm\">p</a>" << "<a href=\"page.htm\">p</a>";
    QTest::newRow("picture in the base folder") << "<img src=\"file:///BASE/images/a.gif\">" << "<img src=\"images/a.gif\">";
    QTest::newRow("script") << "<script src=\"lib/menu.js\"></script>" << "<script src=\"lib/menu.js\"></script>";
    QTest::newRow("picture on the web") << "<img src=\"http://example.com/a.gif\">" << "<img src=\"http://example.com/a.gif\">";
    QTest::newRow("catalogue picture") << "<img src=\"catimages/rose.jpg\">" << "<img src=\"catimages/rose.jpg\">";
    QTest::newRow("prose and other links untouched") << "<p>Roses &amp; <i>tulips</i> <a href=\"http://x.example/?a=1&amp;b=2\">here</a></p>"
                                                     << "<p>Roses &amp; <i>tulips</i> <a href=\"http://x.example/?a=1&amp;b=2\">here</a></p>";
    // The folder's address upper-cased is treated as another folder, so the link keeps its
    // absolute address.
    QTest::newRow("another folder of another letter case") << "<a href=\"file:///BASE-UPPER/page.htm\">p</a>"
                                                           << "<a href=\"file:///BASE-UPPER/page.htm\">p</a>";
}

void tst_TWebPageText::readBack()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    const QString base = m_env.NewFolder(QStringLiteral("My Store/html"));
    const QString baseUrl = QUrl::fromLocalFile(base).toString(QUrl::FullyEncoded).mid(8);
    // BASE-UPPER is replaced before BASE, because replacing BASE first would also hit the BASE
    // inside BASE-UPPER and leave "-UPPER" behind.
    body.replace(QStringLiteral("BASE-UPPER"), baseUrl.toUpper());
    expected.replace(QStringLiteral("BASE-UPPER"), baseUrl.toUpper());
    // Only the body gets the real folder; the expected texts hold relative addresses, or
    // BASE-UPPER already replaced above.
    body.replace(QStringLiteral("BASE"), baseUrl);
    QCOMPARE(TWebPageText::ReadBack(body, base), expected);
    // With no base folder, ReadBack must leave the body exactly as given, file addresses included.
    QCOMPARE(TWebPageText::ReadBack(body, QString()), body);
}

void tst_TWebPageText::readBackCopiesLocalPictures()
{
    const QString base = m_env.NewFolder(QStringLiteral("Shop Folder/html"));
    const QString pictures = m_env.NewFolder(QStringLiteral("My Pictures"));
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The bytes are PNG under a .gif name; the copy is compared byte for byte, so ReadBack must
    // copy the file as is rather than convert it.
    QVERIFY(logo.save(pictures + QStringLiteral("/logo.gif"), "PNG"));
    const QString address = QUrl::fromLocalFile(pictures + QStringLiteral("/logo.gif")).toString(QUrl::FullyEncoded);
    // A picture outside the base folder is copied into the base folder's images subfolder, and its
    // address becomes relative to the base folder.
    QCOMPARE(TWebPageText::ReadBack(QStringLiteral("<p>Our logo <img src=\"%1\"></p>").arg(address), base),
             QStringLiteral("<p>Our logo <img src=\"images/logo.gif\"></p>"));
    QCOMPARE(ReadTestFile(base + QStringLiteral("/images/logo.gif")), ReadTestFile(pictures + QStringLiteral("/logo.gif")));
}

void tst_TWebPageText::externalEditorDocument()
{
    // The title is HTML-escaped while the body goes in as given, and every line of the document
    // ends in CR LF.
    QCOMPARE(TWebPageText::ExternalEditorDocument(QStringLiteral("<p>Hi</p>"), QStringLiteral("Page <1>")),
             QStringLiteral("<html>\r\n<head>\r\n<title>Page &lt;1&gt;</title>\r\n</head>\r\n<body bgcolor=\"ffffff\">\r\n"
                            "<p>Hi</p>\r\n</body>\r\n</html>\r\n"));
}

void tst_TWebPageText::readLinesJoinsWithCrLf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("line feeds") << QByteArray("a\nb\n") << "a\r\nb\r\n";
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << "a\r\nb\r\n";
    // A last line with no line end still gets CR LF in the result.
    QTest::newRow("no last line end") << QByteArray("a\nb") << "a\r\nb\r\n";
    // An empty file gives empty text and still counts as read.
    QTest::newRow("empty") << QByteArray() << "";
    // The bytes are read as UTF-8, so the two-byte sequence comes back as one character.
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9\n") << QString::fromUtf8("Caf\xc3\xa9\r\n");
}

void tst_TWebPageText::readLinesJoinsWithCrLf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString file = m_env.NewFolder(QStringLiteral("lines")) + QStringLiteral("/page.htm");
    WriteTestFile(file, bytes);
    QString text;
    QVERIFY(TWebPageText::ReadLines(file, &text));
    QCOMPARE(text, expected);
    // A file that does not exist makes ReadLines return false.
    QVERIFY(!TWebPageText::ReadLines(file + QStringLiteral(".missing"), &text));
}

void tst_TWebPageText::replaceBodyKeepsTheRest()
{
    // Only the text between the body tags is replaced, set off by CR LF on each side; the head and
    // the body tag's attributes stay.
    QCOMPARE(TWebPageText::ReplaceBody(QStringLiteral("<html><head><title>T</title></head><body bgcolor=\"ffffff\">old</body></html>"),
                                       QStringLiteral("<b>new</b>")),
             QStringLiteral("<html><head><title>T</title></head><body bgcolor=\"ffffff\">\r\n<b>new</b>\r\n</body></html>"));
    // Text with no body tag is replaced entirely by the new body.
    QCOMPARE(TWebPageText::ReplaceBody(QStringLiteral("just text"), QStringLiteral("<b>new</b>")), QStringLiteral("<b>new</b>"));
}

QTEST_GUILESS_MAIN(tst_TWebPageText)
#include "tst_TWebPageText.moc"
