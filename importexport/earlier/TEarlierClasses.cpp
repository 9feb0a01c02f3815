/*
 * Holds the table of every class an earlier file may contain: its name, its properties with their
 * kinds and defaults, and whether one extra unnamed string property is accepted. Build makes the
 * table once, on the first call of All. Find looks up a class and TClass::Find a property, both
 * ignoring case and returning the first match. The component reader checks each stored property
 * against this table and converts its value by kind. The catalogue reader's root takes one of the
 * 2.01 or 2.03 classes.
 */
#include "TEarlierClasses.h"

#include "TGlobalResourceManager.h"

#include <algorithm>

namespace TEarlierClasses {

namespace {

// Each helper fills a TProperty in the order name, kind, default, identifiers, contained class,
// contained defaults, putting its default in the type the readers store for that kind.
TProperty Str(const QString& name, const QString& value = QString())
{
    return {name, Kind::String, value, {}, {}, {}};
}
TProperty Int(const QString& name, qint64 value = 0)
{
    return {name, Kind::Integer, value, {}, {}, {}};
}
TProperty Byte(const QString& name)
{
    return {name, Kind::Byte, qint64(0), {}, {}, {}};
}
TProperty Bool(const QString& name, bool value = false)
{
    return {name, Kind::Boolean, value, {}, {}, {}};
}
// Money defaults to an integer 0, because currency is stored as an integer scaled by 10000.
TProperty Money(const QString& name)
{
    return {name, Kind::Currency, qint64(0), {}, {}, {}};
}
TProperty Float(const QString& name)
{
    return {name, Kind::Float, 0.0, {}, {}, {}};
}
// Dates are stored as a number, like floats, so their default is 0.0 too.
TProperty Date(const QString& name)
{
    return {name, Kind::Date, 0.0, {}, {}, {}};
}
// A Char default is an empty string, though a value read from a file must be exactly one
// character.
TProperty Char(const QString& name)
{
    return {name, Kind::Char, QString(), {}, {}, {}};
}
// Colours are numbers in 0x00BBGGRR order, so a default of 0 is the same value as the reader's
// clblack.
TProperty Colour(const QString& name, qint64 value = 0)
{
    return {name, Kind::Colour, value, {}, {}, {}};
}
// The list holds the only spellings accepted; a stored identifier that matches one in any case is
// kept in the list's spelling.
TProperty Ident(const QString& name, const QStringList& values, const QString& value = QString())
{
    return {name, Kind::Identifier, value, values, {}, {}};
}
TProperty Lines(const QString& name)
{
    return {name, Kind::StringList, QStringList(), {}, {}, {}};
}
// Streams default to no bytes; their values come only from the sections of a component file or
// from 2.03 blocks.
TProperty Stream(const QString& name)
{
    return {name, Kind::MemoryStream, QByteArray(), {}, {}, {}};
}
// The map carries defaults tied to this property rather than to the contained class, as the two
// TProductImage properties of TQuorvis_Tlv show.
TProperty Obj(const QString& name, const QString& objectClass, const QVariantMap& defaults = {})
{
    return {name, Kind::Object, {}, {}, objectClass, defaults};
}
// Pictures, fonts and alignments have no default: the reader passes their values over and never
// stores them.
TProperty Picture(const QString& name)
{
    return {name, Kind::Picture, {}, {}, {}, {}};
}
TProperty Font(const QString& name)
{
    return {name, Kind::Font, {}, {}, {}, {}};
}
TProperty Alignment(const QString& name)
{
    return {name, Kind::Alignment, {}, {}, {}, {}};
}

// The identifier lists are shared; each class sets its own starting entry, and TQuorvis_204 sets
// none.
const QStringList CategoryModes{QStringLiteral("NoCategories"), QStringLiteral("Categories")};
const QStringList FreightModes{QStringLiteral("FreightPerOrder"), QStringLiteral("FreightPerProduct")};

// Every section class also has the component's own Name and Tag.
TClass Section(const QString& name, QList<TProperty> properties)
{
    // Tag is prepended first and Name in front of it only when missing, so a class starts with
    // Name and Tag. TTheme, which already lists Name, gets only Tag in front.
    properties.prepend(Int(QStringLiteral("Tag")));
    if (!std::any_of(properties.cbegin(), properties.cend(), [](const TProperty& p) { return p.name == QLatin1String("Name"); }))
        properties.prepend(Str(QStringLiteral("Name")));
    // The false means no extra string property is accepted; TISP switches it on after it is built.
    return {name, properties, false};
}

QList<TClass> Build()
{
    QList<TClass> classes;

    // Release 2.04 declares its properties without defaults and keeps its host settings, strings
    // plus an integer Port, on the root itself.
    classes.append({QStringLiteral("TQuorvis_204"),
                    {Str("Name"), Int("Tag"),
                     Str("BuiltCataloguePath"), Ident("CategoryMode", CategoryModes), Str("WWWTitle"),
                     Str("ProductLayout"), Bool("HideProductLayoutBorder"), Str("HostLogin"), Str("HostPassword"),
                     Str("Host"), Int("Port"), Str("InitialDir"), Str("Homepage"), Str("MerchantEmail"),
                     Str("MerchantLogo"), Stream("MerchantBriefDescription"), Stream("MerchantDetailedDescription"),
                     Stream("MerchantSlogan"), Ident("FreightMode", FreightModes), Money("FPC1"), Money("FPC2"),
                     Money("FPC3"), Money("Max"), Str("Suburb"), Str("Postcode"), Str("State"), Str("Country"),
                     Str("CurrentTheme"), Int("ThemeVersion"), Bool("DetailedProductPage"), Bool("SmallImageBorder"),
                     Bool("LargeImageBorder"), Bool("LogoBorder"), Str("BackGround"), Str("OptionalColor1"),
                     Str("OptionalColor2"), Str("ProductPageText"), Str("LinkColor"), Str("vLinkColor"),
                     Str("aLinkColor"), Str("MetaDescription"), Str("MetaKeyWords"), Str("CurrencyType"),
                     Str("LinksTitle"), Stream("Links")},
                    false});

    // 3.02 holds its ISP, taxation and currency settings as contained objects, filled through the
    // sections or through dotted names.
    classes.append({QStringLiteral("TQuorvis_302"),
                    {Str("Name"), Int("Tag"),
                     Str("BuiltWebsitePath"), Ident("CategoryMode", CategoryModes, "Categories"), Str("WWWTitle"),
                     Str("ProductLayout", "Layout_1"), Bool("HideProductLayoutBorder"), Str("MerchantLogo"),
                     Stream("MerchantBriefDescription"), Stream("MerchantDetailedDescription"), Stream("MerchantSlogan"),
                     Str("MerchantURL"), Str("MerchantEmail"), Ident("FreightMode", FreightModes, "FreightPerOrder"),
                     Money("FPC1"), Money("FPC2"), Money("FPC3"), Money("Max"), Str("Suburb"), Str("Postcode"),
                     Str("State"), Str("Country"), Str("CurrentTheme"), Int("ThemeVersion"),
                     Bool("DetailedProductPage", true), Bool("SmallImageBorder", true), Bool("LargeImageBorder", true),
                     Bool("LogoBorder", true), Str("BackGround", "#FFFFFF"), Str("OptionalColor1", "#FFFFFF"),
                     Str("OptionalColor2", "#FFFFFF"), Str("ProductPageText", "#000000"), Str("LinkColor", "#000000"),
                     Str("vLinkColor", "#000000"), Str("aLinkColor", "#000000"), Str("MetaDescription"),
                     Str("MetaKeyWords"), Str("LinksTitle", "Additional Links"), Stream("Links"),
                     Stream("TaxationRates"), Stream("FileManager"), Obj("ISP", "TISP"), Obj("Taxation", "TTaxation"),
                     Obj("CurrencyInfo", "TCurrencyInfo")},
                    false});

    // The earlier edition took both languages from the system; the language
    // the program runs in is the nearest we have.
    const qint64 language = TGlobalResourceManager::Instance().LanguageID();
    // The language is read once, when the table is built, and becomes the default of both Language
    // and ServerLanguage.
    classes.append({QStringLiteral("TQuorvis_Tlv"),
                    {Str("Name"), Int("Tag"),
                     Str("BuiltWebsitePath"), Bool("SrvRegistrationDirty", true), Bool("SrvShoppingCartDirty", true),
                     Bool("SrvTaxationDirty", true), Bool("SrvFreightDirty", true), Bool("SrvPromotionDirty", true),
                     Bool("SrvWorkflowDirty", true), Bool("SrvCheckoutProcessDirty", true), Str("OrderFile"),
                     Int("Language", language), Int("ServerLanguage", language), Bool("NavAsImage", true),
                     Str("WWWTitle"), Str("LeadingPagename", "index.htm"), Obj("CompanyInfo", "TCompanyInfo"),
                     Obj("Theme", "TTheme"),
                     Obj("ThumbnailImage", "TProductImage", {{"Width", qint64(120)}, {"Height", qint64(80)}}),
                     Obj("LargeImage", "TProductImage", {{"Width", qint64(640)}, {"Height", qint64(480)}}),
                     Obj("ISP", "TISP"), Obj("Taxation", "TTaxation"), Obj("Freight", "TFreight"),
                     Obj("Promotion", "TPromotion"), Obj("CurrencyInfo", "TCurrencyInfo"),
                     Obj("CheckoutProcess", "TCheckoutProcess"), Obj("ShoppingCart", "TShoppingCart"),
                     Obj("MetaTags", "TMetaTags")},
                    false});

    // The catalogue files of 2.01 and 2.03 hold the same values in a fixed
    // order; only the descriptions differ, strings in one and blocks of
    // lines in the other.
    for (const bool blocks : {false, true}) {
        // The flag picks the text kind: false builds TQuorvis_201 with strings and true builds
        // TQuorvis_203 with streams, matching ReadCatalogue, which reads blocks for 2.03.
        const auto text = [blocks](const QString& name) { return blocks ? Stream(name) : Str(name); };
        // These two classes have no Name or Tag: the catalogue file stores neither, and the ISP
        // file's values land on the same root.
        classes.append({blocks ? QStringLiteral("TQuorvis_203") : QStringLiteral("TQuorvis_201"),
                        {Ident("CategoryMode", CategoryModes, "Categories"), Str("BuiltCataloguePath"),
                         Str("WWWTitle"), Str("ISP"), Str("MerchantLogo"), text("MerchantBriefDescription"),
                         text("MerchantDetailedDescription"), text("MerchantSlogan"),
                         Ident("FreightMode", FreightModes, "FreightPerOrder"), Money("FPC1"), Money("FPC2"),
                         Money("FPC3"), Money("Max"), Str("Suburb"), Str("Postcode"), Str("State"), Str("Country"),
                         Str("CurrentTheme"), Int("ThemeVersion"), Bool("LargeImageBorder"),
                         Bool("SmallImageBorder"), Bool("LogoBorder"), Str("BackGround"), Str("OptionalColor1"),
                         Str("OptionalColor2"), Str("ProductPageText"), Str("LinkColor"), Str("vLinkColor"),
                         Str("aLinkColor"), Bool("DetailedProductPage"), Str("MetaDescription"),
                         Str("MetaKeyWords"), Str("HostLogin"), Str("HostPassword"), Str("Host"), Int("Port"),
                         Str("InitialDir"), Str("Homepage")},
                        false});
    }

    // Section gives TISP its Name and Tag; its defaults are port 21, three connection retries and
    // 30 for the timeout.
    TClass isp = Section("TISP", {Str("HostName"), Str("Login"), Str("Password"), Str("InitialRemoteDir"),
                                  Str("LocalPath"), Int("ConnectionRetries", 3), Int("ConnectionTimeout", 30),
                                  Str("ProxyName"), Str("ProxyBypassList"), Int("Port", 21), Str("Homepage"),
                                  Str("Email")});
    // One more string property of the earlier class is unknown by name; it is
    // accepted under whatever name it is stored.
    isp.acceptsFurtherString = true;
    // The flag is set before the copy is appended, because the table cannot be changed once All
    // has built it.
    classes.append(isp);
    // The freight taxes are floats, so the reader accepts an extended, single, date or any integer
    // value, or a currency value divided by 10000.
    classes.append(Section("TTaxation", {Bool("PPriceExTax"), Bool("PPriceIncTax"), Bool("PTaxPercentage"),
                                         Bool("PTaxAsPrice"), Float("DomesticFreightTax"),
                                         Float("InternationalFreightTax")}));
    // As Byte properties, CurrencyFmt and CurrencyDcls must hold 0 to 255, and each separator must
    // be a single character.
    classes.append(Section("TCurrencyInfo", {Str("CurrencyType"), Str("CurrencyStr"), Byte("CurrencyFmt"),
                                             Char("ThousandSptr"), Char("DecimalSptr"), Byte("CurrencyDcls"),
                                             Str("Country")}));
    // TFreight's FreightMode is a plain integer, unlike the identifier of the same name on the
    // 2.0x roots.
    classes.append(Section("TFreight", {Int("FreightMode"), Money("Local"), Money("Domestic"), Money("International")}));
    // FileFormat accepts only the three names listed, in any case, and starts at JPG.
    classes.append(Section("TProductImage", {Int("Width"), Int("Height"),
                                             Ident("FileFormat", {"JPG", "GIF", "Unsupported"}, "JPG"),
                                             Bool("KeepAspectRato"), Int("JPGFileCompression"), Colour("ColorBorder"),
                                             Int("ThicknessBorder")}));
    // Country and State here are integers, unlike the strings on the older roots.
    classes.append(Section("TCompanyInfo", {Str("ContactName"), Str("BusinessName"), Str("BusinessType"),
                                            Str("Address"), Str("City"), Int("Country"), Int("State"), Str("ZipCode"),
                                            Str("Phone"), Str("Email"), Str("WebsiteName"), Str("RegistrationID"),
                                            Int("CurrencyUnit"), Int("WeightMeasurement"), Str("MainURL")}));
    // Expirydate is a Date, stored as a number like Percentage, which also accepts a currency
    // value divided by 10000.
    classes.append(Section("TPromotion", {Int("PromotionID"), Str("PromotionName"), Str("PromotionDescription"),
                                          Bool("IncludeInSideColumns"), Int("PromotionType"), Bool("Active"),
                                          Float("Percentage"), Money("SpendMoreThanAmount"), Money("Amount"),
                                          Date("Expirydate"), Int("PurchaseMoreThanItems")}));
    classes.append(Section("TCheckoutProcess", {Lines("MerchantDescription"), Lines("AdditionalInstructions"),
                                                Colour("BGColor"), Bool("LocalOrders"), Bool("DomesticOrders"),
                                                Bool("InternationalOrders"), Bool("PriceExcTax"), Bool("PriceIncTax"),
                                                Bool("TaxAmount"), Bool("TaxPercent")}));
    // The two lists of accepted payment types are string lists, read from a list value, including
    // under a name ending in ".Strings".
    classes.append(Section("TShoppingCart", {Int("SelectedCart"), Bool("AcceptCreditCardManual"),
                                             Bool("AcceptCreditCardSilkera"), Bool("AcceptAccount"),
                                             Bool("AcceptCheque"), Bool("AcceptCOD"), Bool("AcceptMoneyOrder"),
                                             Str("Silkera_MerchantID"), Str("Silkera_Password"), Str("Silkera_AuthID"),
                                             Lines("ListAcceptedCC"), Lines("ListAcceptedPA"),
                                             Str("CreditCardInstruction"), Str("AccountInstruction"),
                                             Str("ChequeInstruction"), Str("CODInstruction"),
                                             Str("MoneyOrderInstruction"), Colour("TitleColor"),
                                             Colour("TitleFontColor"), Colour("CellColor"),
                                             Colour("CellFontColor"), Bool("DisplayQtyBox"),
                                             Bool("DisplayIntPrice")}));
    classes.append(Section("TMetaTags", {Str("MetaDescription"), Str("MetaKeyWords")}));
    // TTheme lists its own Name, so Section adds only Tag; its buttons, layouts and frames are
    // contained objects whose classes follow below.
    classes.append(Section("TTheme", {Str("Name"), Str("Author"), Lines("Description"), Int("VersionMajor"),
                                      Int("VersionMinor"), Str("Directory"), Str("MinimumNetscapeVersion"),
                                      Str("MinimumMicrosoftVersion"), Str("MinimumJavaVersion"),
                                      Colour("ProductPreviewTextColor"), Colour("LinkColor"),
                                      Colour("VisitedLinkColor"), Colour("ActiveLinkColor"),
                                      Obj("OffThemeButton", "TThemeButton"), Obj("OnThemeButton", "TThemeButton"),
                                      Obj("TreeLayout", "TTreeLayout"), Obj("ProductBriefLayout", "TProductBriefLayout"),
                                      Obj("ProductDetailedLayout", "TProductDetailedLayout"),
                                      Obj("Frame1", "TFrame"), Obj("Frame2", "TFrame"), Obj("Frame3", "TFrame"),
                                      Obj("BuyButton", "TGeneralButton")}));
    // Image, Font and Alignment are accepted by name, but the reader drops their values.
    classes.append(Section("TThemeButton", {Str("Filename"), Picture("Image"), Int("xCenter"), Int("yCenter"),
                                            Font("Font"), Int("Angle"), Bool("AntiAlias"), Alignment("Alignment")}));
    // FontColor takes a number or a colour name; a desktop-scheme colour leaves it at 0.
    classes.append(Section("TTreeLayout", {Colour("FontColor"), Colour("HighlightColor"), Int("FontSize"),
                                           Str("FontName"), Str("Title"), Bool("ExpandLevel1"), Str("TreeIcons"),
                                           Bool("ShowBGGraphic"), Str("BGGraphic")}));
    classes.append(Section("TProductBriefLayout", {Bool("WidthPercentage"), Int("Width"), Bool("Border"),
                                                   Int("ProductsPerPageCount"), Str("Layout"),
                                                   Colour("CellColor1"), Colour("CellColor2"),
                                                   Colour("CellColor3"), Colour("CellColor4"),
                                                   Colour("TextColor")}));
    classes.append(Section("TProductDetailedLayout", {Bool("ShowDetailedPages"), Bool("Border"), Int("Layout"),
                                                      Colour("CellColor1"), Colour("CellColor2"),
                                                      Colour("CellColor3"), Colour("CellColor4"),
                                                      Colour("TextColor")}));
    // Orientation starts at Horizontal, and a stored name outside the four listed fails.
    classes.append(Section("TFrame", {Colour("Color"), Lines("FrameHTML"), Str("FrameDefaultName"),
                                      Ident("Orientation", {"Horizontal", "Vertical", "Both", "Other"}, "Horizontal"),
                                      Int("Width"), Int("Height"), Bool("ShowBorder"), Int("Border"),
                                      Int("FrameSpacing"), Bool("NoResize"), Bool("NoScroll")}));
    classes.append(Section("TGeneralButton", {Str("Title"), Str("FileName"), Str("Caption"), Picture("Picture"),
                                              Str("URL")}));
    return classes;
}

} // namespace

// A linear search that ignores case, so "port" finds "Port". The pointer points into the class's
// own list, and nullptr means the property is unknown.
const TProperty* TClass::Find(const QString& property) const
{
    for (const TProperty& p : properties) {
        if (p.name.compare(property, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const QList<TClass>& All()
{
    // A function-local static, built once on first use, so the language default of TQuorvis_Tlv no
    // longer follows later changes to the program's language.
    static const QList<TClass> classes = Build();
    return classes;
}

const TClass* Find(const QString& className)
{
    // Classes are compared by name ignoring case; with no match the caller gets nullptr, which the
    // component reader reports as an unknown class.
    for (const TClass& c : All()) {
        if (c.name.compare(className, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace TEarlierClasses
