/*
 * Reads the checkout window's settings from the merchant record, the payment method rows and the
 * accepted card and account lists, and writes them all back in one transaction. Load also keeps a
 * text snapshot of every table the secure server keeps; Save takes a fresh snapshot after writing
 * and compares the two to decide whether to clear the merchant's ServerUpdated flag. Colours pass
 * through TCheckoutColour: Read shows a default for text it cannot parse, and ToStore writes the
 * original text back unless Choose was called. CartPreview fills a cart template from the current,
 * unsaved values.
 */
#include "TCheckoutSettings.h"

#include "TAcceptedAccounts.h"
#include "TAcceptedCards.h"
#include "TApp.h"
#include "TCardGateways.h"
#include "TColourText.h"
#include "TDatabase.h"
#include "TMerchant.h"
#include "TPaymentMethodCodes.h"
#include "TPaymentMethods.h"
#include "TTagRegistry.h"

#include <QHash>

namespace {

using Codes = TPaymentMethodCodes;

// Every field is reset first, so a reused colour keeps nothing from before. The untrimmed text is
// kept as stored, and the colour stays at the fallback with readable false whenever ParseColour
// throws.
void Read(TCheckoutColour& colour, const QString& stored, const QColor& fallback)
{
    colour.stored = stored;
    colour.changed = false;
    colour.readable = false;
    colour.colour = fallback;
    // An empty text would read as black; the window shows the default then.
    if (stored.trimmed().isEmpty())
        return;
    try {
        colour.colour = ParseColour(stored.trimmed());
        colour.readable = true;
    } catch (const std::exception&) {
        // Shown as the default, stored as it was unless the merchant chooses.
    }
}

// The fields of one payment method row that Load hands on to a payment kind and the card
// credentials.
struct StoredMethod
{
    bool active = false;
    QString instruction;
    QString realTimeID;
    QString realTimePassword;
    QString realTimeAuthID;
};

} // namespace

// These serve as Load's fallbacks and as the values ResetCartColours chooses and CartColoursDiffer
// compares against.
const QColor TCheckoutSettings::DefaultBackground(0xff, 0xff, 0xe1);
const QColor TCheckoutSettings::DefaultTitle(0x00, 0x00, 0x80);
const QColor TCheckoutSettings::DefaultTitleFont(0xff, 0xff, 0xff);
const QColor TCheckoutSettings::DefaultCell(0xc0, 0xc0, 0xc0);
const QColor TCheckoutSettings::DefaultCellFont(0x00, 0x00, 0x00);

// An unchanged colour returns its stored text exactly, even when empty or unreadable, so a Load
// followed by a Save leaves it as it was. A chosen QColor(255, 0, 0) gives "#ff0000" with `hash`
// and "ff0000" without.
QString TCheckoutColour::ToStore(bool hash) const
{
    if (!changed)
        return stored;
    return hash ? u'#' + FormatColour(colour) : FormatColour(colour);
}

// Anything that is not one of the four named kinds, including KindCount, falls to the account
// code.
unsigned TCheckoutSettings::KindCode(Kind kind)
{
    switch (kind) {
    case CreditCard:
        return Codes::ManualCard;
    case Cheque:
        return Codes::Cheque;
    case MoneyOrder:
        return Codes::MoneyOrder;
    case CashOnDelivery:
        return Codes::CashOnDelivery;
    default:
        return Codes::Account;
    }
}

