/*
 * Tests the tag scanner through TTagRegistry. SampleTags registers four handlers, and the data
 * rows of `fill` pin down how text is scanned: which tags are filled, which vanish, and which
 * malformed ones stay as plain text. The other two tests check that the first handler registered
 * for a name takes it, and that TTagScanner::Tags lists only well-formed tags together with their
 * parameters.
 */
#include "TTagRegistry.h"

#include <QtTest>

class tst_TTagScanner : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void firstHandlerTakesTheName();
    void tagsListsWhatATemplateAsks();
};

namespace {

TTagRegistry SampleTags()
{
    TTagRegistry tags;
    tags.Add(QStringLiteral("MerchantName"), TTagCase::Insensitive, [](const TTag&) { return QStringLiteral("Flowers"); });
    tags.Add(QStringLiteral("CartScript"), TTagCase::Sensitive, [](const TTag&) { return QStringLiteral("CART"); });
    // Echo puts both parameters between brackets so that a row can see each one, an absent
    // parameter as empty text.
    tags.Add(QStringLiteral("Echo"), TTagCase::Insensitive,
             [](const TTag& t) { return u'[' + t.Parameter(QStringLiteral("text")) + u'|' + t.Parameter(QStringLiteral("n")) + u']'; });
    // An answer that looks like a tag is not answered again.
    tags.Add(QStringLiteral("Self"), TTagCase::Insensitive, [](const TTag&) { return QStringLiteral("<#MerchantName>"); });
    return tags;
}

} // namespace

void tst_TTagScanner::fill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text unchanged") << "<p>Caf\u00e9 &amp; <b>tea</b></p>\r\n" << "<p>Caf\u00e9 &amp; <b>tea</b></p>\r\n";
    QTest::newRow("one tag") << "<h1><#MerchantName></h1>" << "<h1>Flowers</h1>";
    QTest::newRow("any letter case") << "<#MERCHANTNAME>/<#merchantname>" << "Flowers/Flowers";
    // The case-sensitive tag answers only its exact spelling, and the lower-case one, having no
    // handler, vanishes.
    QTest::newRow("case-sensitive tag") << "<#CartScript>|<#cartscript>" << "CART|";
    QTest::newRow("unknown tag vanishes") << "a<#NoSuchTag>b" << "ab";
    // Inside quotes a ">" belongs to the value and does not end the tag.
    QTest::newRow("parameters") << "<#Echo text=\"a > b\" n=3>" << "[a > b|3]";
    QTest::newRow("blanks and line breaks in a tag") << "<#Echo\r\n  n=7\t>" << "[|7]";
    QTest::newRow("answer not scanned again") << "<#Self>" << "<#MerchantName>";
    QTest::newRow("tags side by side") << "<#MerchantName><#MerchantName>" << "FlowersFlowers";
    QTest::newRow("never closes") << "x <#MerchantName y" << "x <#MerchantName y";
    // The unclosed quote runs to the end of the text, so that tag stays as text while the one
    // before it is still filled.
    QTest::newRow("quote never closes") << "<#MerchantName> <#Echo text=\"a>" << "Flowers <#Echo text=\"a>";
    // "<#" followed by a blank or by ">" has no name, so it stays as text.
    QTest::newRow("no name is text") << "1 <# 2 <#> 3 <#MerchantName>" << "1 <# 2 <#> 3 Flowers";
    QTest::newRow("escaped tag is text") << "&lt;#MerchantName&gt;" << "&lt;#MerchantName&gt;";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("ends with the marker") << "abc<#" << "abc<#";
}

void tst_TTagScanner::fill()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SampleTags().Fill(text), expected);
}

void tst_TTagScanner::firstHandlerTakesTheName()
{
    TTagRegistry tags;
    tags.Add(QStringLiteral("Title"), TTagCase::Sensitive, [](const TTag&) { return QStringLiteral("exact"); });
    tags.Add(QStringLiteral("title"), TTagCase::Insensitive, [](const TTag&) { return QStringLiteral("any"); });
    // "Title" is case-sensitive and registered first, so it takes only its exact spelling; the
    // other spellings fall to the case-insensitive "title".
    QCOMPARE(tags.Fill(QStringLiteral("<#Title> <#TITLE> <#title>")), QStringLiteral("exact any any"));
    QVERIFY(tags.Answers(QStringLiteral("TiTlE")));
    QVERIFY(!tags.Answers(QStringLiteral("Subtitle")));
}

void tst_TTagScanner::tagsListsWhatATemplateAsks()
{
    // "<# no>" has no name and "<#C" never closes, so only A and B are listed.
    const QList<TTag> tags = TTagScanner::Tags(QStringLiteral("<#A> text <#B x=1> <# no> <#C"));
    QCOMPARE(tags.size(), 2);
    QCOMPARE(tags[0].name, QStringLiteral("A"));
    QCOMPARE(tags[1].name, QStringLiteral("B"));
    // The lookup with "X" finds x=1, so parameter names are matched without regard to case.
    QCOMPARE(tags[1].Parameter(QStringLiteral("X")), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(tst_TTagScanner)
#include "tst_TTagScanner.moc"
