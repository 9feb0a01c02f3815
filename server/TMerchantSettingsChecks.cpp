/*
 * Validates the merchant settings entries in a fixed order and stops at the first failure,
 * returning the check number, the page to show, the language string and the name of the control to
 * focus. Run goes through the details on page 0, the website settings and freight taxes on page 1,
 * then the card and the new credentials on page 2, each of the last two only when its box is not
 * unticked. Check numbers 1 to 25 each appear once, in the order they are tried.
 */
#include "TMerchantSettingsChecks.h"

#include "TGlobalResourceManager.h"

namespace {

TMerchantSettingsFailure Failure(int check, int page, int message, const char* focus)
{
    TMerchantSettingsFailure f;
    f.check = check;
    f.page = page;
    f.message = message;
    f.focus = QString::fromLatin1(focus);
    // The message text is looked up here, so callers get it ready to show.
    f.text = LangStr(message);
    return f;
}

std::optional<TMerchantSettingsFailure> FreightTax(int check, const QString& text, int notANumber, int negative,
                                                   const char* focus, const TTypedNumbers& numbers)
{
    // A text that Decimal cannot read fails as not a number; zero passes, only values below zero
    // fail as negative.
    const std::optional<double> rate = numbers.Decimal(text);
    if (!rate)
        return Failure(check, 1, notANumber, focus);
    if (*rate < 0.0)
        return Failure(check, 1, negative, focus);
    return std::nullopt;
}

} // namespace

namespace TMerchantSettingsChecks {

std::optional<TMerchantSettingsFailure> CheckFreightTaxes(const TMerchantSettingsEntries& e, const TTypedNumbers& numbers)
{
    // Domestic is checked first, so with both rates wrong only check 12 is reported.
    if (auto f = FreightTax(12, e.freightTaxDomestic, 1405, 5500, "edtFreightDomesticTax", numbers))
        return f;
    return FreightTax(13, e.freightTaxInternational, 1406, 5501, "edtFreightInternationalTax", numbers);
}

std::optional<TMerchantSettingsFailure> CheckNewCredentials(const QString& userName, const QString& password,
                                                            const QString& confirmation)
{
    if (userName.isEmpty())
        return Failure(20, 2, 1413, "edtUsername");
    if (password.isEmpty())
        return Failure(21, 2, 1414, "edtNewPassword");
    if (confirmation.isEmpty())
        return Failure(22, 2, 1415, "edtNewPassword2");
    // A mismatch is caught before the length checks and sets clearPasswords on the failure.
    if (password != confirmation) {
        TMerchantSettingsFailure f = Failure(23, 2, 1416, "edtNewPassword");
        f.clearPasswords = true;
        return f;
    }
    // Five characters or fewer fail: "abcde" is refused, "abcdef" passes; the password uses the
    // same limit.
    if (userName.size() <= 5)
        return Failure(24, 2, 1417, "edtUsername");
    if (password.size() <= 5)
        return Failure(25, 2, 1412, "edtNewPassword");
    return std::nullopt;
}

std::optional<TMerchantSettingsFailure> Run(const TMerchantSettingsEntries& e, const QDate& today, const TTypedNumbers& numbers)
{
    if (e.name.isEmpty())
        return Failure(1, 0, 1394, "edtMerchantName");
    if (e.address.isEmpty())
        return Failure(2, 0, 1395, "edtAddress1");
    if (e.city.isEmpty())
        return Failure(3, 0, 1396, "edtCity");
    if (!e.countryChosen)
        return Failure(4, 0, 1397, "cmboCountries");
    if (e.stateListEnabled && !e.stateChosen)
        return Failure(5, 0, 1398, "cmboStates");
    if (e.contactName.isEmpty())
        return Failure(6, 0, 1399, "edtContact");
    if (e.phone.isEmpty())
        return Failure(7, 0, 1400, "edtPhone");
    // The only e-mail test is the presence of an "@".
    if (e.email.isEmpty() || !e.email.contains(u'@'))
        return Failure(8, 0, 1401, "edtEmail");
    if (e.webPage.isEmpty())
        return Failure(9, 1, 1402, "edtWebsiteAddress");
    // A missing currency says what a missing country says.
    if (!e.currencyChosen)
        return Failure(10, 1, 1397, "cmboCurrency");
    if (!e.languageChosen)
        return Failure(11, 1, 1404, "cmboLanguage");
    if (auto f = CheckFreightTaxes(e, numbers))
        return f;

    // Partially checked counts as ticked, so with no account, where both boxes are grey, the card
    // and the credentials are always checked.
    if (e.paymentBox != Qt::Unchecked) {
        if (e.nameOnCard.isEmpty())
            return Failure(14, 2, 1407, "edtNameOnCard");
        if (e.cardNumber.isEmpty())
            return Failure(15, 2, 1408, "edtCardNumber");
        if (e.expiryMonth < 1 || e.expiryMonth > 12)
            return Failure(16, 2, 1409, "cmboExpiryMonth");
        if (e.expiryYear <= 0)
            return Failure(17, 2, 1410, "cmboExpiryYear");
        // Within a year Y at month 3, expiry year Y-1 fails check 18, year Y month 2 fails check
        // 19, and year Y month 3 passes.
        if (e.expiryYear < today.year())
            return Failure(18, 2, 1411, "cmboExpiryYear");
        // A card is good to the end of its expiry month.
        if (e.expiryYear == today.year() && e.expiryMonth < today.month())
            return Failure(19, 2, 1411, "cmboExpiryMonth");
    }

    // The credentials result is returned as is, since no check follows it.
    if (e.credentialsBox != Qt::Unchecked)
        return CheckNewCredentials(e.userName, e.newPassword, e.confirmation);
    return std::nullopt;
}

} // namespace TMerchantSettingsChecks
