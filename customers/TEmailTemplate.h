#pragma once

#include "TRecordDeclaration.h"

// One reusable e-mail: a row of "EmailTemplates". The body is kept whole, as
// "<html><body>" + body + "</body></html>".
class TEmailTemplate : public TRecord<TEmailTemplate>
{
public:
    using TRecord::TRecord;

    quint32 ID() const { return Read(Cols().ID); }
    QString Name() const { return Read(Cols().Name); }
    void SetName(const QString& value) { Write(Cols().Name, value); }
    QString Subject() const { return Read(Cols().Subject); }
    void SetSubject(const QString& value) { Write(Cols().Subject, value); }
    QString MessageBody() const { return Read(Cols().MessageBody); }
    void SetMessageBody(const QString& value) { Write(Cols().MessageBody, value); }

    // Nothing else refers to a template. The item is stale afterwards.
    void Delete() { DeleteRecord(); }

    // The declared columns and properties, in their order.
    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TEmailTemplate", "EmailTemplates") {}
        TColumn<quint32> ID{this, "ID", "TemplateNo", P::Unsigned, ReadOnly};
        TColumn<QString> Name{this, "Name", "TemplateName", P::String};
        TColumn<QString> Subject{this, "Subject", "TemplateSubject", P::String};
        TColumn<QString> MessageBody{this, "MessageBody", "Content", P::String};
    };
    static const Columns& Cols();
};
