/*
 * Builds, inside a folder, the files each earlier release left behind: its source, its component
 * file, its ISP and products files, and for the vyoTolvane edition a folder of encrypted Paradox
 * tables. Every component file is chained through TEarlierFileWriter in one order. First come the
 * signature, the top object's head and its properties, then two End calls (one closing the
 * properties, one the contained objects). Then come any sections, each with its own ComponentEnd,
 * and a last ComponentEnd. Each function writes through Save, so a file that cannot be written
 * stops the test run at once, and each returns the source path.
 */
#include "TEarlierWebsites.h"

#include "TEarlierFileWriter.h"
#include "TParadoxFixture.h"
#include "TParadoxHeader.h"

#include <QDir>

using W = TEarlierFileWriter;
using TColumns = QList<TParadoxFixture::TColumn>;

namespace {

// The earlier edition's own table password has no place here: pxlib reads
// encrypted tables without it, so any password shows that.
const QByteArray TablePassword("qwerty1234");

// Creates the folder and any missing parents first, so callers may name a folder that does not
// exist yet; mkpath's result is not checked, and a failure shows up when Save cannot write.
QString Path(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// qFatal ends the whole test process, so no test goes on to read a file that was never written.
void Save(const W& w, const QString& path)
{
    if (!w.Save(path))
        qFatal("cannot write %s", qPrintable(path));
}

// The three rows cover several cases in one block. The second category differs from "Roses" only
// in letter case and surrounding spaces. The third price has no decimals and sits beside an empty
// tax. The first detailed description holds a line break, which in generation 2 makes it a memo
// cell. Each row has one cell for each of the eleven columns.
QByteArray ProductBlock(int version)
{
    return W::SavedTable(version,
                         {"Category", "Product ID", "Product Name", "Price", "Tax", "Product Image",
                          "BriefDescription", "DetailedDescription", "State", "National", "InterNational"},
                         {{"Roses", "R1", "Red Rose", "12.50", "GST", "rose.jpg", "{\\rtf1 Red}", "Deep red\r\nand sweet",
                           "0", "0", "0"},
                          {" roses ", "R2", "White Rose", "9.95", "GST", "", "", "", "0", "0", "0"},
                          {"Tulips", "T1", "Tulip", "4", "", "tulip.jpg", "Plain text", "", "0", "0", "0"}});
}

} // namespace

// release203 picks both the catalogue's mark and whether descriptions are written as blocks, while
// the ISP file is the same for both; the 2.01 products file holds eight strings per record and
// declares a count of 2, matching its two records.
QString TEarlierWebsites::Catalogue(const QString& folder, bool release203)
{
    const QString source = Path(folder, QStringLiteral("shop.qvs"));
    Save(W::Catalogue(release203 ? 17254 : 17253, release203), source);
    Save(W::Isp(17252, QStringLiteral("21")), Path(folder, QStringLiteral("shop.IPD")));
    if (release203)
        Save(W::Products(29523, ProductBlock(1)), Path(folder, QStringLiteral("shop.DAT")));
    else
        Save(W::Products201({{"Roses", "R1", "Red Rose", "12.50", "GST", "rose.jpg", "Brief", "Long"},
                             {"Tulips", "T1", "Tulip", "4", "", "", "", ""}},
                            2),
             Path(folder, QStringLiteral("shop.DAT")));
    return source;
}

// Here the host, its password and the port sit among the object's own properties instead of in a
// separate IPD file, and the brief description is RTF text held in a memory section after the
// object.
QString TEarlierWebsites::Release204(const QString& folder)
{
    const QString source = Path(folder, QStringLiteral("shop.qvs"));
    W w;
    w.Signature().BeginObject("TQuorvis_204", "Quorvis")
        .Property("BuiltCataloguePath").String("C:\\Shop\\Built")
        .Property("CategoryMode").Ident("Categories")
        .Property("WWWTitle").String("Rose Garden 2.04")
        .Property("Host").String("ftp.example.net")
        .Property("HostPassword").String("secret")
        .Property("Port").Integer(21)
        .Property("FreightMode").Ident("FreightPerOrder")
        .Property("FPC1").Currency(25000)
        .End().End();
    w.MemorySection("MerchantBriefDescription", "{\\rtf1 Roses since 1920}");
    w.ComponentEnd();
    Save(w, source);
    Save(W::Products(29523, ProductBlock(1)), Path(folder, QStringLiteral("shop.DAT")));
    return source;
}

QString TEarlierWebsites::Release302(const QString& folder)
{
    // The source itself holds nothing the readers know; the website lives in
    // the ".vyo" file beside it.
    const QString source = Path(folder, QStringLiteral("shop.qvs"));
    Save(W().Signature().Integer(302).String("Quorvis 3.02"), source);
    W w;
    w.Signature().BeginObject("TQuorvis_302", "Quorvis")
        .Property("CategoryMode").Ident("Categories")
        .Property("WWWTitle").String("Rose Garden 3.02")
        .Property("FreightMode").Ident("FreightPerOrder")
        .Property("Max").Integer(100)
        .End().End();
    // The ISP section's object is closed by its two End calls and the section itself by
    // ComponentEnd, before the memory section and the component's own ComponentEnd.
    w.Section("ISP", "TISP").BeginObject("TISP", "ISP1")
        .Property("HostName").String("ftp.example.net")
        .Property("Login").String("rose")
        .Property("Password").String("secret")
        .Property("Port").Integer(2121)
        .End().End().ComponentEnd();
    w.MemorySection("MerchantBriefDescription", "Roses since 1920");
    w.ComponentEnd();
    Save(w, Path(folder, QStringLiteral("SHOP.VYO")));
    // Mark 29524 goes with a generation 2 table, so the first product's detailed description,
    // which holds a line break, becomes a memo cell.
    Save(W::Products(29524, ProductBlock(2)), Path(folder, QStringLiteral("shop.DAT")));
    return source;
}

QString TEarlierWebsites::VyoTolvane(const QString& folder)
{
    const QString source = Path(folder, QStringLiteral("shop.vto"));
    W w;
    w.Signature().BeginObject("TQuorvis_Tlv", "Quorvis")
        .Property("WWWTitle").String("Rose Garden Tlv")
        .Property("SrvFreightDirty").Boolean(false)
        .Property("ServerLanguage").Integer(3081)
        .End().End();
    // Two object sections, company details and ISP, each closed by its own ComponentEnd; no
    // products file is written for this edition, its products being in the tables.
    w.Section("CompanyInfo", "TCompanyInfo").BeginObject("TCompanyInfo", "Company")
        .Property("BusinessName").String("Rose & Co")
        .Property("WebsiteName").String("Roses online")
        .End().End().ComponentEnd();
    w.Section("ISP", "TISP").BeginObject("TISP", "ISP1")
        .Property("HostName").String("ftp.example.net")
        .Property("Password").String("secret")
        .End().End().ComponentEnd();
    w.ComponentEnd();
    Save(w, source);
    VyoTolvaneTables(QDir(folder).filePath(QStringLiteral("WWWdb")));
    return source;
}

// Each table goes through TParadoxFixture::Write into the folder, encrypted with TablePassword. A
// column is given as name, field type and size, and each row holds one value per column in that
// order, with a null QVariant for an empty field.
void TEarlierWebsites::VyoTolvaneTables(const QString& wwwDbFolder)
{
    using H = TParadoxHeader;
    QDir().mkpath(wwwDbFolder);
    const auto table = [&](const char* name, const TColumns& columns, const QList<QVariantList>& rows) {
        TParadoxFixture::Write(QDir(wwwDbFolder).filePath(QString::fromLatin1(name)), columns, rows, TablePassword);
    };
    // The identifiers tie the tables together: products 101 and 102 sit in categories 7 and 8 of
    // CATEGORY.DB, and Images, Attachments and CustomFieldsLinker all refer to product 101. The
    // first long description runs past 200 characters against a memo size of 20; the second
    // product leaves both memos and its supplier null.
    table("Products.DB",
          {{"ProductID", H::Long, 4}, {"CategoryID", H::Long, 4}, {"ProductName", H::Alpha, 60},
           {"ProductCode", H::Alpha, 20}, {"CostExTax", H::Currency, 8}, {"ShortDescription", H::Memo, 20},
           {"LongDescription", H::Memo, 20}, {"FreightMode", H::Short, 2}, {"PerUnitWeight", H::Number, 8},
           {"PerUnitShippingCharge1", H::Currency, 8}, {"PerUnitShippingCharge2", H::Currency, 8},
           {"PerUnitShippingCharge3", H::Currency, 8}, {"ShowProduct", H::Logical, 1}, {"Supplier", H::Alpha, 20}},
          {{101, 7, QStringLiteral("Red Rose"), "R1", 12.5, "Red", QStringLiteral("Deep red.\r\n") + QString(200, u'r'),
            1, 2.5, 1.0, 2.0, 3.0, true, "Halden Farm"},
           {102, 8, "Tulip", "T1", 4.0, QVariant(), QVariant(), 0, 0.25, 0.0, 0.0, 0.0, false, QVariant()}});
    table("additionalpages.db",
          {{"URL", H::Alpha, 60}, {"PageName", H::Alpha, 60}, {"PageEnable", H::Logical, 1},
           {"DefaultPage", H::Logical, 1}},
          {{"about.htm", "About us", true, false}, {"viewcart.htm", "Cart", true, false}});
    table("CATEGORY.DB",
          {{"CategoryID", H::Long, 4}, {"ParentID", H::Long, 4}, {"CatName", H::Alpha, 60}, {"Desc", H::Memo, 10},
           {"Seq", H::Short, 2}},
          {{7, 0, "Roses", "All roses", 1}, {8, 0, "Tulips", QVariant(), 2}});
    table("FreightRanges.db",
          {{"ModeType", H::Short, 2}, {"Minimum", H::Currency, 8}, {"Maximum", H::Currency, 8},
           {"AmountLocal", H::Currency, 8}, {"AmountDomestic", H::Currency, 8},
           {"AmountInternational", H::Currency, 8}, {"MinWeight", H::Number, 8}, {"MaxWeight", H::Number, 8},
           {"WeightLocal", H::Currency, 8}, {"WeightDomestic", H::Currency, 8},
           {"WeightInternational", H::Currency, 8}, {"PercentageLocal", H::Number, 8},
           {"PercentageDomestic", H::Number, 8}, {"PercentageInternational", H::Number, 8}},
          {{1, 0.0, 100.0, 5.0, 10.0, 20.0, 0.5, 2.5, 1.0, 2.0, 3.0, 2.5, 5.0, 7.5}});
    table("Images.db", {{"ProductID", H::Long, 4}, {"ImageType", H::Short, 2}, {"FileName", H::Alpha, 60}},
          {{101, 0, "rose_large.jpg"}, {101, 1, "rose_sml.jpg"}});
    table("Attachments.db",
          {{"ProductID", H::Long, 4}, {"FileName", H::Alpha, 60}, {"FileTitle", H::Alpha, 60},
           {"FilenameImage", H::Alpha, 60}, {"FileType", H::Short, 2}},
          {{101, "care.pdf", "Care guide", "pdf.gif", 1}});
    // Field 55 lists its values one per line in a memo and is the one CustomFieldsLinker attaches
    // to product 101; field 56 has null memos and a MaxValue of 200.
    table("CustomFields.db",
          {{"CustomFieldID", H::Long, 4}, {"CustomFieldName", H::Alpha, 40}, {"CustomFieldDescription", H::Memo, 10},
           {"CustomFieldType", H::Short, 2}, {"ValueList", H::Memo, 10}, {"DefaultValue", H::Alpha, 40},
           {"MinValue", H::Long, 4}, {"MaxValue", H::Long, 4}},
          {{55, "Colour", "Pick one", 3, "Red\r\nWhite", "Red", 0, 0}, {56, "Note", QVariant(), 7, QVariant(), "", 0, 200}});
    table("CustomFieldsLinker.db", {{"ProductID", H::Long, 4}, {"CustomFieldID", H::Long, 4}}, {{101, 55}});
    table("Taxes.db", {{"TaxName", H::Alpha, 40}, {"Dom", H::Number, 8}, {"Int", H::Number, 8}}, {{"GST", 10.0, 0.0}});
    table("WorkFlow.db",
          {{"WorkflowName", H::Alpha, 40}, {"Desc", H::Memo, 10}, {"Action", H::Short, 2},
           {"EmailSubject", H::Alpha, 80}, {"EmailMessage", H::Memo, 10}, {"Who", H::Short, 2},
           {"WhoEmail", H::Alpha, 80}, {"WebPage", H::Alpha, 80}, {"Mode", H::Short, 2}},
          {{"Thanks", "Thank the shopper", 1, "Thank you", "Your roses are on their way.", 0, "", "", 0}});
}
