#pragma once

#include "TPaymentOptions.h"

// Cash on delivery: payment method code 10.
class TCashOnDeliveryOptions : public TPaymentOptions
{
    Q_OBJECT

public:
    explicit TCashOnDeliveryOptions(QWidget* parent = nullptr);
};
