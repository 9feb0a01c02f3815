#pragma once

#include "TMailMessage.h"
#include "TRef.h"

#include <QList>
#include <QString>

class TCustomer;
class TCustomerGroup;
class TCustomerGroups;
class TCustomers;
class TMailQueue;

// One row of the composer's recipient list: a customer (a positive ID) or
// a customer group (minus its ID).
struct TRecipient
{
    QString caption;
    qint64 id = 0;

    bool IsGroup() const { return id < 0; }
    bool operator==(const TRecipient& other) const = default;
};

// What the composer sends: its recipient rows and, from them, one message
// per customer (a group row gives one per member, by name Z to A). Subject
// and body are the same for every message; nothing in them is replaced.
class TEmailComposition
{
public:
    TEmailComposition(TRef<TCustomers> customers, TRef<TCustomerGroups> groups);
    ~TEmailComposition();

    const QList<TRecipient>& Rows() const { return m_rows; }
    // Adds a row for the customer; false when it is listed already. Refuses
    // a customer whose address fails the check (language string 1308).
    bool AddCustomer(TCustomer& customer);
    // Adds a row for the group; false when it is listed already. Its members'
    // addresses are checked when the message is sent.
    bool AddGroup(TCustomerGroup& group);
    void RemoveRow(int index);

    // What is sent as the subject: "(null)" and an empty field give language string 1424.
    static QString SubjectToSend(const QString& subjectField);
    // The whole document sent: "<html><body>" + body + "</body></html>".
    static QString DocumentToSend(const QString& bodyHtml);

    // The messages of every row, in row order; a customer in a listed group
    // who is also listed alone gets two. Refuses, before anything is sent,
    // when the sender's address fails the check (5701). A recipient whose
    // address fails it gets no message and is listed in `refused` ("Name
    // <address>"); with no such list, or when nobody is left, that refuses
    // the whole mailing (5709).
    QList<TMailMessage> Messages(const QString& from, const QString& storeFolder, const QString& subjectField,
                                 const QString& bodyHtml, QStringList* refused = nullptr) const;
    // Queues every message or none (TMailQueue::SubmitAll), so that a
    // mailing sent again after a failure reaches nobody twice. Returns how
    // many were queued.
    static int Queue(const QList<TMailMessage>& messages, TMailQueue& queue);
    // The refused recipients one a line, cut short after twenty.
    static QString RefusedList(QStringList refused);

private:
    TRef<TCustomers> m_customers;
    TRef<TCustomerGroups> m_groups;
    QList<TRecipient> m_rows;
};
