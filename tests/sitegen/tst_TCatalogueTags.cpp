/*
 * Builds a fresh store for each test and checks the text TdmSiteProducer::Produce makes from
 * template tags against exact strings. init makes the settings, a store database with one tax,
 * four categories and merchant 4242, a one-layout theme and a producer that writes to a site
 * folder; cleanup drops them so no test sees another's rows. Product tests insert a row and pass
 * it to the catalogue through UseProduct before producing, while category tests set the
 * catalogue's category instead. Some checks make several Produce calls in a row, because the
 * producer keeps state between them, such as an open product link.
 */
#include "TApp.h"
#include "TCatalogueTags.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TProduct.h"
#include "TProgress.h"
#include "TStoreSchema.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"

#include <QtTest>

// The product and category tags over a small store made by the test: rows of
// template text and the exact output.
class tst_TCatalogueTags : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void productTags_data();
    void productTags();
    void scriptJsonAsQtWritesIt();
    void detailPagesChangeTheLinks();
    void hiddenFieldsAreTheFormTheServerReads();
    void customFieldControls();
    void picturesAreFoundAndCopied();
    void productListFillsSlotsInRows_data();
    void productListFillsSlotsInRows();
    void nextPageOnlyWhileProductsRemain();
    void breadcrumbEndsOnARingOfParents();
    void categoryLists();

private:
    // Runs SQL on the app's database, binding the values in order to ?1, ?2 and so on.
    void Exec(const QString& sql, const QVariantList& values = {}) { m_app->Database()->Exec(sql, values); }
    void UseProduct(qint64 id);

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TTheme> m_theme;
    std::unique_ptr<TdmSiteProducer> m_producer;
    // The store folder, holding store.db and the images folder that picture lookups search.
    QString m_store;
    // The site output folder without a trailing slash; init adds one when it hands it to the
    // producer.
    QString m_out;
};

// Runs before each test slot, so each test starts on a new store. The theme's settings.ini names
// one layout, whose directory later tests write BriefStyle.tbl into. Category 2's name holds angle
// brackets so escaping shows in links. Category 4 has Status 1, and categoryLists shows it left
// out of the lists.
void tst_TCatalogueTags::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_store = m_env.NewFolder(QStringLiteral("store"));
    TStoreSchema::CreateNewStore(m_store + QStringLiteral("/store.db"));
    QVERIFY(OpenStoreDatabase(m_store));
    const QString theme = m_env.NewFolder(QStringLiteral("Themes/Garden"));
    WriteTestFile(theme + QStringLiteral("/settings.ini"), "[theme]\nname=Garden\nLayoutCount=1\n[layout1]\ndirectory=singlepage\\\n");
    m_theme = std::make_unique<TTheme>(theme);
    Exec(QStringLiteral("INSERT INTO Taxes (TaxID, TaxName, TaxPercentage, International) VALUES (1, 'GST', 10, 0)"));
    Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory, CategoryOrder, Status) VALUES "
                        "('1', 'Roses', '0', 1, 0), ('2', 'Climbing <roses>', '1', 1, 0), ('3', 'Lilies', '0', 2, 0), "
                        "('4', 'Hidden', '0', 3, 1)"));
    // ID 4242 is the value the mid hidden field carries in hiddenFieldsAreTheFormTheServerReads.
    TRef<TMerchant> merchant = m_app->Merchant();
    merchant->SetID(4242);
    merchant->SetAcceptInternationalOrders(true);
    merchant->Save();
    m_producer = std::make_unique<TdmSiteProducer>(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    m_out = m_env.NewFolder(QStringLiteral("site"));
    // Both folders end in a slash because tests join them straight to file names, as in
    // programFolder + "Buttons/...".
    m_producer->outputFolder = m_out + u'/';
    m_producer->programFolder = m_env.NewFolder(QStringLiteral("program")) + u'/';
}

