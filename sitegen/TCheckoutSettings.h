#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class TApp;
class TMerchant;

// A colour of the checkout as stored and as the window shows it. A stored
// text the window cannot show (unreadable, empty, or not one of its choices)
// is shown as the default and written back unchanged unless the merchant
// chooses a colour.
struct TCheckoutColour
{
    QString stored;
    QColor colour;
    bool readable = false;
    bool changed = false;

    void Choose(const QColor& chosen)
    {
        colour = chosen;
        changed = true;
    }
    // What is written back: the stored text, or the chosen colour as six
    // lower-case digits, after "#" when `hash`.
    QString ToStore(bool hash) const;
};

// What the checkout window edits, read from the store and written back in
// one go: the merchant's checkout texts, order and tax display choices and
// colours, the five payment kinds with their instructions and gateway, the
// accepted cards and accounts.
class TCheckoutSettings
{
public:
    // The payment kinds in the order of the window's list.
    enum Kind { CreditCard, Cheque, MoneyOrder, CashOnDelivery, Account, KindCount };
    // The payment method code of each kind (the credit card's is its gateway's).
    static unsigned KindCode(Kind kind);

    struct Payment
    {
        bool ticked = false;
        // The code shown in the kind's frame: a gateway of the credit card
        // list (0: none chosen yet), else the kind's own code once stored.
        unsigned code = 0;
        QString instructions;
    };

    static const QColor DefaultBackground; // light yellow, ffffe1
    static const QColor DefaultTitle;      // navy
    static const QColor DefaultTitleFont;  // white
    static const QColor DefaultCell;       // silver
    static const QColor DefaultCellFont;   // black

    QString description;
    QString additionalInstructions;
    bool acceptLocal = false;
    bool acceptDomestic = false;
    bool acceptInternational = false;
    bool showExTax = false;
    bool showIncTax = false;
    bool showTaxAmount = false;
    bool showTaxPercent = false;
    TCheckoutColour background;
    TCheckoutColour title;
    TCheckoutColour titleFont;
    TCheckoutColour cell;
    TCheckoutColour cellFont;
    // The cart heading as stored (the default heading for a blank one).
    QString storedCartTitle;
    // The heading read back from the cart editor; nothing keeps the stored one.
    std::optional<QString> cartTitle;
    std::array<Payment, KindCount> payments{};
    QString merchantID;
    QString password;
    QString authID;
    QStringList cards;
    QStringList accounts;

    // Reads everything from the open store. A payment kind whose code has no
    // row stays unticked; a card code without a gateway of the list (14, 15)
    // shows as manual processing.
    static TCheckoutSettings Load(TApp& app);

    // Writes everything in one transaction: the merchant's fields, then the
    // payment methods (credit card, account, cheque, money order, cash on
    // delivery, each ticked kind one active row), the accepted cards and
    // accounts. `storeFreight` runs first on the merchant record (the freight
    // frame's StoreTo); whatever it or any later step raises leaves the store
    // as it was and is raised again. When anything the secure server keeps
    // differs from what Load saw (workflow and freight ranges included,
    // which their frames store themselves), ServerUpdated is cleared; true
    // then.
    bool Save(TApp& app, const std::function<void(TMerchant&)>& storeFreight = {}) const;

    // The cart preview: the template (language string 1524) with its tags
    // answered. The colours as six digits (the template writes the "#"), the
    // heading (the name "ShoppingCartText" exactly; the others in any letter
    // case), the program folder and the cart buttons' pictures, which
    // `picture` turns into an address ("g_GIF_CartBack"...). Any other tag
    // gives nothing.
    QString CartPreview(const QString& templateText, const QString& programFolder,
                        const std::function<QString(const QString&)>& picture) const;

    // The colours of the cart differ from the defaults.
    bool CartColoursDiffer() const;
    void ResetCartColours();

private:
    // What the server keeps, as text: compared before and after a save.
    static QString ServerState(TApp& app);
    QString m_loadedState;
};
