/*
 * Keeps the composer's recipient rows, with a customer's row holding its ID and a group's row
 * holding minus its ID. Messages turns the rows into one message per address, in row order. Groups
 * are looked up through m_groups and their members re-read at that moment; single customers are
 * looked up through m_customers. Queue then hands the whole list to the mail queue.
 */
#include "TEmailComposition.h"

#include "EQuorvisError.h"
#include "TCustomerGroups.h"
#include "TCustomers.h"
#include "TEmailAddress.h"
#include "TGlobalResourceManager.h"
#include "TMailQueue.h"

TEmailComposition::TEmailComposition(TRef<TCustomers> customers, TRef<TCustomerGroups> groups)
    : m_customers(std::move(customers)), m_groups(std::move(groups))
{
}

TEmailComposition::~TEmailComposition() = default;

bool TEmailComposition::AddCustomer(TCustomer& customer)
{
    const qint64 id = customer.ID();
    // The duplicate test comes before the address check, so a customer already listed returns
    // false without being checked.
    for (const TRecipient& row : std::as_const(m_rows))
        if (row.id == id)
            return false;
    if (!IsValidEmailAddress(customer.EmailAddress()))
        throw EQuorvisError(LangStr(1308));
    m_rows.append({customer.Name(), id});
    return true;
}

bool TEmailComposition::AddGroup(TCustomerGroup& group)
{
    // Example: group 7 is stored as -7, so it never collides with customer 7.
    const qint64 id = -qint64(group.ID());
    for (const TRecipient& row : std::as_const(m_rows))
        if (row.id == id)
            return false;
    m_rows.append({group.Name(), id});
    return true;
}

void TEmailComposition::RemoveRow(int index)
{
    // An index outside the list is ignored.
    if (index >= 0 && index < m_rows.size())
        m_rows.removeAt(index);
}

QString TEmailComposition::SubjectToSend(const QString& subjectField)
{
    if (subjectField.isEmpty() || subjectField == QStringLiteral("(null)"))
        return LangStr(1424);
    return subjectField;
}

QString TEmailComposition::DocumentToSend(const QString& bodyHtml)
{
    return QStringLiteral("<html><body>") + bodyHtml + QStringLiteral("</body></html>");
}

QList<TMailMessage> TEmailComposition::Messages(const QString& from, const QString& storeFolder, const QString& subjectField,
                                                const QString& bodyHtml, QStringList* refusedOut) const
{
    if (!IsValidEmailAddress(from))
        throw EQuorvisError(LangStr(5701));
    TMailMessage message;
    message.from = from;
    message.subject = SubjectToSend(subjectField);
    message.htmlBody = DocumentToSend(bodyHtml);
    message.storeFolder = storeFolder;

    QList<TMailMessage> messages;
    QStringList refused;
    // Each accepted address gets a copy of the shared message with only "to" changed. A refused
    // recipient is listed by name alone when the address is empty, otherwise as "Name <address>".
    auto add = [&](const QString& name, const QString& address) {
        if (!IsValidEmailAddress(address)) {
            refused.append(address.isEmpty() ? name : QStringLiteral("%1 <%2>").arg(name, address));
            return;
        }
        message.to = address;
        messages.append(message);
    };
    for (const TRecipient& row : m_rows) {
        if (row.IsGroup()) {
            TRef<TCustomerGroup> group = m_groups->ItemByID(-row.id);
            TRef<TCustomers> members = group->Members();
            // Members are re-read here, so the mailing reaches the group as it is at send time,
            // not as it was when the row was added.
            members->Refresh();
            for (int i = 0; i < members->Count(); ++i) {
                TRef<TCustomer> member = members->Items(i);
                add(member->Name(), member->EmailAddress());
            }
        } else {
            TRef<TCustomer> customer = m_customers->ItemByID(row.id);
            add(customer->Name(), customer->EmailAddress());
        }
    }
    // Messages are returned alongside refusals only when the caller gave a list to fill and at
    // least one message was built. An empty row list returns an empty result without refusing.
    if (!refused.isEmpty() && refusedOut && !messages.isEmpty()) {
        *refusedOut = refused;
        return messages;
    }
    if (!refused.isEmpty())
        throw EQuorvisError(LangStr(5709).arg(RefusedList(refused)));
    return messages;
}

QString TEmailComposition::RefusedList(QStringList refused)
{
    // A long list is cut short: the message box must still fit the screen.
    constexpr int shown = 20;
    // Example: 25 refused names show the first 20, then "… (+5)".
    const qsizetype more = refused.size() - shown;
    if (more > 0) {
        refused = refused.mid(0, shown);
        refused.append(QStringLiteral("\u2026 (+%1)").arg(more));
    }
    return refused.join(u'\n');
}

int TEmailComposition::Queue(const QList<TMailMessage>& messages, TMailQueue& queue)
{
    // The count is the size of the list SubmitAll returns.
    return int(queue.SubmitAll(messages).size());
}