// Drops the producer first, then the theme and the app it was built from; init makes all three
// again for the next test.
void tst_TCatalogueTags::cleanup()
{
    m_producer.reset();
    m_theme.reset();
    m_app.reset();
}

// Opens a query for one Products row and makes it the catalogue's current product, which tags such
// as ProductName then read. The ID is bound as text because the tests insert ProductID as quoted
// strings.
void tst_TCatalogueTags::UseProduct(qint64 id)
{
    auto query = std::make_shared<TQuery>(m_app->DatabasePtr(), QStringLiteral("SELECT * FROM Products WHERE ProductID = ?1"),
                                          QVariantList{QString::number(id)});
    query->Open();
    m_producer->Catalogue().SetProduct(TRef<TProduct>(new TProduct(query)));
}

// Each row holds a template, the exact text expected and optional SQL run before the product is
// inserted. productTags splits that SQL on semicolons, so one row can run two statements.
void tst_TCatalogueTags::productTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("setup"); // run on the store first
    // The name holds quotes, an apostrophe and an ampersand, which come out as entities; the code
    // is printed as stored.
    QTest::newRow("name escaped") << "<#ProductName>|<#productcode>" << "Rose &quot;Ann&#39;s&quot; &amp; co|R-1" << "";
    // Cost 125000 is shown as 12.50 and PerUnitShippingCharge1 20000 as 2.00, so both are divided
    // by 10000; PerUnitWeight 0.75 is printed with two decimals.
    QTest::newRow("prices with a point") << "<#Price> <#PriceExTax> <#LocalFreight> <#PerUnitWeight>" << "12.50 12.50 2.00 0.75" << "";
    // CostExTax 1 matches the GST row's TaxID, so its 10% applies: 12.50 × 1.10 = 13.75, shown
    // with a dollar sign.
    QTest::newRow("price with tax") << "<#DomPrice>" << "$13.75" << "";
    // The international price shows when the merchant shows it (IntPriceInCat) and its tax differs.
    QTest::newRow("international price hidden by the merchant") << "<#IntPrice>" << "" << "";
    // GST's International rate is 0, so the international price is the bare 12.50. It differs from
    // 13.75, so it is shown.
    QTest::newRow("international price where the tax differs") << "<#IntPrice>" << "$12.50"
                                                               << "UPDATE MerchantSettings SET IntPriceInCat = 1";
    // With International also 10, both prices come to 13.75, so nothing is shown.
    QTest::newRow("international price only when it differs")
        << "<#IntPrice>" << "" << "UPDATE MerchantSettings SET IntPriceInCat = 1; UPDATE Taxes SET International = 10";
    QTest::newRow("tax text with its own international rate") << "<#TaxInfo>" << LangStr(1448).arg("GST", "Australia") << "";
    QTest::newRow("no picture, no image") << "[<#LargeImage>][<#Thumbnail>]" << "[][]" << "";
    // Inventory 3.6 prints as 4, rounded, and Backorderable 1 prints as Yes.
    QTest::newRow("inventory and back order") << "<#Inventory> <#Backorderable>" << "4 Yes" << "";
    // Without CreateDetPg the name is plain text, and the link and info button tags give nothing.
    QTest::newRow("no detail page") << "<#LinkedProductName>|<#ProductLinkOnly>|<#InfoBtn>"
                                    << "Rose &quot;Ann&#39;s&quot; &amp; co||" << "";
    QTest::newRow("default buy button") << "<#BuyBtn>" << "images/buy.gif" << "";
    // The quantity tag gives a hidden qty of 1 here, not a field the buyer can change.
    QTest::newRow("quantity hidden") << "<#quantity>" << "<br><input type=\"hidden\" name=\"qty\" value=\"1\">" << "";
}

