#pragma once

#include "TPaymentOptions.h"

// Payment by cheque: payment method code 4.
class TChequeOptions : public TPaymentOptions
{
    Q_OBJECT

public:
    explicit TChequeOptions(QWidget* parent = nullptr);
};
