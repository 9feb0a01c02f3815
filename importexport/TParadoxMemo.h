#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

// The memo file (".mb") of a Paradox table: the text of memo fields longer
// than the leader their record keeps. Read by us and not by pxlib, whose
// reader aborts on memo files, its own included. Every offset and length is
// checked against the file before it is read.
class TParadoxMemo
{
public:
    // `device` (open, able to seek) may be null when the table has no memo file.
    TParadoxMemo(QIODevice* device, quint32 encryption) : m_device(device), m_encryption(encryption) {}

    // The bytes of a memo field's value, `field` being the field's bytes in
    // the record; nothing, with the reason in `error`, when the memo file is
    // damaged or missing.
    std::optional<QByteArray> Read(const QByteArray& field, QString& error);

private:
    std::optional<QByteArray> ReadAt(qint64 position, qint64 length);

    QIODevice* m_device;
    quint32 m_encryption;
};
