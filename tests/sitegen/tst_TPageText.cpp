/*
 * Checks the static text and file helpers of TPageText with table-driven cases. The cases cover
 * template unescaping, placing the hidden-fields tag, splitting a page into head and body, and
 * turning local picture paths into site addresses while copying the pictures. They also cover
 * finding a picture in the store and removing empty headings. Tests that touch files write them
 * under folders from TTestEnvironment and check the results on disk. The last test compares
 * WithoutEmptyHeadings with a regular expression on thousands of random texts.
 */
#include "TPageText.h"
#include "TestSupport.h"

#include <QtTest>


class tst_TPageText : public QObject
{
    Q_OBJECT

private slots:
    void unescapeTemplate();
    void hiddenFieldsTag_data();
    void hiddenFieldsTag();
    void extracting_data();
    void extracting();
    void rewriteFileSources_data();
    void rewriteFileSources();
    void urlForFile_data();
    void urlForFile();
    void safeFileName();
    void sameFileContent();
    void findStoreImage_data();
    void findStoreImage();
    void localiseImageReferences_data();
    void localiseImageReferences();
    void localisedPicturesAreCopied();
    void emptyHeadings_data();
    void emptyHeadings();
    void emptyHeadingsAsThePatternTookThem();

private:
    TTestEnvironment m_env;
};

void tst_TPageText::unescapeTemplate()
{
    // The escaped brackets around a tag are turned back into < and >, and the other markup stays
    // as it was.
    QCOMPARE(TPageText::UnescapeTemplateText(QStringLiteral("<p>&lt;#MerchantName&gt;</p>")), QStringLiteral("<p><#MerchantName></p>"));
    const QString folder = m_env.NewFolder(QStringLiteral("unescape"));
    const QString file = folder + QStringLiteral("/Modcontent.htm");
    WriteTestFile(file, "&lt;#PageContent&gt;");
    // UnescapeTemplate rewrites the file in place, as the read-back after it shows.
    TPageText::UnescapeTemplate(file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("<#PageContent>"));
    TPageText::UnescapeTemplate(folder + QStringLiteral("/missing.htm")); // nothing happens, nothing is made
    QVERIFY(!QFile::exists(folder + QStringLiteral("/missing.htm")));
}

void tst_TPageText::hiddenFieldsTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The tag goes in just before the first closing form tag, matched in any case, and later forms
    // are left alone.
    QTest::newRow("before the first form end") << "<form>a</FORM><form></form>" << "<form>a<#hiddenfields></FORM><form></form>";
    QTest::newRow("already there") << "<form><#hiddenfields></form>" << "<form><#hiddenfields></form>";
    // With no form at all, the tag goes at the very start.
    QTest::newRow("no form: at the start") << "<td>x</td>" << "<#hiddenfields><td>x</td>";
    QTest::newRow("there in other letters") << "<form><#HiddenFields></form>" << "<form><#HiddenFields></form>";
    // Text already carrying a slot's numbered #hiddenfields1# marker is left as it is.
    QTest::newRow("slots close their own forms") << "~#1#Form1#x#hiddenfields1#~#/1" << "~#1#Form1#x#hiddenfields1#~#/1";
}

void tst_TPageText::hiddenFieldsTag()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TPageText::EnsureHiddenFieldsTagText(text), expected);
}

void tst_TPageText::extracting_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("bodyAttributes");
    QTest::addColumn<QString>("content");
    // Head and body tags are found in any letter case. The body's attributes keep their leading
    // space, and its content is trimmed of the whitespace around it.
    QTest::newRow("whole page") << "<html><Head><style>p{}</style></HEAD><body bgcolor=\"#fff\">\n <p>Hi</p> \n</Body></html>"
                                << "<style>p{}</style>" << " bgcolor=\"#fff\"" << "<p>Hi</p>";
    // Without a body tag the content is the whole text, spaces included, and head and attributes
    // are empty.
    QTest::newRow("no body: the whole text") << "  <p>Only text</p> " << "" << "" << "  <p>Only text</p> ";
    // Without a closing body tag the content runs to the end of the text.
    QTest::newRow("body without its end") << "<BODY><p>a</p>" << "" << "" << "<p>a</p>";
    // Letters whose capitals are longer ("ß" is "SS") must not move what is found.
    QTest::newRow("text before changes length in capitals") << "<head>ßß</head><body>straße</body>" << "ßß" << "" << "straße";
}

