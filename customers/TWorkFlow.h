#pragma once

#include "TRecordDeclaration.h"

// One action the secure server carries out when a customer completes an
// order: a row of "Workflow". The same declaration lists the fields of the
// server's workflow request, in its order.
class TWorkFlow : public TRecord<TWorkFlow>
{
public:
    using TRecord::TRecord;

    // The four actions; any other stored value is treated as a receipt.
    enum Action { Receipt = 1, Notification = 2, DisplayMessage = 3, DisplayLink = 4 };

    quint32 ID() const { return Read(Cols().ID); }
    QString Name() const { return Read(Cols().Name); }
    void SetName(const QString& value) { Write(Cols().Name, value); }
    QString Description() const { return Read(Cols().Description); }
    void SetDescription(const QString& value) { Write(Cols().Description, value); }
    int Action() const { return Read(Cols().Action); }
    void SetAction(int value) { Write(Cols().Action, value); }
    // The e-mail's subject, or the link's text for action 4.
    QString Subject() const { return Read(Cols().Subject); }
    void SetSubject(const QString& value) { Write(Cols().Subject, value); }
    QString MessageBody() const { return Read(Cols().MessageBody); }
    void SetMessageBody(const QString& value) { Write(Cols().MessageBody, value); }
    int Who() const { return Read(Cols().Who); }
    void SetWho(int value) { Write(Cols().Who, value); }
    QString WhoEmail() const { return Read(Cols().WhoEmail); }
    void SetWhoEmail(const QString& value) { Write(Cols().WhoEmail, value); }
    QString WebPage() const { return Read(Cols().WebPage); }
    void SetWebPage(const QString& value) { Write(Cols().WebPage, value); }
    int Mode() const { return Read(Cols().Mode); }
    void SetMode(int value) { Write(Cols().Mode, value); }

    void Delete() { DeleteRecord(); }

    // The rules the fields of an action must keep before they are stored:
    // the subject (a mail header, or the link's text) and the notification
    // address on one line, and the link of action 4 a web address the
    // shopper's browser only visits. Raises EQuorvisError with the message.
    static void CheckFields(int action, const QString& subject, const QString& whoEmail, const QString& webPage);
    // Whether the link may be offered to a shopper or opened from the
    // program: an http or https address with a host.
    static bool IsWebAddress(const QString& address);
    // Whether the notification address passes the mail service's check. An
    // address that does not is still stored as typed; the window warns.
    static bool IsDeliverableAddress(const QString& address);

    // The declared columns and properties, in their order; the server's
    // workflow request sends the columns in this order.
    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TWorkFlow", "Workflow") {}
        TColumn<quint32> ID{this, "ID", "WorkflowID", P::Unsigned, ReadOnly};
        TColumn<QString> Name{this, "Name", "Name", P::String};
        TColumn<QString> Description{this, "Description", "Description", P::String};
        TColumn<int> Action{this, "Action", "Action", P::Integer};
        TColumn<QString> Subject{this, "Subject", "Subject", P::String};
        TColumn<QString> MessageBody{this, "MessageBody", "Message", P::String};
        TColumn<int> Who{this, "Who", "Who", P::Integer};
        TColumn<QString> WhoEmail{this, "WhoEmail", "WhoEmail", P::String};
        TColumn<QString> WebPage{this, "WebPage", "WebPage", P::String};
        TColumn<int> Mode{this, "Mode", "Mode", P::Integer};
    };
    static const Columns& Cols();

protected:
    void CheckBeforeSave() override;
};