// Setup SQL runs before the insert, so it can change the merchant settings and taxes the prices
// are worked from.
void tst_TCatalogueTags::productTags()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, setup);
    for (const QString& statement : setup.split(u';', Qt::SkipEmptyParts))
        Exec(statement.trimmed());
    Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Cost, CostExTax, Enabled, "
                        "PerUnitShippingCharge1, PerUnitWeight, Inventory, Backorderable) "
                        "VALUES ('7', '1', ?1, 'R-1', 125000, 1, 1, 20000, 0.75, 3.6, 1)"),
         {QStringLiteral("Rose \"Ann's\" & co")});
    // A comma as the user's decimal separator never reaches the page's numbers.
    QLocale::setDefault(QLocale(QLocale::German));
    UseProduct(7);
    QCOMPARE(m_producer->Produce(text), expected);
    // Puts the C locale back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

void tst_TCatalogueTags::detailPagesChangeTheLinks()
{
    // With CreateDetPg on and the product's DetPage 1, product tags link to prod followed by the
    // ProductID and .htm.
    Exec(QStringLiteral("UPDATE MerchantSettings SET CreateDetPg = 1"));
    Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, DetPage, ImageFile, Enabled) "
                        "VALUES ('8', '1', 'Lily', 1, 'lily.gif', 1)"));
    // lily.gif is written into the store's images folder, and the tags refer to it as
    // images/lily.gif.
    WriteTestFile(m_store + QStringLiteral("/images/lily.gif"), "GIF89a");
    UseProduct(8);
    QCOMPARE(m_producer->Produce(QStringLiteral("<#LinkedProductName>")), QStringLiteral("<a href=\"prod8.htm\">Lily</a>"));
    // SmallImage closes exactly the link ProductLinkOnly opened.
    QCOMPARE(m_producer->Produce(QStringLiteral("<#ProductLinkOnly><#SmallImage>")),
             QStringLiteral("<a href=\"prod8.htm\"><img src=\"images/lily.gif\"  ALT=\"Lily\" border=0></a>"));
    QCOMPARE(m_producer->Produce(QStringLiteral("<#SmallImage>")), QStringLiteral("<img src=\"images/lily.gif\"  ALT=\"Lily\" border=0>"));
    // Without a picture the link is closed all the same, and links never nest.
    Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, DetPage, Enabled) VALUES ('9', '1', 'Fern', 1, 1)"));
    UseProduct(9);
    QCOMPARE(m_producer->Produce(QStringLiteral("<#ProductLinkOnly><#SmallImage><textarea></textarea>")),
             QStringLiteral("<a href=\"prod9.htm\"></a><textarea></textarea>"));
    // A second ProductLinkOnly while a link is open closes that link before it opens another.
    QCOMPARE(m_producer->Produce(QStringLiteral("<#ProductLinkOnly><#ProductLinkOnly>")),
             QStringLiteral("<a href=\"prod9.htm\"></a><a href=\"prod9.htm\">"));
    // The link left open by the call before is closed by this SmallImage in a new Produce call.
    // Once it is closed, a further SmallImage for a product with no picture gives nothing.
    QCOMPARE(m_producer->Produce(QStringLiteral("<#SmallImage>")), QStringLiteral("</a>"));
    QCOMPARE(m_producer->Produce(QStringLiteral("<#SmallImage>")), QString());
    // Back to Lily, whose detail page the info button links to.
    UseProduct(8);
    // The default info button is "images\Info.gif": the button file of that name.
    WriteTestFile(m_producer->programFolder + QStringLiteral("Buttons/info/Info.gif"), "GIF89a");
    // The button picture comes from the program folder's Buttons/info and is copied into the
    // site's images folder, as the check after it confirms.
    QCOMPARE(m_producer->Produce(QStringLiteral("<#InfoBtn>")),
             QStringLiteral("<a href=\"prod8.htm\"><img src=\"images/Info.gif\" alt=\"Lily\" border = 0></a>"));
    QVERIFY(QFile::exists(m_out + QStringLiteral("/images/Info.gif")));
}

