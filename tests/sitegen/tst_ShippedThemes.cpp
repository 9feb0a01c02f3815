// The themes the program ships, as the program finds them after seeding its
// program folder: each renders every kind of page of the sample store with
// every tag its templates use answered, and with links that lead to pages
// the build writes.

#include "TApp.h"
#include "TCatalogueTags.h"
#include "TMerchant.h"
#include "TPageText.h"
#include "TPaths.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TTestStore.h"
#include "TSiteBuild.h"
#include "TTagScanner.h"
#include "TTheme.h"
#include "TThemeLayout.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

class tst_ShippedThemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void threeThemesAreListedWithTheirPictures();
    void everyPageKindIsAnswered_data();
    void everyPageKindIsAnswered();
    void builtShopIsWholeAndTidy_data();
    void builtShopIsWholeAndTidy();

private:
    TTestEnvironment m_env;
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TApp> m_app;
    QString m_themes;
};

void tst_ShippedThemes::initTestCase()
{
    m_messages = std::make_unique<TMessageRecorder>();
    TProgramFolders::Seed();
    m_themes = TProgramFolders::ProgramFolder() + QStringLiteral("Themes");
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    QVERIFY(OpenStoreDatabase(TProgramFolders::ProgramFolder() + QStringLiteral("Samples/Flowers Tolvane")));
    m_app->Settings().Write(QStringLiteral("Settings"), QStringLiteral("servername"), QStringLiteral("secure.example"));
}

void tst_ShippedThemes::cleanupTestCase()
{
    m_app.reset();
}

void tst_ShippedThemes::threeThemesAreListedWithTheirPictures()
{
    const QStringList names = TTheme::List(m_themes);
    QCOMPARE(names, QStringList({QStringLiteral("FlowerTolvane"), QStringLiteral("Harbour"), QStringLiteral("Ledger")}));
    const QString program = TProgramFolders::ProgramFolder();
    QSet<QByteArray> previews;
    for (const QString& name : names) {
        const TTheme theme(m_themes + u'/' + name);
        QVERIFY2(!theme.name.isEmpty() && !theme.author.isEmpty() && !theme.description.isEmpty(), qPrintable(name));
        const TThemeLayout* layout = theme.Layout(0);
        QVERIFY2(layout, qPrintable(name));
        // Settings give some pictures as the theme folder and the name, others as the name alone.
        auto inTheme = [&](const QString& stored) {
            return theme.File(stored.startsWith(theme.Folder()) ? stored.mid(theme.Folder().size()) : stored);
        };
        auto picture = [&](const QString& file) {
            QImageReader reader(file);
            QVERIFY2(reader.canRead(), qPrintable(name + QStringLiteral(": no picture ") + file));
        };
        picture(inTheme(layout->previewImage));
        previews.insert(ReadTestFile(inTheme(layout->previewImage)));
        picture(theme.File(QStringLiteral("singlepage/images/buy.gif")));
        picture(inTheme(layout->offButton.picture));
        picture(inTheme(layout->onButton.picture));
        const QString buy = layout->buyButton;
        if (buy.compare(QStringLiteral("Default"), Qt::CaseInsensitive) != 0)
            picture(TPaths::Resolve(program + QStringLiteral("Buttons/buy"), buy));
        picture(TPaths::Resolve(program + QStringLiteral("Buttons/info"), TPageText::FileName(layout->infoButton)));
    }
    QCOMPARE(previews.size(), names.size());
    // The fallback theme's navigation button moves.
    const TTheme fallback(m_themes + QStringLiteral("/FlowerTolvane"));
    QImageReader off(fallback.File(fallback.Layout(0)->offButton.picture));
    QVERIFY(off.imageCount() > 1);
    QCOMPARE(off.loopCount(), -1);
}

void tst_ShippedThemes::everyPageKindIsAnswered_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("cart");
    for (const QString& theme : TTheme::List(TProgramFolders::ShippedData() + QStringLiteral("/Themes"))) {
        QTest::addRow("%s, standard cart", qPrintable(theme)) << theme << int(TCartKind::Standard);
        QTest::addRow("%s, ASP cart", qPrintable(theme)) << theme << int(TCartKind::Asp);
    }
}