TCheckoutSettings TCheckoutSettings::Load(TApp& app)
{
    TCheckoutSettings s;
    TRef<TMerchant> m = app.Merchant();
    s.description = m->Description();
    s.additionalInstructions = m->AdditionalInstruction();
    s.acceptLocal = m->AcceptLocalOrders();
    s.acceptDomestic = m->AcceptDomesticOrders();
    s.acceptInternational = m->AcceptInternationalOrders();
    s.showExTax = m->ShowPriceExTax();
    s.showIncTax = m->ShowPriceIncTax();
    s.showTaxAmount = m->ShowTaxAmount();
    s.showTaxPercent = m->ShowTaxPercent();
    Read(s.background, m->BGColor(), DefaultBackground);
    Read(s.title, m->TitleColor(), DefaultTitle);
    Read(s.titleFont, m->TitleFontColor(), DefaultTitleFont);
    Read(s.cell, m->CellColor(), DefaultCell);
    Read(s.cellFont, m->CellFontCOlor(), DefaultCellFont);
    s.storedCartTitle = m->CartTitleText();

    // The first row of each code decides, as the lookup by code finds it.
    QHash<unsigned, StoredMethod> stored;
    {
        TRef<TPaymentMethods> methods = app.PaymentMethods();
        // Inactive rows are read too, so an unticked kind still shows the instructions its row
        // holds.
        methods->SetActiveOnly(false);
        for (int i = 0; i < methods->Count(); ++i) {
            TRef<TPaymentMethod> row = methods->Items(i);
            if (stored.contains(row->Method()))
                continue;
            stored.insert(row->Method(), {row->Active(), row->Instruction(), row->RealTimeID(), row->RealTimePassword(),
                                          row->RealTimeAuthID()});
        }
    }
    // With one card row, as Save writes, that row decides; with several, the
    // last in this order.
    for (unsigned code : {1u, 11u, 7u, 6u, 12u, 13u, 14u, 15u, 8u}) {
        const auto it = stored.constFind(code);
        if (it == stored.cend())
            continue;
        // Each card code found overwrites the credit card payment and the gateway credentials, so
        // the last code present in the list wins.
        Payment& card = s.payments[CreditCard];
        card.ticked = it->active;
        // An inactive card row leaves the code at 0, which the window shows as no gateway chosen.
        if (it->active)
            card.code = TCardGateways::PositionOf(code) >= 0 ? code : unsigned(Codes::ManualCard);
        card.instructions = it->instruction;
        s.merchantID = it->realTimeID;
        s.password = it->realTimePassword;
        s.authID = it->realTimeAuthID;
    }
    for (Kind kind : {Cheque, MoneyOrder, CashOnDelivery, Account}) {
        const auto it = stored.constFind(KindCode(kind));
        if (it == stored.cend())
            continue;
        Payment& p = s.payments[kind];
        p.ticked = it->active;
        if (it->active)
            p.code = KindCode(kind);
        p.instructions = it->instruction;
    }

    TRef<TAcceptedCards> cards = app.AcceptedCards();
    for (int i = 0; i < cards->Count(); ++i)
        s.cards.append(cards->Items(i)->CardName());
    TRef<TAcceptedAccounts> accounts = app.AcceptedAccounts();
    for (int i = 0; i < accounts->Count(); ++i)
        s.accounts.append(accounts->Items(i)->AccountName());

    // The snapshot is taken after all reads so Save can tell whether anything the server keeps has
    // changed since.
    s.m_loadedState = ServerState(app);
    return s;
}

bool TCheckoutSettings::Save(TApp& app, const std::function<void(TMerchant&)>& storeFreight) const
{
    TDatabase& db = *app.Database();
    TRef<TMerchant> m = app.Merchant();
    TRef<TPaymentMethods> methods = app.PaymentMethods();
    TRef<TAcceptedAccounts> accounts = app.AcceptedAccounts();
    bool changed = false;
    try {
        // Nothing is committed unless every step below succeeds. The catch then restores the
        // cached records and rethrows.
        TTransaction transaction(db);
        // The freight frame writes into the same merchant record that the Save below stores,
        // inside this transaction.
        if (storeFreight)
            storeFreight(*m);
        m->SetAdditionalInstruction(additionalInstructions);
        m->SetDescription(description);
        m->SetAcceptLocalOrders(acceptLocal);
        m->SetAcceptDomesticOrders(acceptDomestic);
        m->SetAcceptInternationalOrders(acceptInternational);
        m->SetShowPriceExTax(showExTax);
        m->SetShowPriceIncTax(showIncTax);
        m->SetShowTaxAmount(showTaxAmount);
        m->SetShowTaxPercent(showTaxPercent);
        // The background is written as bare digits and the four cart colours after a "#".
        m->SetBGColor(background.ToStore(false));
        m->SetTitleColor(title.ToStore(true));
        m->SetTitleFontColor(titleFont.ToStore(true));
        m->SetCellColor(cell.ToStore(true));
        m->SetCellFontCOlor(cellFont.ToStore(true));
        // With no heading read back from the cart editor, the stored heading is left untouched.
        if (cartTitle)
            m->SetCartTitleText(*cartTitle);
        m->Save();

        methods->SetActiveOnly(false);
        // Every row is removed and only ticked kinds are written again, so an unticked kind loses
        // its row and its instructions, and the next Load leaves it unticked.
        methods->Clear();
        for (Kind kind : {CreditCard, Account, Cheque, MoneyOrder, CashOnDelivery}) {
            const Payment& p = payments[kind];
            if (!p.ticked)
                continue;
            TRef<TPaymentMethod> row = methods->Add();
            unsigned code = KindCode(kind);
            // A card code that the gateway list does not know, including 0 for none chosen, is
            // stored as manual card processing.
            if (kind == CreditCard && TCardGateways::PositionOf(p.code) >= 0)
                code = p.code;
            row->SetMethod(code);
            row->SetInstruction(p.instructions);
            row->SetActive(true);
            // Only the card row carries the gateway credentials.
            if (kind == CreditCard) {
                row->SetRealTimeID(merchantID);
                row->SetRealTimePassword(password);
                row->SetRealTimeAuthID(authID);
            }
            row->Save();
        }

        TRef<TAcceptedCards> cardRows = app.AcceptedCards();
        cardRows->Clear();
        for (const QString& name : cards) {
            TRef<TAcceptedCard> row = cardRows->Add();
            row->SetCardName(name);
            row->Save();
        }
        accounts->Clear();
        for (const QString& name : this->accounts) {
            TRef<TAcceptedAccount> row = accounts->Add();
            row->SetAccountName(name);
            row->Save();
        }

        // The snapshot is taken while the transaction is still open on the same store, so it sees
        // the rows just written.
        changed = ServerState(app) != m_loadedState;
        // The flag is cleared only when it was set. The result reports the change either way.
        if (changed && m->ServerUpdated()) {
            m->SetServerUpdated(false);
            m->Save();
        }
        transaction.Commit();
    } catch (...) {
        // The cached records show the store again, not the refused values.
        m->Cancel();
        methods->Refresh();
        accounts->Refresh();
        throw;
    }
    return changed;
}

