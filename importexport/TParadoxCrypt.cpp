/*
 * Wraps pxlib's block decryption and memo encryption routines, passing each QByteArray's buffer as
 * both source and destination so the bytes change in place.
 */
#include "TParadoxCrypt.h"

// pxlib exports these without declaring them in its headers.
extern "C" {
void px_decrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize,
                         unsigned long blockno);
void px_decrypt_mb_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize);
void px_encrypt_mb_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize);
}

namespace {

// pxlib takes unsigned char pointers; data() also detaches a shared array before it is written.
unsigned char* Bytes(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

} // namespace

void TParadoxCrypt::DecryptTableBlock(QByteArray& block, quint32 encryption, int blockNumber)
{
    // The routine works on chunks of 256 bytes; blocks are multiples of 1024.
    if (block.size() % 256 == 0)
        px_decrypt_db_block(Bytes(block), Bytes(block), encryption, ulong(block.size()), ulong(blockNumber));
}

void TParadoxCrypt::DecryptMemoBytes(QByteArray& bytes, quint32 encryption)
{
    // A memo buffer whose size is no multiple of 256 is left as it is.
    if (bytes.size() % 256 == 0)
        px_decrypt_mb_block(Bytes(bytes), Bytes(bytes), encryption, ulong(bytes.size()));
}

void TParadoxCrypt::EncryptMemoBytes(QByteArray& bytes, quint32 encryption)
{
    if (bytes.size() % 256 == 0)
        px_encrypt_mb_block(Bytes(bytes), Bytes(bytes), encryption, ulong(bytes.size()));
}
