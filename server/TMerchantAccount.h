#pragma once

#include <QString>
#include <Qt>

#include <optional>

// The secure-server account as the merchant settings window sees it: the
// merchant ID it shows, which may be one the merchant typed in and the server
// has not accepted yet, against the one stored in the merchant record.
//
// Without an account (shown ID 0) the first send registers one and needs both
// the card and the new credentials; with an account the two groups are
// optional. The shown ID changes when an ID is typed in, when it is cleared,
// and when a registration or an accepted update brings one.
class TMerchantAccount
{
public:
    enum class State { WithoutAccount, WithAccount };

    // What the account controls show for a state and the two check boxes.
    struct Controls
    {
        bool boxesEnabled = false;
        Qt::CheckState paymentBox = Qt::PartiallyChecked;
        Qt::CheckState credentialsBox = Qt::PartiallyChecked;
        bool cardFieldsEnabled = true;
        bool credentialFieldsEnabled = true;
        int updateCaption = 352; // language string of the update button
    };

    explicit TMerchantAccount(quint32 storedId = 0);

    quint32 ShownID() const { return m_shown; }
    quint32 StoredID() const { return m_stored; }
    State AccountState() const { return m_shown == 0 ? State::WithoutAccount : State::WithAccount; }

    // A typed ID read as the number of an account: decimal digits with blanks
    // around them, 0 for an empty text. Negative numbers, signs, other bases
    // and numbers beyond an account number's range are refused (nothing), so
    // that what the texts say and what the controls do always agree.
    static std::optional<quint32> ParseTypedID(const QString& text);

    // The merchant typed an ID (OK in the merchant ID dialog); it stays
    // unstored until the server accepts it.
    void EnterTypedID(quint32 id) { m_shown = id; }
    // The merchant cleared the ID: the record's ID is to become 0 at the next save.
    void Clear();
    bool ClearPending() const { return m_clearPending; }
    // A typed ID the server has not accepted yet: closing asks first.
    bool TypedIDPending() const { return m_shown != 0 && m_shown != m_stored; }
    // Back to the stored ID (Cancel on the closing question).
    void RevertToStored() { m_shown = m_stored; }
    // The record's ID after a send or a save: a registration's new ID is shown
    // from then on; a typed ID that the server accepted is the stored one now.
    void StoredIDChanged(quint32 storedId);

    // The ID texts: lblRegID and the link-styled lblKnowRegID.
    QString RegIDText() const;
    QString KnowRegIDText() const;

    // The check boxes and fields for the shown ID. With an account the
    // current ticks of the two boxes decide which groups are open.
    Controls ControlsFor(Qt::CheckState paymentBox, Qt::CheckState credentialsBox) const;
    // Right after loading, after an ID change and after a send: both boxes grey
    // without an account, unticked with one.
    Controls FreshControls() const;

private:
    quint32 m_stored = 0;
    quint32 m_shown = 0;
    bool m_clearPending = false;
};
