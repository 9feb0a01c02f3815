#pragma once

#include "TPaymentMethodCodes.h"

#include <QString>
#include <QStringList>

#include <array>

// The entries of the credit card frame's gateway list, in list order: manual
// processing first, then the real-time gateways with the identifier fields
// each one uses and the provider's page behind the frame's gateway link.
class TCardGateways
{
public:
    struct Gateway
    {
        const char* name;
        unsigned code;
        bool usesMerchantID;
        bool usesPassword;
        bool usesAuthID;
        const char* providerPage; // empty for manual processing
    };

    static constexpr std::array<Gateway, 7> All{{
        {"Manual Card Processing", TPaymentMethodCodes::ManualCard, false, false, false, ""},
        {"Authorize.net Realtime Gateway", TPaymentMethodCodes::AuthorizeNet, true, false, false,
         "https://www.quorvis.example/gateways/authorizenet"},
        {"Silkera Realtime Gateway", TPaymentMethodCodes::Silkera, true, true, true, "https://www.quorvis.example/gateways/silkera"},
        {"QSI Realtime Gateway", TPaymentMethodCodes::QSI, true, false, false, "https://www.quorvis.example/gateways/qsi"},
        {"eWAY Realtime Gateway", TPaymentMethodCodes::EWay, true, false, false, "https://www.quorvis.example/gateways/eway"},
        {"DirectOne Realtime Gateway", TPaymentMethodCodes::DirectOne, true, true, false, "https://www.quorvis.example/gateways/directone"},
        {"MobileEFT Realtime Gateway", TPaymentMethodCodes::MobileEFT, true, true, false, "https://www.quorvis.example/gateways/mobileeft"},
    }};

    static constexpr int Count() { return int(All.size()); }
    // The list position of a method code; -1 when the list has no entry for it.
    static constexpr int PositionOf(unsigned code)
    {
        for (size_t i = 0; i < All.size(); ++i)
            if (All[i].code == code)
                return int(i);
        return -1;
    }
    // The code of a position; 0 for no position.
    static constexpr unsigned CodeAt(int position)
    {
        return position >= 0 && position < Count() ? All[size_t(position)].code : 0;
    }
    // Whether writing the code to the credit card frame enables it: a code of
    // the list, or a card code the list has no entry for (which then shows
    // manual processing). The other payment kinds' codes are not the frame's.
    static bool IsCardFrameCode(unsigned code);

    static QStringList Names();
    // The eight card names of manual processing (language strings 75 to 82), in list order.
    static QStringList CardNames();
};