void tst_TCatalogueTags::hiddenFieldsAreTheFormTheServerReads()
{
    Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Cost, CostExTax, Enabled, "
                        "PerUnitShippingCharge1, PerUnitShippingCharge2, PerUnitShippingCharge3, PerUnitWeight) "
                        "VALUES ('9', '1', 'Tulip <b>', 'T|1;x', 99900, 1, 1, 10000, 20000, 30000, 1.5), "
                        "('10', '1', 'No tax', 'N', 10000, 77, 1, 0, 0, 0, 0)"));
    // In pde the name is HTML-escaped, while the code T|1;x goes into pcd as is. Cost 99900 gives
    // 9.99, the charges 10000/20000/30000 give 1.00/2.00/3.00, and weight 1.5 gives 1.50. dtax is
    // GST's 10% as 0.1 and itax its International 0. Most fields end in CRLF, the three tax fields
    // do not, and the text ends by closing the form.
    UseProduct(9);
    QCOMPARE(m_producer->Produce(QStringLiteral("<#hiddenfields>")),
             QStringLiteral("<input type=\"hidden\" name=\"pid\" value=\"9\">\r\n"
                            "<input type=\"hidden\" name=\"pde\" value=\"Tulip &lt;b&gt;\">\r\n"
                            "<input type=\"hidden\" name=\"pdp\" value=\"9.99\">\r\n"
                            "<input type=\"hidden\" name=\"fpi1\" value=\"1.00\">\r\n"
                            "<input type=\"hidden\" name=\"fpi2\" value=\"2.00\">\r\n"
                            "<input type=\"hidden\" name=\"fpi3\" value=\"3.00\">\r\n"
                            "<input type=\"hidden\" name=\"mid\" value=\"4242\">\r\n"
                            "<input type=\"hidden\" name=\"puw\" value=\"1.50\">\r\n"
                            "<input type=\"hidden\" name=\"dtax\" value=\"0.1\">"
                            "<input type=\"hidden\" name=\"itax\" value=\"0\">"
                            "<input type=\"hidden\" name=\"pdpxtax\" value=\"9.99\">"
                            "<input type=\"hidden\" name=\"pcd\" value=\"T|1;x\">\r\n</FORM>"));
    // A tax that is gone: the page stays valid and no tax is charged.
    UseProduct(10);
    // Product 10 names tax 77, which has no row in Taxes.
    const QString form = m_producer->Produce(QStringLiteral("<#hiddenfields>"));
    QVERIFY(form.contains(QStringLiteral("name=\"dtax\" value=\"0\">")));
    QCOMPARE(m_producer->Produce(QStringLiteral("<#TaxInfo>")), QString());
}