void tst_TPageText::extracting()
{
    QFETCH(QString, html);
    QFETCH(QString, head);
    QFETCH(QString, bodyAttributes);
    QFETCH(QString, content);
    QCOMPARE(TPageText::ExtractHeadContent(html), head);
    QCOMPARE(TPageText::extractBODYTag(html), bodyAttributes);
    QCOMPARE(TPageText::extractHTMLContentOnly(html), content);
    // InsertPageHead puts the new text just before the closing head tag, which is matched in any
    // case.
    QCOMPARE(TPageText::InsertPageHead(QStringLiteral("<html><head></Head></html>"), QStringLiteral("<x>")),
             QStringLiteral("<html><head><x></Head></html>"));
}

void tst_TPageText::rewriteFileSources_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // The name after the last slash or backslash is kept and put under images/.
    QTest::newRow("windows path") << "<img src=\"file:///C:\\Pics\\rose.jpg\">" << "<img src=\"images/rose.jpg\">";
    QTest::newRow("two of them") << "<img src=\"file:///a/b.gif\"><img src=\"file://c.gif\">"
                                 << "<img src=\"images/b.gif\"><img src=\"images/c.gif\">";
    // Only a lowercase src is rewritten, so the SRC holding a file address stays.
    QTest::newRow("other sources alone") << "<img src=\"images/x.gif\" SRC=\"file:///y.gif\">" << "<img src=\"images/x.gif\" SRC=\"file:///y.gif\">";
    // A value with no closing quote ends the rewrite and leaves the text unchanged.
    QTest::newRow("no closing quote ends the rewrite") << "<img src=\"file:///a.gif" << "<img src=\"file:///a.gif";
}

void tst_TPageText::rewriteFileSources()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(TPageText::RewriteFileSources(html), expected);
}

void tst_TPageText::urlForFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << "" << "";
    // Only a lowercase .bmp turns into .gif, and the next row shows a capital BMP kept.
    QTest::newRow("bitmap becomes gif") << "C:\\Logos\\shop.bmp" << "images/shop.gif";
    QTest::newRow("capital BMP stays") << "/pics/LOGO.BMP" << "images/LOGO.BMP";
    // Picture extensions in any case go under images/, and other files go under files/.
    QTest::newRow("jpeg") << "rose.JPEG" << "images/rose.JPEG";
    QTest::newRow("other file") << "guides/care.pdf" << "files/care.pdf";
}

void tst_TPageText::urlForFile()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    QCOMPARE(TPageText::GetURLforFile(path), url);
}

void tst_TPageText::safeFileName()
{
    // Each character Windows forbids in file names is dropped rather than replaced, and the rest
    // keep their order.
    QCOMPARE(TPageText::SafeFileName(QStringLiteral("a/b\\c:d*e?f\"g<h>i|j")), QStringLiteral("abcdefghij"));
    QCOMPARE(TPageText::SafeFileName(QStringLiteral("12")), QStringLiteral("12"));
}

void tst_TPageText::sameFileContent()
{
    const QString file = m_env.NewFolder(QStringLiteral("same")) + QStringLiteral("/page.htm");
    // A missing file never counts as the same.
    QVERIFY(!TPageText::SameFileContent(QStringLiteral("x"), file));
    WriteTestFile(file, "Caf\xc3\xa9");
    // The file is read as UTF-8, so its two bytes for é match the one character, while plain e
    // does not.
    QVERIFY(TPageText::SameFileContent(QStringLiteral("Café"), file));
    QVERIFY(!TPageText::SameFileContent(QStringLiteral("Cafe"), file));
}

void tst_TPageText::findStoreImage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found"); // relative to the store folder; "=" the path unchanged
    // The path is cut to what follows an images folder and looked up under the store's images.
    QTest::newRow("windows path of another machine") << "C:\\Shop\\images\\roses\\red.jpg" << "images/roses/red.jpg";
    QTest::newRow("relative to the store") << "images/roses/red.jpg" << "images/roses/red.jpg";
    // A bare name is looked for in the images folder itself.
    QTest::newRow("name alone") << "logo.gif" << "images/logo.gif";
    // The given path's letter case does not matter, and the result uses the case on disk.
    QTest::newRow("other letter case") << "IMAGES\\ROSES\\RED.JPG" << "images/roses/red.jpg";
    // When nothing is found, the path comes back unchanged.
    QTest::newRow("not in the store") << "C:\\Pics\\tulip.jpg" << "=";
}

