#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One HTTP request as the front (Beast or cpp-httplib) read it: the body
// complete and within the route's own limit (TSecureServerHandler::BodyLimit).
struct TServerRequest
{
    QByteArray method;
    QByteArray path; // without the query
    QByteArray query; // after the "?", still encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString peer; // the client's address, for the caps and limits per address

    QByteArray Header(const QByteArray& name) const;
    // The last part of the path: "UpdateFreight.asp".
    QString Page() const;
    // The code page the desktop named in its "CodePage" header (1252 when none).
    int CodePage() const;
    // A parameter of the query, decoded as UTF-8.
    QString QueryValue(const QString& name) const;
};

// The fields of a URL-encoded form, in the order they came, decoded with the
// request's code page.
class TFormFields
{
public:
    TFormFields() = default;
    explicit TFormFields(const QList<QPair<QString, QString>>& fields) : m_fields(fields) {}
    static TFormFields Parse(const QByteArray& body, int codePage);

    // The first field of that name (names compared exactly); empty when none.
    QString Value(const QString& name) const;
    bool Has(const QString& name) const;
    QStringList Values(const QString& name) const;
    QStringList Names() const;
    const QList<QPair<QString, QString>>& All() const { return m_fields; }
    void Append(const QString& name, const QString& value) { m_fields.append({name, value}); }
    // UTF-8, URL-encoded, in order: how the store keeps a settings page.
    QByteArray Encoded() const;

private:
    QList<QPair<QString, QString>> m_fields;
};
