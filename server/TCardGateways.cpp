/*
 * Answers which method codes belong to the credit card frame and lists the gateways' and cards'
 * names.
 */
#include "TCardGateways.h"

#include "TGlobalResourceManager.h"

bool TCardGateways::IsCardFrameCode(unsigned code)
{
    if (PositionOf(code) >= 0)
        return true;
    // Zero never belongs to the frame; any other unlisted code counts as a card code unless it is
    // one of the four non-card payment kinds.
    if (code == 0)
        return false;
    using C = TPaymentMethodCodes;
    return code != C::Account && code != C::Cheque && code != C::MoneyOrder && code != C::CashOnDelivery;
}

QStringList TCardGateways::Names()
{
    QStringList names;
    for (const Gateway& g : All)
        names.append(QString::fromLatin1(g.name));
    return names;
}

QStringList TCardGateways::CardNames()
{
    QStringList names;
    for (int n = 75; n <= 82; ++n)
        names.append(LangStr(n));
    return names;
}