// A fresh tag registry is built on each call. Every tag captures its text by value when added, so
// the preview shows the colours and heading as they stand at the moment of the call.
QString TCheckoutSettings::CartPreview(const QString& templateText, const QString& programFolder,
                                      const std::function<QString(const QString&)>& picture) const
{
    TTagRegistry tags;
    const auto colour = [&tags](const char* name, const TCheckoutColour& c) {
        const QString digits = FormatColour(c.colour);
        tags.Add(QLatin1StringView(name), TTagCase::Insensitive, [digits](const TTag&) { return digits; });
    };
    colour("TitleColor", title);
    colour("TitleFontColor", titleFont);
    colour("CellColor", cell);
    colour("CellFontColor", cellFont);
    // The heading from the editor, if any, takes the place of the stored one.
    const QString heading = cartTitle.value_or(storedCartTitle);
    tags.Add(QStringLiteral("ShoppingCartText"), TTagCase::Sensitive, [heading](const TTag&) { return heading; });
    QString folder = programFolder;
    // An empty folder stays empty; any other folder gets a trailing slash, so the template can
    // append file names directly.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    tags.Add(QStringLiteral("AppDir"), TTagCase::Insensitive, [folder](const TTag&) { return folder; });
    const auto button = [&tags, &picture](const char* tag, const char* name) {
        // Without a `picture` function every button address is empty. Addresses are escaped for
        // HTML before they go into the template.
        const QString address = picture ? picture(QLatin1StringView(name)) : QString();
        tags.Add(QLatin1StringView(tag), TTagCase::Insensitive, [address](const TTag&) { return address.toHtmlEscaped(); });
    };
    button("BackBtn", "g_GIF_CartBack");
    button("RecalculateBtn", "g_GIF_CartRecalculate");
    button("HomeBtn", "g_GIF_CartHome");
    button("CheckoutBtn", "g_GIF_CartCheckout");
    return tags.Fill(templateText);
}

// Only the four cart colours count, not the background. The colour as shown is compared, so an
// unreadable stored text counts as its default.
bool TCheckoutSettings::CartColoursDiffer() const
{
    return title.colour != DefaultTitle || titleFont.colour != DefaultTitleFont || cell.colour != DefaultCell
        || cellFont.colour != DefaultCellFont;
}

// Choose marks each colour as changed, so Save writes the default digits even over stored text
// that could not be read.
void TCheckoutSettings::ResetCartColours()
{
    title.Choose(DefaultTitle);
    titleFont.Choose(DefaultTitleFont);
    cell.Choose(DefaultCell);
    cellFont.Choose(DefaultCellFont);
}

// Builds one text for six tables. Each table contributes its name, then its rows. Each row is its
// column texts, each followed by the \x1f separator, and the rows of a table are sorted. Two
// states are equal exactly when every table holds the same rows, whatever their order.
QString TCheckoutSettings::ServerState(TApp& app)
{
    TDatabase& db = *app.Database();
    QString state;
    for (const char* table : {"MerchantSettings", "PaymentMethods", "AcceptedCard", "AcceptedAccount", "FreightModeRanges",
                              "Workflow"}) {
        state += QLatin1StringView(table) + u'\n';
        // Rows rewritten in another order hold the same settings.
        QStringList rows;
        TStatement s(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1StringView(table)));
        while (s.Step()) {
            QString row;
            for (int c = 0; c < s.ColumnCount(); ++c) {
                // Whether the server is up to date is no setting of its own.
                if (s.ColumnName(c).compare(u"ServerUpdated", Qt::CaseInsensitive) == 0)
                    continue;
                // An empty column reads as 0, false or an empty text, and is
                // sent so: writing it back as such changes nothing.
                const QVariant v = s.Value(c);
                const QString text = v.isNull() ? QString() : v.toString();
                // A column holding 0 and a NULL column both add only the separator, so rewriting
                // either as the other leaves the state equal.
                if (text != u"0")
                    row += text;
                row += u'\x1f';
            }
            rows.append(row);
        }
        rows.sort();
        state += rows.join(u'\n') + u'\n';
    }
    return state;
}
