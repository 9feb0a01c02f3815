#include "EEarlierFileError.h"
#include "EarlierFuzzSupport.h"
#include "TComponentFileReader.h"
#include "TEarlierObject.h"
#include "TEarlierRelease.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The component files of 2.04, 3.02 and the vyoTolvane edition come from old
// disks and other people's machines: any bytes are read as every root class,
// ending in a result or an EEarlierFileError, never a crash, a hang or a read
// past the end; and telling the release from them always gives a known code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceEarlierReaders();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* root : {"TQuorvis_302", "TQuorvis_204", "TQuorvis_Tlv"}) {
        TEarlierObject object(QString::fromLatin1(root));
        try {
            TComponentFileReader reader(bytes);
            reader.Read(object);
        } catch (const EEarlierFileError&) {
        }
    }
    // Also as the ".vyo" file beside a source.
    const TEarlierRelease::Code code = TEarlierRelease::Detect(bytes, &bytes, 1252);
    if (code < TEarlierRelease::Release201 || code > TEarlierRelease::Unknown)
        __builtin_trap();
    return 0;
}