void tst_ShippedThemes::everyPageKindIsAnswered()
{
    QFETCH(QString, theme);
    QFETCH(int, cart);
    const TTheme shipped(m_themes + u'/' + theme);
    TdmSiteProducer producer(m_app->DatabasePtr(), shipped, m_app->Settings(), TProgress::None());
    producer.cartKind = TCartKind(cart);
    TSiteBuild pages(producer, m_env.NewFolder(QStringLiteral("out/") + QTest::currentDataTag()));
    pages.WriteCommonFiles();
    QVERIFY(pages.WritePages());
    pages.WriteCartPage();

    // Every tag of every template and table the pages were made from has its answer.
    const QString layoutFolder = shipped.Layout(0)->directory;
    QStringList sources;
    for (QDirIterator it(layoutFolder, {QStringLiteral("*.htm"), QStringLiteral("*.tbl")}, QDir::Files); it.hasNext();)
        sources.append(it.next());
    for (const char* common : {"prods.tbl", "prodslong.tbl", "files.tbl", "fields.tbl"})
        sources.append(producer.commonFilesFolder + QLatin1String(common));
    for (const QString& file : sources) {
        const QString text = TCatalogueTags::ExpandAllSlots(TdmSiteProducer::ReadTemplate(file));
        for (const TTag& tag : TTagScanner::Tags(text))
            QVERIFY2(producer.SiteTags().Answers(tag.name), qPrintable(file + QStringLiteral(": <#") + tag.name + u'>'));
    }
    for (const QString& text : {TdmSiteProducer::CartScriptTemplate(TCartKind(cart)), TdmSiteProducer::ProductHeaderScriptTemplate()})
        for (const TTag& tag : TTagScanner::Tags(text))
            QVERIFY2(producer.CartTags().Answers(tag.name), qPrintable(QStringLiteral("cart: <#") + tag.name + u'>'));

    // Every kind of page was written, and every page links only to pages of the site.
    const QString extension = producer.CartExtension();
    const QStringList names = pages.Output().Files().keys();
    for (const QString& expected : {QStringLiteral("index.htm"), QStringLiteral("index.html"), QStringLiteral("default.htm"),
                                    QStringLiteral("search.htm"), QStringLiteral("viewcart.") + extension})
        QVERIFY2(names.contains(expected), qPrintable(expected));
    for (const QString& prefix : {QStringLiteral("webcontent"), QStringLiteral("category"), QStringLiteral("prod")})
        QVERIFY2(std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.startsWith(prefix); }), qPrintable(prefix));
    static const QRegularExpression file(QStringLiteral("(?:src|href)=\"?((?:images|files)/[^\" >]+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#:?]+\\.(?:htm|asp))\""), QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : names) {
        if (!name.endsWith(QStringLiteral(".htm")) && !name.endsWith(QStringLiteral(".asp")) && !name.endsWith(QStringLiteral(".html")))
            continue;
        const QString page = QString::fromUtf8(ReadTestFile(producer.outputFolder + name));
        QVERIFY2(!page.contains(QStringLiteral("<#")), qPrintable(name));
        QVERIFY2(page.contains(QStringLiteral("<TITLE>")) && page.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(name));
        QVERIFY2(page.contains(QStringLiteral("href=\"images/style.css\"")), qPrintable(name));
        for (auto m = link.globalMatch(page); m.hasNext();) {
            const QString target = m.next().captured(1);
            QVERIFY2(names.contains(target), qPrintable(name + QStringLiteral(" links to ") + target));
        }
        // Every picture and style sheet is there, but for the navigation buttons the build draws.
        for (auto m = file.globalMatch(page); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (!target.startsWith(QStringLiteral("images/webnav")))
                QVERIFY2(QFileInfo::exists(producer.outputFolder + target), qPrintable(name + QStringLiteral(" shows ") + target));
        }
    }
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->shown.value(0).second));

    const QString keep = qEnvironmentVariable("QUORVIS_KEEP_THEME_PAGES");
    if (!keep.isEmpty()) {
        const QString to = keep + u'/' + QTest::currentDataTag();
        QDir(to).removeRecursively();
        QDir().mkpath(to);
        for (const QString& name : names) {
            QDir().mkpath(QFileInfo(to + u'/' + name).path());
            QFile::copy(producer.outputFolder + name, to + u'/' + name);
        }
    }
}

