#pragma once

#include "TPaymentOptions.h"

// Payment by money order: payment method code 9.
class TMoneyOrderOptions : public TPaymentOptions
{
    Q_OBJECT

public:
    explicit TMoneyOrderOptions(QWidget* parent = nullptr);
};