void tst_TCatalogueTags::customFieldControls()
{
    // fields.tbl is the template for each field's row. PrepareTemplates is called only after
    // commonFilesFolder points at this folder.
    WriteTestFile(m_env.NewFolder(QStringLiteral("CommonFiles")) + QStringLiteral("/fields.tbl"),
          "<tr><td><#CustomFieldName></td><td><#CustomFieldControl></td></tr>");
    m_producer->commonFilesFolder = m_env.Home() + QStringLiteral("/CommonFiles/");
    m_producer->PrepareTemplates();
    // The product's colours, one per CRLF line, become field 0 named Color ahead of the three
    // custom fields, with a colour's markup escaped.
    Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, UseColor, ProductColor, Enabled) "
                        "VALUES ('11', '1', 'Vase', 1, ?1, 1)"),
         {QStringLiteral("Red\r\nBlue <b>")});
    // Field 1 is a list whose default Two is marked selected. Field 2 is a check box that its
    // default 'true' leaves unchecked. Field 3 is a text box whose size 20 comes from MinValue,
    // and its default has its quotes escaped.
    Exec(QStringLiteral("INSERT INTO CustomFields (CustomFieldID, CustomFieldName, CustomFieldType, MinValue, MaxValue, "
                        "DefaultValue, ValueList, CustomFieldDescription) VALUES "
                        "(1, 'Card', 'A drop down list', 0, 0, 'Two', ?1, ''), (2, 'Gift', 'Check box', 0, 0, 'true', '', 'Wrap it'), "
                        "(3, 'Note', 'Single Line Edit box', 20, 1, 'Hi \"there\"', '', '')"),
         {QStringLiteral("One\r\nTwo\r\nThree")});
    Exec(QStringLiteral("INSERT INTO ProductsCustomFieldsMM (CustomFieldID, ProductID) VALUES (1, '11'), (2, '11'), (3, '11')"));
    UseProduct(11);
    const QString fields = m_producer->Produce(QStringLiteral("<#CustomFields>"));
    QVERIFY2(fields.contains(QStringLiteral("<input type=\"hidden\" name=\"CF_Field0Name\" value=\"Color\"><select name=\"CF_Field0Value\" size=\"1\" aria-label=\"Color\">"
                                            "<option>Red</option><option>Blue &lt;b&gt;</option></select>")),
             qPrintable(fields));
    QVERIFY(fields.contains(QStringLiteral("<select name=\"CF_Field1Value\" size=\"1\" aria-label=\"Card\">\r\n<option>One</option>\r\n"
                                           "<option selected>Two</option>\r\n<option>Three</option>\r\n</select>")));
    QVERIFY(fields.contains(QStringLiteral("<input type=\"checkbox\" name=\"CF_Field2Value\" aria-label=\"Gift\" > Wrap it"))); // "true" is not "True"
    QVERIFY(fields.contains(QStringLiteral("<input type=\"text\" size=\"20\" name=\"CF_Field3Value\" value=\"Hi &quot;there&quot;\" aria-label=\"Note\">")));
    // The count is 4: the colour field plus the three custom fields, numbered 0 to 3.
    QVERIFY(fields.endsWith(QStringLiteral("<input type=\"hidden\" name=\"CF_FieldCount\" value=\"4\">")));
}

void tst_TCatalogueTags::picturesAreFoundAndCopied()
{
    // A picture named by a folder that no longer exists is found by its trailing path under the store's images.
    Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ImageOverText, Enabled) "
                        "VALUES ('12', '1', 'Fern', 'D:\\Old\\images\\ferns\\fern.jpg', 1)"));
    // Only ferns/fern.jpg is kept from the old path and looked up under the store's images. The
    // page names the picture by file name alone under images/, and the file is copied to the
    // site's images folder.
    WriteTestFile(m_store + QStringLiteral("/images/ferns/fern.jpg"), "jpeg");
    UseProduct(12);
    QCOMPARE(m_producer->Produce(QStringLiteral("<#LargeImage>")), QStringLiteral("<img src=\"images/fern.jpg\"  ALT=\"Fern\" border=0>"));
    QVERIFY(QFile::exists(m_out + QStringLiteral("/images/fern.jpg")));
}

// The columns are the products inserted into category 3, productsPerPage, and the list with hidden
// fields and buy buttons removed. Each row of up to three slots is followed by <p>, a short last
// row too, as the five-product row shows.
void tst_TCatalogueTags::productListFillsSlotsInRows_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<QString>("expected");
    QTest::newRow("five in rows of three") << 5 << 10 << "[P1][P2][P3]<p>[P4][P5]<p>";
    QTest::newRow("rows of three at ten per page") << 12 << 10 << "[P1][P2][P3]<p>[P4][P5][P6]<p>[P7][P8][P9]<p>[P10][P11][P12]<p>";
    QTest::newRow("exactly one row") << 3 << 3 << "[P1][P2][P3]<p>";
    // With no products the list is empty, with no row marker.
    QTest::newRow("no products") << 0 << 10 << "";
}

