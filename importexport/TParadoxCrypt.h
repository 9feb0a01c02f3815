#pragma once

#include <QByteArray>
#include <QtGlobal>

// The scrambling of encrypted Paradox tables, done by pxlib's own routines
// (it reads such tables without their password, and so do we: the program
// keeps no password). Blocks are whole: a table's data block, or a memo
// file's bytes in multiples of 256.
namespace TParadoxCrypt {

void DecryptTableBlock(QByteArray& block, quint32 encryption, int blockNumber);
void DecryptMemoBytes(QByteArray& bytes, quint32 encryption);
void EncryptMemoBytes(QByteArray& bytes, quint32 encryption);

} // namespace TParadoxCrypt
