/*
 * Cash-on-delivery payment page that adds no widgets to those TPaymentOptions builds.
 */
#include "TCashOnDeliveryOptions.h"

#include "TPaymentMethodCodes.h"

TCashOnDeliveryOptions::TCashOnDeliveryOptions(QWidget* parent)
    : TPaymentOptions(QStringLiteral("TCashOnDeliveryOptions"), TPaymentMethodCodes::CashOnDelivery, 13, parent)
{
    ApplyCaptions();
}
