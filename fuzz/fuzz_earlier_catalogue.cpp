#include "EEarlierFileError.h"
#include "EarlierFuzzSupport.h"
#include "TCatalogueFileReader.h"
#include "TEarlierObject.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The catalogue and ISP files of 2.01 and 2.03: any bytes are read as either
// release's catalogue and as an ISP file, ending in a result or an
// EEarlierFileError.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceEarlierReaders();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* root : {"TQuorvis_201", "TQuorvis_203"}) {
        TEarlierObject object(QString::fromLatin1(root));
        try {
            TCatalogueFileReader::ReadCatalogue(bytes, object);
        } catch (const EEarlierFileError&) {
        }
        try {
            TCatalogueFileReader::ReadIsp(bytes, object);
        } catch (const EEarlierFileError&) {
        }
    }
    return 0;
}
