#pragma once

#include <QString>
#include <QtGlobal>

class TMerchant;
class TMerchantAccount;

// The merchant record's fields that the merchant settings window edits: the
// business details, the website settings and the freight taxes.
struct TMerchantDetails
{
    QString name;
    QString address;
    QString city;
    QString postcode;
    quint32 countryId = 0;
    quint32 stateId = 0; // 0 when no state is chosen
    QString contactName;
    QString phone;
    QString fax;
    QString email;
    QString webPage;
    quint32 currencyId = 0;
    quint32 languageId = 3081;
    double freightTaxDomestic = 0.0;
    double freightTaxInternational = 0.0;
    bool active = false;

    // The two languages of the list, by position: English (3081) first, then
    // Chinese - Taiwan (1028).
    static int LanguagePosition(quint32 languageId) { return languageId == 1028 ? 1 : 0; }
    static quint32 LanguageAt(int position) { return position == 1 ? 1028 : 3081; }

    static TMerchantDetails From(const TMerchant& merchant);
    bool operator==(const TMerchantDetails&) const = default;

    // Writes the details into the record and saves it, when anything changed
    // since `shown` (what the window showed when it loaded or last saved): a
    // field, a cleared merchant ID, or what `otherChanges` says, such as the
    // taxes. Only then is the record marked as not sent to the server since,
    // so that opening and closing the window leaves it as it was. A merchant
    // ID the merchant typed in is never stored here: it becomes the stored one
    // only when the server accepts it. Returns whether anything was saved.
    bool Save(TMerchant& merchant, TMerchantAccount& account, const TMerchantDetails& shown, bool otherChanges = false) const;
};
