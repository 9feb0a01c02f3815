/*
 * Builds the made-up shop that the benchmarks measure. Products are assigned to categories by
 * cycling product numbers over them. Names, descriptions and prices are computed from the product
 * number alone, so a benchmark can recompute any of them without reading the store. Make writes
 * the schema, one tax, the merchant settings, a home page, every category, and every product with
 * its two JPEG pictures, all inside one transaction.
 */
#include "SyntheticStore.h"

#include "TDatabase.h"
#include "TJpegImage.h"
#include "TStoreSchema.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

// There are exactly 16 words, and every lookup takes an index % 16, so any non-negative product
// number stays in range.
const char* const Words[] = {"garden", "rose",   "vase",  "linen",  "cedar", "lantern", "copper", "basket",
                             "willow", "orchid", "stone", "velvet", "amber", "meadow",  "harbour", "ember"};

QImage Picture(int product, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    // The hue steps 37 degrees per product, so neighbouring products get different colours;
    // product 10 gets hue 370 % 360 = 10.
    image.fill(QColor::fromHsv((product * 37) % 360, 90, 235));
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv((product * 91) % 360, 200, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6));
    return image;
}

// Written plainly: a made-up store needs no flush to disk per picture.
void WritePicture(const QString& file, const QImage& image)
{
    QFile f(file);
    // A file that cannot be opened, or a write of no bytes, stops the whole program.
    if (!f.open(QIODevice::WriteOnly) || f.write(TJpegImage::Encode(image, 80)) <= 0)
        qFatal("cannot write %s", qPrintable(file));
}

} // namespace

int TSyntheticStore::TopLevelCount() const
{
    // For example, 500 categories give 50 at the top; any count below 20 still gives one.
    return qMax(1, categories / 10);
}

int TSyntheticStore::CategoryOf(int product) const
{
    // Products cycle through the categories: with 500 categories, product 1 is in category 1,
    // product 500 in category 500, and product 501 back in category 1.
    return (product - 1) % categories + 1;
}

QList<int> TSyntheticStore::ProductsOf(int category) const
{
    QList<int> list;
    // Steps through the same cycle as CategoryOf, so with 500 categories category 3 holds products
    // 3, 503, 1003 and so on.
    for (int p = category; p <= products; p += categories)
        list.append(p);
    return list;
}

QString TSyntheticStore::ProductName(int product)
{
    // Product 17 gives "rose rose no. 17", because 17 % 16 = 1 and 17 / 16 = 1; the chained arg
    // fills %3.
    return QStringLiteral("%1 %2 no. %3").arg(QString::fromLatin1(Words[product % 16]), QString::fromLatin1(Words[(product / 16) % 16]))
        .arg(product);
}

QString TSyntheticStore::Description(int product)
{
    return QStringLiteral("A %1 piece in %2, made by hand for the %3 and the table. Item %4.")
        .arg(QString::fromLatin1(Words[(product / 3) % 16]), QString::fromLatin1(Words[(product / 7) % 16]),
             QString::fromLatin1(Words[(product / 11) % 16]))
        .arg(product);
}

qint64 TSyntheticStore::PriceCents(int product)
{
    // Always between 500 and 20499 cents; product 1 gives 500 + 7919 = 8419.
    return 500 + (qint64(product) * 7919) % 20000;
}

QString TSyntheticStore::Make(const QString& folder) const
{
    QDir().mkpath(folder + QStringLiteral("/Images"));
    QDir().mkpath(folder + QStringLiteral("/HTML/images"));
    const QString file = folder + QStringLiteral("/store.db");
    // The store file must exist before it is opened with OpenExisting.
    TStoreSchema::CreateNewStore(file);
    auto db = TDatabase::Open(file, TDatabase::OpenMode::OpenExisting);
    // Nothing becomes visible until the Commit below, and a qFatal from WritePicture ends the
    // program before that point.
    TTransaction t(*db);
    db->Exec(QStringLiteral("INSERT INTO Taxes (TaxID, TaxName, TaxPercentage, International) VALUES (1, 'GST', 10, 0)"));
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantName = 'Bench Shop', CreateDetPg = 1, CreateSearch = 1, "
                            "ShowQty = 1, ShowPriceIncTax = 1, ShowTaxAmt = 1"));
    db->Exec(QStringLiteral("INSERT INTO AdditionalPages (PageID, PageTitle, Description, DescriptionType, "
                            "IncludeInNavigationBar, IsHomePage, OrderPosition, PageOrder, LineBreak) "
                            "VALUES (1, 'Home', '<p>Welcome to the bench shop.</p>', 0, 1, 1, 1, 1, 0)"));
    const int top = TopLevelCount();
    // ?1 fills both the ID and CategoryOrder, so categories keep the order of their numbers.
    TStatement category(*db, QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, CategoryDescription, "
                                            "ParentCategory, CategoryOrder, Status) VALUES (?1, ?2, ?3, ?4, ?1, 0)"));
    for (int c = 1; c <= categories; ++c)
        category.Execute({QString::number(c), QStringLiteral("Category %1").arg(c),
                          QStringLiteral("Things of kind %1").arg(c),
                          c <= top ? QStringLiteral("0") : QString::number((c - top - 1) % top + 1)});
    TStatement insert(*db, QStringLiteral(
        "INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Cost, CostExTax, ShortDescription, "
        "LongDescription, Enabled, DetPage, \"Order\", ImageFile, ImageOverText, PerUnitWeight) "
        "VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7, 1, 1, ?1, ?8, ?9, 1)"));
    for (int p = 1; p <= products; ++p) {
        const QString large = QStringLiteral("Images/p%1.jpg").arg(p);
        const QString small = QStringLiteral("Images/p%1s.jpg").arg(p);
        const QImage picture = Picture(p, pictureSize);
        WritePicture(folder + u'/' + large, picture);
        // The thumbnail is a scaled copy of the same picture; with the default size, 96 pixels
        // become 48.
        WritePicture(folder + u'/' + small, picture.scaled(pictureSize / 2, pictureSize / 2));
        // ?1 also fills the "Order" column, so products keep the order of their numbers within a
        // category.
        insert.Execute({QString::number(p), QString::number(CategoryOf(p)), ProductName(p), QStringLiteral("C%1").arg(p),
                        PriceCents(p) * 100, Description(p), QStringLiteral("<p>%1</p>").arg(Description(p)),
                        QString(large).replace(u'/', u'\\'), QString(small).replace(u'/', u'\\')});
    }
    t.Commit();
    return folder;
}
