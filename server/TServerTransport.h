#pragma once

#include "EQuorvisError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// One field of a form post; names may repeat and their order is kept.
struct TFormField
{
    QString name;
    QString value;
    bool operator==(const TFormField&) const = default;
};

// A form post to the secure server, as the program sends every request:
// URL-encoded name=value pairs in the code page named in its "CodePage" header.
struct TFormPost
{
    static constexpr const char* UserAgent = "Quorvis Professional 3.00";

    QUrl url;
    QList<TFormField> fields;
    int codePage = 1252;

    void Add(const QString& name, const QString& value) { fields.append({name, value}); }
    // The body. A field whose text the code page cannot hold raises
    // EQuorvisError naming the field and the character: nothing is sent then,
    // rather than text the server would store wrongly.
    QByteArray Body() const;
    // "https://" + host + "/" + page; the host may carry a port.
    static QUrl PageUrl(const QString& host, const QString& page);
};

// A connection or transfer failure: nothing, or not all, came back.
class EServerTransportError : public EQuorvisError
{
public:
    using EQuorvisError::EQuorvisError;
};

// What carries a form post to the secure server and brings back its reply
// body. The program uses THttpsTransport; tests may put a scripted one in.
class TServerTransport
{
public:
    virtual ~TServerTransport() = default;
    // Sends the post and returns the reply body, whatever the HTTP status (a
    // server's error page is its answer). Raises EServerTransportError when
    // the connection or transfer fails. Returns an empty body when Abort was
    // called during the post.
    virtual QByteArray Post(const TFormPost& post) = 0;
    // Stops the running post, if any; safe to call from an event handler
    // while Post waits.
    virtual void Abort() = 0;
    // The charset the last reply declared (empty when it declared none).
    virtual QByteArray ReplyCharset() const { return QByteArray(); }
};
