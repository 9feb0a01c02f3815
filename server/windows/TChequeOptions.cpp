/*
 * Cheque frame: the base panel with the cheque code and its heading.
 */
#include "TChequeOptions.h"

#include "TPaymentMethodCodes.h"

TChequeOptions::TChequeOptions(QWidget* parent)
    : TPaymentOptions(QStringLiteral("TChequeOptions"), TPaymentMethodCodes::Cheque, 15, parent)
{
    ApplyCaptions();
}
