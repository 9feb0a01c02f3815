/*
 * Money order frame: the base panel with the money order code and heading.
 */
#include "TMoneyOrderOptions.h"

#include "TPaymentMethodCodes.h"

TMoneyOrderOptions::TMoneyOrderOptions(QWidget* parent)
    : TPaymentOptions(QStringLiteral("TMoneyOrderOptions"), TPaymentMethodCodes::MoneyOrder, 16, parent)
{
    ApplyCaptions();
}