void tst_TPageText::findStoreImage()
{
    QFETCH(QString, path);
    QFETCH(QString, found);
    const QString store = m_env.NewFolder(QStringLiteral("store"));
    WriteTestFile(store + QStringLiteral("/images/roses/red.jpg"), "jpg");
    WriteTestFile(store + QStringLiteral("/images/logo.gif"), "gif");
    QCOMPARE(TPageText::FindStoreImage(path, store), found == u"=" ? path : store + u'/' + found);
}

void tst_TPageText::localiseImageReferences_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // A local Windows path becomes images/ plus the file name, and the other attributes stay as
    // they were.
    QTest::newRow("local picture") << "<p><img src=\"C:\\My Pictures\\rose.jpg\" alt=\"Rose\"></p>"
                                   << "<p><img src=\"images/rose.jpg\" alt=\"Rose\"></p>";
    // Single quotes become double quotes and %20 becomes a space in the file name, while the
    // attribute keeps its own case, SRC.
    QTest::newRow("file address with spaces") << "<IMG SRC='file:///home/ann/my%20pics/a%20b.gif'>" << "<IMG SRC=\"images/a b.gif\">";
    // An unquoted value ends at the space and is given quotes.
    QTest::newRow("bare value") << "<img src=pics/x.png border=0>" << "<img src=\"images/x.png\" border=0>";
    // Web addresses, script sources and catimages/ pictures are left as they are.
    QTest::newRow("web, script and category pictures stay")
        << "<img src=\"http://x.example/a.gif\"><script src=\"cart.js\"></script><img src=\"catimages/c.gif\">"
        << "<img src=\"http://x.example/a.gif\"><script src=\"cart.js\"></script><img src=\"catimages/c.gif\">";
    // Prose and links are the merchant's words: never touched.
    QTest::newRow("prose and links unchanged")
        << "<p>The src=\"x\" of HTTP: 100%20 sure</p><a href=\"HTTP://Example.org/My%20Page\">src</a>"
        << "<p>The src=\"x\" of HTTP: 100%20 sure</p><a href=\"HTTP://Example.org/My%20Page\">src</a>";
    // Only a src attribute standing on its own is rewritten; data-src is not.
    QTest::newRow("data-src is no source") << "<img data-src=\"a.gif\" src=\"b.gif\">" << "<img data-src=\"a.gif\" src=\"images/b.gif\">";
}

void tst_TPageText::localiseImageReferences()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    // Passes empty folders and checks only the text; localisedPicturesAreCopied checks the copies
    // with real folders.
    QCOMPARE(TPageText::LocaliseImageReferences(html, QStringLiteral("images/"), QString(), QString()), expected);
}

void tst_TPageText::localisedPicturesAreCopied()
{
    const QString root = m_env.NewFolder(QStringLiteral("localise"));
    const QString picture = root + QStringLiteral("/elsewhere/Rose Red.jpg");
    WriteTestFile(picture, "rose");
    WriteTestFile(root + QStringLiteral("/store/HTML/pics/lily.gif"), "lily");
    // The picture gets a fixed modification time so the copy's time can be compared with it.
    QFile(picture).setFileTime(QDateTime(QDate(2020, 5, 1), QTime(8, 0), Qt::UTC), QFileDevice::FileModificationTime);
    // Three references: an absolute file address, a path relative to the store's HTML folder, and
    // a name that has no file.
    const QString html = QStringLiteral("<img src=\"file://%1\"><img src=\"pics/lily.gif\"><img src=\"gone.gif\">").arg(picture);
    const QString out = TPageText::LocaliseImageReferences(html, QStringLiteral("images/"), root + QStringLiteral("/store/HTML"),
                                                           root + QStringLiteral("/site/images"));
    // All three become images/ plus the file name, the missing one as well.
    QCOMPARE(out, QStringLiteral("<img src=\"images/Rose Red.jpg\"><img src=\"images/lily.gif\"><img src=\"images/gone.gif\">"));
    // Each picture that is found is copied both into the store's HTML images folder and into the
    // site images folder.
    for (const char* copy : {"/store/HTML/images/Rose Red.jpg", "/site/images/Rose Red.jpg", "/store/HTML/images/lily.gif",
                             "/site/images/lily.gif"})
        QVERIFY2(QFile::exists(root + QLatin1StringView(copy)), copy);
    // Copies keep the picture's date, so publishing sends them only when they change.
    QCOMPARE(QFileInfo(root + QStringLiteral("/site/images/Rose Red.jpg")).lastModified(), QFileInfo(picture).lastModified());
    // No file appears in the site images folder for the missing picture.
    QVERIFY(!QFile::exists(root + QStringLiteral("/site/images/gone.gif")));
}