namespace {

// What an HTML parser finds wrong with a page: elements left open or closed
// where none was open, a second title, a heading with nothing in it. The
// parser's notes on old-fashioned markup the pages keep on purpose (the
// body's link colours, font elements) are not faults.
QStringList ParserFaults(const QString& file)
{
    QProcess tidy;
    tidy.start(QStringLiteral("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-utf8"), file});
    if (!tidy.waitForFinished(30000))
        return {QStringLiteral("the HTML parser (Debian's tidy) cannot be run: ") + tidy.errorString()};
    static const QRegularExpression fault(
        QStringLiteral("missing </|discarding unexpected|unexpected </|replacing unexpected|isn't allowed in|"
                       "trimming empty <h[1-6]>|too many title|nested emphasis|Error:"));
    QStringList faults;
    for (const QString& line : QString::fromUtf8(tidy.readAllStandardError()).split(u'\n'))
        if (fault.match(line).hasMatch())
            faults.append(line.trimmed());
    return faults;
}

// Every address a page links to or shows (href and src), outside its scripts.
QStringList Addresses(const QString& page)
{
    static const QRegularExpression scripts(QStringLiteral("<script\\b.*?</script\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z][^>]*>"));
    static const QRegularExpression attribute(QStringLiteral("(?<![\\w-])(?:href|src)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']*))"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString text = page;
    text.remove(scripts);
    QStringList addresses;
    for (auto t = tag.globalMatch(text); t.hasNext();) {
        const QString element = t.next().captured(0);
        for (auto a = attribute.globalMatch(element); a.hasNext();) {
            const QRegularExpressionMatch m = a.next();
            addresses.append(m.captured(1) + m.captured(2) + m.captured(3));
        }
    }
    return addresses;
}

} // namespace

void tst_ShippedThemes::builtShopIsWholeAndTidy_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("pictures");
    for (const QString& theme : TTheme::List(TProgramFolders::ShippedData() + QStringLiteral("/Themes"))) {
        QTest::addRow("%s, with logo and pictures", qPrintable(theme)) << theme << true;
        QTest::addRow("%s, without logo or pictures", qPrintable(theme)) << theme << false;
    }
}

void tst_ShippedThemes::builtShopIsWholeAndTidy()
{
    QFETCH(QString, theme);
    QFETCH(bool, pictures);
    // The sample shop, built as a merchant's script builds it.
    const QString website = m_env.NewFolder(QStringLiteral("website/") + QTest::currentDataTag());
    QVERIFY(TTestStore::CopySample(website));
    if (!pictures) {
        auto store = TDatabase::Open(website + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
        store->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantLogoLocation = NULL"));
        store->Exec(QStringLiteral("UPDATE Products SET ImageFile = NULL, ImageOverText = NULL"));
    }
    const QString out = m_env.NewFolder(QStringLiteral("shop/") + QTest::currentDataTag()) + u'/';
    QProcess cli;
    cli.start(QStringLiteral(QUORVIS_CLI), {QStringLiteral("build"), website, QStringLiteral("--out"), out,
                                            QStringLiteral("--theme"), theme});
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

    const QStringList files = FilesUnder(out);
    QVERIFY(files.size() > 50);
    if (pictures)
        QVERIFY(files.contains(QStringLiteral("images/logo.gif")));
    QStringList faults;
    for (const QString& name : files) {
        if (!name.endsWith(QStringLiteral(".htm")))
            continue;
        const QString page = QString::fromUtf8(ReadTestFile(out + name));
        // Every address leads to a file the build made, or out of the site.
        for (const QString& address : Addresses(page)) {
            static const QRegularExpression outside(QStringLiteral("^(?:https?:|mailto:|javascript:|#)"), QRegularExpression::CaseInsensitiveOption);
            if (outside.match(address).hasMatch())
                continue;
            QString target = address;
            for (const QChar end : {u'#', u'?'})
                if (const qsizetype at = target.indexOf(end); at >= 0)
                    target.truncate(at);
            if (address.trimmed().isEmpty())
                faults.append(name + QStringLiteral(": an empty address"));
            else if (!files.contains(QUrl::fromPercentEncoding(target.toUtf8())))
                faults.append(name + QStringLiteral(": ") + address + QStringLiteral(" is not in the site"));
        }
        for (const QString& fault : ParserFaults(out + name))
            faults.append(name + QStringLiteral(": ") + fault);
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 30).join(u'\n')));
}

QTEST_MAIN(tst_ShippedThemes)
#include "tst_ShippedThemes.moc"
