/*
 * Keeps the account's shown ID apart from its stored ID and derives the window's ID texts and
 * control states from the shown ID alone, so a typed but unaccepted ID already behaves as an
 * account.
 */
#include "TMerchantAccount.h"

#include "TGlobalResourceManager.h"

#include <limits>

TMerchantAccount::TMerchantAccount(quint32 storedId)
    : m_stored(storedId)
    , m_shown(storedId)
{
}

std::optional<quint32> TMerchantAccount::ParseTypedID(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0u;
    // Only ASCII digits pass, so signs, spaces inside the number and letters are refused before
    // conversion.
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qulonglong value = t.toULongLong(&ok);
    // "4294967295" is kept; "4294967296" converts but exceeds quint32 and is refused.
    if (!ok || value > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return quint32(value);
}

void TMerchantAccount::Clear()
{
    m_shown = 0;
    m_stored = 0;
    m_clearPending = true;
}

void TMerchantAccount::StoredIDChanged(quint32 storedId)
{
    m_stored = storedId;
    m_clearPending = false;
    // A typed ID still shown survives a store of another value; only with nothing shown does the
    // stored ID appear, as after a registration.
    if (m_shown == 0)
        m_shown = storedId;
}

QString TMerchantAccount::RegIDText() const
{
    if (m_shown == 0)
        return LangStr(1420) + QStringLiteral(": ");
    return LangStr(1419) + QString::number(m_shown);
}

QString TMerchantAccount::KnowRegIDText() const
{
    return LangStr(m_shown == 0 ? 1421 : 1418);
}

TMerchantAccount::Controls TMerchantAccount::ControlsFor(Qt::CheckState paymentBox, Qt::CheckState credentialsBox) const
{
    Controls c;
    // With no account the defaults stand: both boxes disabled and partially checked, both field
    // groups open, caption 352.
    if (m_shown == 0)
        return c;
    c.boxesEnabled = true;
    // A partially checked box counts as unticked once an account exists.
    c.paymentBox = paymentBox == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    c.credentialsBox = credentialsBox == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    c.cardFieldsEnabled = c.paymentBox == Qt::Checked;
    c.credentialFieldsEnabled = c.credentialsBox == Qt::Checked;
    c.updateCaption = 230;
    return c;
}

TMerchantAccount::Controls TMerchantAccount::FreshControls() const
{
    return ControlsFor(Qt::Unchecked, Qt::Unchecked);
}