void tst_TPageText::emptyHeadings_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing to take") << "<html><head></head><body><h1>Shop</h1></body></html>"
                                     << "<html><head></head><body><h1>Shop</h1></body></html>";
    QTest::newRow("empty") << "a<h2></h2>b" << "ab";
    // Whitespace and &nbsp; in any letter case count as empty.
    QTest::newRow("spaces, breaks and no-break spaces") << "a<h3> \r\n&nbsp;\t&NBSP; </h3>b" << "ab";
    // Attributes may span lines, and the end tag may have spaces before its >.
    QTest::newRow("attributes, and a spaced end") << "a<H1 class=\"x\"\nid=y></h1 >b" << "ab";
    QTest::newRow("every one of several") << "<h4></h4>x<h5>&nbsp;</h5>y<h6></H6>" << "xy";
    // The start and end levels must match.
    QTest::newRow("levels differ") << "<h1></h2>" << "<h1></h2>";
    QTest::newRow("text inside") << "<h1>&nbsp;x</h1>" << "<h1>&nbsp;x</h1>";
    // Only levels h1 to h6 count.
    QTest::newRow("no level seven, no header, no rule") << "<h7></h7><header></header><hr></hr>"
                                                       << "<h7></h7><header></header><hr></hr>";
    // After the level must come whitespace or >; otherwise the tag has another name.
    QTest::newRow("a name, not attributes") << "<h1x></h1>" << "<h1x></h1>";
    // One pass only: removing the inner heading leaves the outer one empty, and it stays.
    QTest::newRow("an empty one inside another") << "<h1><h2></h2></h1>" << "<h1></h1>";
    // An unfinished end tag is kept.
    QTest::newRow("cut off") << "<h1></h1" << "<h1></h1";
    QTest::newRow("attributes never closed") << "<h1 class=" << "<h1 class=";
    // &nbsp without its semicolon counts as text.
    QTest::newRow("half a no-break space") << "<h1>&nbsp</h1>" << "<h1>&nbsp</h1>";
    QTest::newRow("at both ends") << "<h1></h1>middle<h2></h2>" << "middle";
}

void tst_TPageText::emptyHeadings()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(TPageText::WithoutEmptyHeadings(html), expected);
}

// Pages are scanned by hand for speed; what comes out must be what the
// pattern the build once used took out, on text made of the pieces that
// matter in every order.
void tst_TPageText::emptyHeadingsAsThePatternTookThem()
{
    // The case-insensitive pattern takes a level of 1 to 6, optional attributes after whitespace,
    // only whitespace or &nbsp; inside, and an end tag whose level matches through \1, with
    // optional whitespace before >.
    static const QRegularExpression pattern(QStringLiteral("<h([1-6])(?:\\s[^>]*)?>(?:\\s|&nbsp;)*</h\\1\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The pieces are tag fragments, entity spellings with and without a semicolon, an attribute
    // holding >, an accented letter and a vertical tab. They test whether the scanner's idea of
    // whitespace and tag ends agrees with the pattern's.
    const QStringList pieces{"<h1", "<H2", "<h7", "</h1", "</H2", ">", " ", "\n", "&nbsp;", "&NbSp;", "&nbsp", "x", "<", "/",
                             "class=\"a>b\"", "\u00e9", "\v"};
    // Seed 7 gives the same 20000 texts on every run, each 1 to 11 pieces long.
    QRandomGenerator random(7);
    for (int round = 0; round < 20000; ++round) {
        QString html;
        const int length = random.bounded(1, 12);
        for (int i = 0; i < length; ++i)
            html += pieces.at(random.bounded(int(pieces.size())));
        QString expected = html;
        // QString::remove takes out every non-overlapping match in one left-to-right pass, which
        // the scanner must reproduce.
        expected.remove(pattern);
        // On a mismatch the generated text is printed so the case can be reproduced.
        QVERIFY2(TPageText::WithoutEmptyHeadings(html) == expected, qPrintable(html));
    }
}

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(tst_TPageText)
#include "tst_TPageText.moc"
