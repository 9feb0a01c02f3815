#pragma once

#include "TRecordDeclaration.h"

// One mapping of an import template: which source column (or columns joined
// by "****") fills which destination property. A row of "ImportTemplateColumnMap".
class TColumnMap : public TRecord<TColumnMap>
{
public:
    using TRecord::TRecord;

    // The stored form keeps no blank: each is written as "%%%%", as the
    // template files of earlier releases did.
    static QString EncodeSourceName(const QString& name);
    static QString DecodeSourceName(const QString& stored);
    static constexpr const char* JoinMark = "****";

    qint64 TemplateID() const { return Read(Cols().TemplateID); }
    void SetTemplateID(qint64 value) { Write(Cols().TemplateID, value); }
    // The source name with its blanks given back.
    QString SrcName() const { return DecodeSourceName(Read(Cols().SrcName)); }
    void SetSrcName(const QString& value) { Write(Cols().SrcName, EncodeSourceName(value)); }
    // The source columns joined into this mapping, in order.
    QStringList SourceColumns() const;
    QString DestName() const { return Read(Cols().DestName); }
    void SetDestName(const QString& value) { Write(Cols().DestName, value); }

    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TColumnMap", "ImportTemplateColumnMap") {}
        TColumn<qint64> TemplateID{this, "TemplateID", "iTemplateID", P::Integer, Unpublished};
        TColumn<QString> SrcName{this, "SrcName", "vchSrcName", P::String, Unpublished};
        TColumn<QString> DestName{this, "DestName", "vchDestName", P::String, Unpublished};
    };
    static const Columns& Cols();
};
