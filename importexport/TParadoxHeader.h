#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QIODevice;

// One column of a Paradox table as its header describes it.
struct TParadoxField
{
    int type = 0;
    int size = 0;     // bytes in the record
    int decimals = 0; // of a BCD number
    int offset = 0;   // of the field in the record
    QByteArray name;  // in the table's code page
};

// The header of a Paradox table (".db"), read and checked against the file
// before any other reader sees the file: the library that reads the records
// trusts every field of it and crashes or loops on a damaged one.
struct TParadoxHeader
{
    // Field types of the format.
    enum : int {
        Alpha = 0x01, Date = 0x02, Short = 0x03, Long = 0x04, Currency = 0x05, Number = 0x06, Logical = 0x09,
        Memo = 0x0C, Blob = 0x0D, FmtMemo = 0x0E, Ole = 0x0F, Graphic = 0x10, Time = 0x14, Timestamp = 0x15,
        AutoInc = 0x16, Bcd = 0x17, Bytes = 0x18
    };

    int recordSize = 0;
    int headerSize = 0;
    int blockSize = 0;
    int fileType = 0;
    int versionId = 0;
    qint64 numRecords = 0;
    int fileBlocks = 0;
    quint32 encryption = 0; // 0 when the table is not encrypted
    int codePage = 0;       // 0 when the header names none
    QList<TParadoxField> fields;
    // The data blocks in the order of their chain.
    QList<int> blocks;

    bool HasMemo() const;

    // The header of the table on `device` (open, able to seek), or nothing
    // with the reason in `error` (plain technical words, for the message).
    // Every value the record reader relies on is checked against the file's
    // size and the format's bounds, and the chain of data blocks is walked
    // once, so that a damaged table is refused here and never read further.
    static std::optional<TParadoxHeader> Read(QIODevice& device, QString& error);

    // The position of a block in the file.
    qint64 BlockOffset(int block) const { return headerSize + qint64(block - 1) * blockSize; }
};
