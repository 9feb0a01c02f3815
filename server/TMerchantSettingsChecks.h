#pragma once

#include "TTypedNumbers.h"

#include <QDate>
#include <QString>
#include <Qt>

#include <optional>

// What the merchant settings window holds when the merchant sends the settings.
struct TMerchantSettingsEntries
{
    // Page 0: the business details.
    QString name;
    QString address;
    QString city;
    bool countryChosen = false;
    bool stateListEnabled = false;
    bool stateChosen = false;
    QString contactName;
    QString phone;
    QString email;
    // Page 1: the website settings.
    QString webPage;
    bool currencyChosen = false;
    bool languageChosen = false;
    QString freightTaxDomestic;
    QString freightTaxInternational;
    // Page 2: the account's card and new credentials; a grey box counts as ticked.
    Qt::CheckState paymentBox = Qt::PartiallyChecked;
    QString nameOnCard;
    QString cardNumber;
    int expiryMonth = 0; // 1 to 12; 0 when none is chosen
    int expiryYear = 0;  // 0 when none is chosen
    Qt::CheckState credentialsBox = Qt::PartiallyChecked;
    QString userName;
    QString newPassword;
    QString confirmation;
};

// The first check that failed: the page to show, the message (a language
// string) and the control to put the focus in, by its objectName.
struct TMerchantSettingsFailure
{
    int check = 0; // 1 to 25, in the order they run
    int page = 0;
    int message = 0;
    QString focus;
    // Both password fields are emptied (the two passwords differ).
    bool clearPasswords = false;
    // The message in full; for most checks LangStr(message).
    QString text;
};

// The checks that run, in this order, before the settings are sent; the
// first failure ends them. A field counts as empty only when it holds no
// characters at all (blanks are text). The card checks run only while the
// payment box is not unticked, the credential checks only while the
// credentials box is not.
namespace TMerchantSettingsChecks {

std::optional<TMerchantSettingsFailure> Run(const TMerchantSettingsEntries& entries, const QDate& today,
                                            const TTypedNumbers& numbers = TTypedNumbers());

// The two freight tax checks alone (12 and 13): the window's save needs them
// to hold before it can store the rates. Besides not being numbers, rates
// below zero are refused.
std::optional<TMerchantSettingsFailure> CheckFreightTaxes(const TMerchantSettingsEntries& entries,
                                                          const TTypedNumbers& numbers = TTypedNumbers());

// The checks of a new account's user name and password (20 to 25), wherever
// they are typed: the settings window, the new-account dialog, the command line.
std::optional<TMerchantSettingsFailure> CheckNewCredentials(const QString& userName, const QString& password,
                                                            const QString& confirmation);

} // namespace TMerchantSettingsChecks