void tst_TCatalogueTags::productListFillsSlotsInRows()
{
    QFETCH(int, products);
    QFETCH(int, perPage);
    QFETCH(QString, expected);
    // BriefStyle.tbl goes into the theme's only layout folder before PrepareTemplates is called.
    const QString d = m_theme->Layout(0)->directory;
    // Slot n is the text between "~#n" and "~#/n", marked by its buy button.
    WriteTestFile(d + QStringLiteral("BriefStyle.tbl"),
          "~#1[#productname1#<img src=\"#BuyBtn1#\">]~#/1~#2[#ProductName2#<img src=\"#BUYBTN2#\">]~#/2"
          "~#3[#PRODUCTNAME3#<img src=\"#buybtn3#\">]~#/3");
    // The slot tags are spelled in three letter cases, and all three are filled, so tag names
    // match in any case.
    m_producer->PrepareTemplates();
    // Order is set from the ID so the products list in the order they are inserted; the column
    // name is quoted because ORDER is an SQL keyword.
    for (int i = 1; i <= products; ++i)
        Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, Enabled, \"Order\") VALUES (?1, '3', ?2, 1, ?1)"),
             {QString::number(100 + i), QStringLiteral("P%1").arg(i)});
    m_producer->productsPerPage = perPage;
    m_producer->Catalogue().SetCategory(QStringLiteral("3"));
    // The brief table holds the hidden-fields tag at its start; it closes an order form the table does not have.
    QString list = m_producer->Produce(QStringLiteral("<#ProductList>"));
    // Removes hidden inputs with their line ends, the closing form tag and the default buy button
    // picture, so only names and row breaks are compared.
    list.remove(QRegularExpression(QStringLiteral("<input[^>]*>\r?\n?|</FORM>")));
    list.remove(QStringLiteral("<img src=\"images/buy.gif\">"));
    QCOMPARE(list, expected);
}

void tst_TCatalogueTags::nextPageOnlyWhileProductsRemain()
{
    const QString d = m_theme->Layout(0)->directory;
    // A one-slot brief table that carries its own form.
    WriteTestFile(d + QStringLiteral("BriefStyle.tbl"), "<form>[<#ProductName>]</form>");
    m_producer->PrepareTemplates();
    for (int i = 1; i <= 4; ++i)
        Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, Enabled) VALUES (?1, '3', ?2, 1)"),
             {QString::number(200 + i), QStringLiteral("Q%1").arg(i)});
    // Four products at two per page make two pages.
    m_producer->productsPerPage = 2;
    m_producer->currentCategoryID = QStringLiteral("3");
    m_producer->Catalogue().SetCategory(QStringLiteral("3"));
    const QString page = QStringLiteral("<#ProductList>|<#HorizontalCategoryNavigation>");
    // On page one only a Next link, to category3_2.htm, follows the list.
    QVERIFY(m_producer->Produce(page).endsWith(QStringLiteral("|<a href=\"category3_2.htm\">Next Page</a> &gt;<p>")));
    // No products remain after page two, so only the Previous link back to page one shows.
    m_producer->pageNumber = 2;
    const QString second = m_producer->Produce(page);
    QVERIFY2(second.endsWith(QStringLiteral("|&lt; <a href=\"category3_1.htm\">Previous Page</a>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;")),
             qPrintable(second));
}

void tst_TCatalogueTags::breadcrumbEndsOnARingOfParents()
{
    Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, Enabled) VALUES ('30', '2', 'Climber', 1)"));
    UseProduct(30);
    // The trail runs from the top category, Roses, down to the product's category 2, escaping the
    // name.
    QCOMPARE(m_producer->Produce(QStringLiteral("<#HorizontalCategory>")),
             QStringLiteral("<a href=\"category1_1.htm\">Roses</a> &gt; <a href=\"category2_1.htm\">Climbing &lt;roses&gt;</a>"));
    // Roses now has Climbing as its parent, so the parent chain loops between 1 and 2. The trail
    // still ends after the same two links instead of repeating.
    Exec(QStringLiteral("UPDATE Categories SET ParentCategory = '2' WHERE CategoryID = '1'"));
    m_producer->ClearCaches(); // a new build reads the store as it is now
    QCOMPARE(m_producer->Produce(QStringLiteral("<#HorizontalCategory>")),
             QStringLiteral("<a href=\"category1_1.htm\">Roses</a> &gt; <a href=\"category2_1.htm\">Climbing &lt;roses&gt;</a>"));
}

