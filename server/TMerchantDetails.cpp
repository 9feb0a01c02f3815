#include "TMerchantDetails.h"

#include "TMerchant.h"
#include "TMerchantAccount.h"

#include "EQuorvisError.h"

namespace {

// A stored merchant ID that is not a number reads as no account here: the
// window says so when it loads, and a save must not fail over it.
quint32 StoredID(const TMerchant& m)
{
    try {
        return m.ID();
    } catch (const EQuorvisError&) {
        return 0;
    }
}

// Whether the record holds any merchant ID, readable or not: clearing it clears either.
bool HoldsID(const TMerchant& m)
{
    try {
        return m.ID() != 0;
    } catch (const EQuorvisError&) {
        return true;
    }
}

} // namespace

TMerchantDetails TMerchantDetails::From(const TMerchant& m)
{
    TMerchantDetails d;
    d.name = m.Name();
    d.address = m.Address();
    d.city = m.City();
    d.postcode = m.Postcode();
    d.countryId = m.CountryID();
    d.stateId = m.StateID();
    d.contactName = m.ContactName();
    d.phone = m.Phone();
    d.fax = m.Fax();
    d.email = m.EmailAddress();
    d.webPage = m.WebPage();
    d.currencyId = m.CurrencyID();
    d.languageId = LanguageAt(LanguagePosition(m.LanguageID()));
    d.freightTaxDomestic = m.TaxOnFreightDomestic();
    d.freightTaxInternational = m.TaxOnFreightInternational();
    d.active = m.Active();
    return d;
}

bool TMerchantDetails::Save(TMerchant& m, TMerchantAccount& account, const TMerchantDetails& shown, bool otherChanges) const
{
    const bool clearID = account.ClearPending() && HoldsID(m);
    if (!otherChanges && !clearID && *this == shown)
        return false;

    if (clearID)
        m.SetID(0);
    m.SetName(name);
    m.SetAddress(address);
    m.SetCity(city);
    m.SetPostcode(postcode);
    m.SetCountryID(countryId);
    m.SetStateID(stateId);
    m.SetContactName(contactName);
    m.SetPhone(phone);
    m.SetFax(fax);
    m.SetEmailAddress(email);
    m.SetWebPage(webPage);
    m.SetCurrencyID(currencyId);
    m.SetLanguageID(languageId);
    m.SetTaxOnFreightDomestic(freightTaxDomestic);
    m.SetTaxOnFreightInternational(freightTaxInternational);
    m.SetActive(active);
    m.SetServerUpdated(false);
    m.Save();
    account.StoredIDChanged(StoredID(m));
    return true;
}