void tst_TCatalogueTags::categoryLists()
{
    m_producer->Catalogue().SetCategory(QStringLiteral("1"));
    QCOMPARE(m_producer->Produce(QStringLiteral("<#CategoryName>/<#CategoryID>")), QStringLiteral("Roses/1"));
    // Roses has one child, Climbing, listed as a link with its name escaped and followed by <br>.
    QCOMPARE(m_producer->Produce(QStringLiteral("<#SubCategoriesHeading>:<#SubCategoriesTable>")),
             LangStr(1445) + QStringLiteral(":<a href=\"category2_1.htm\">Climbing &lt;roses&gt;</a><br>"));
    // VertCat lists only the top-level categories, parent 0, in CategoryOrder, leaving out Hidden,
    // whose Status is 1.
    QCOMPARE(m_producer->Produce(QStringLiteral("<#VertCat>")),
             QStringLiteral("<a href=\"category1_1.htm\">Roses</a><br><a href=\"category3_1.htm\">Lilies</a><br>"));
    m_producer->Catalogue().SetCategory(QStringLiteral("3"));
    // Lilies has no children, so even the heading is empty.
    QCOMPARE(m_producer->Produce(QStringLiteral("[<#SubCategoriesHeading>]")), QStringLiteral("[]"));
}

// A product page's data for search engines is written by hand: byte for
// byte what QJsonDocument writes, with "<", ">" and "&" escaped, whatever
// the names and descriptions hold.
void tst_TCatalogueTags::scriptJsonAsQtWritesIt()
{
    // The pieces cover characters JSON must escape, control characters, an accented letter, a CJK
    // character, a character outside the basic plane, and both halves of a surrogate pair, which
    // can be picked alone.
    const QString pieces = QStringLiteral("aZ 9\"\\/<>&\b\f\n\r\t\x01\x1f\x7f\u00e9\u4e2d\U0001F600") + QChar(0xd800) + QChar(0xdc00);
    const QStringList keys{"@context", "@type", "name", "offers", "sku", "description", "image", "price", "url"};
    // A fixed seed makes every run build the same 3000 objects, so a failure can be repeated.
    QRandomGenerator random(5);
    const auto text = [&] {
        // Strings of 0 to 7 pieces, so empty values and empty keys occur.
        QString t;
        for (int i = random.bounded(0, 8); i > 0; --i)
            t += pieces.at(random.bounded(int(pieces.size())));
        return t;
    };
    for (int round = 0; round < 3000; ++round) {
        QVariantMap object;
        // Up to five members. One in four is a nested object of up to three string members, and
        // one key in eight is random text instead of a known key. Inserting a key already present
        // replaces its value, so an object can end up with fewer members.
        for (int i = random.bounded(0, 6); i > 0; --i) {
            if (random.bounded(4) == 0) {
                QVariantMap inner;
                for (int j = random.bounded(0, 4); j > 0; --j)
                    inner.insert(keys.at(random.bounded(int(keys.size()))), text());
                object.insert(keys.at(random.bounded(int(keys.size()))), inner);
            } else {
                object.insert(random.bounded(8) == 0 ? text() : keys.at(random.bounded(int(keys.size()))), text());
            }
        }
        // Qt's compact JSON with <, > and & then escaped is the whole expectation, so ScriptJson
        // must match Qt in every other byte, including member order and control-character escapes.
        QString expected = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(object)).toJson(QJsonDocument::Compact));
        expected.replace(u'<', QStringLiteral("\\u003c")).replace(u'>', QStringLiteral("\\u003e")).replace(u'&', QStringLiteral("\\u0026"));
        QCOMPARE(TCatalogueTags::ScriptJson(object), expected);
    }
}

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(tst_TCatalogueTags)
#include "tst_TCatalogueTags.moc"
