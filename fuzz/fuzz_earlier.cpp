#include "EEarlierFileError.h"
#include "TCatalogueFileReader.h"
#include "TComponentFileReader.h"
#include "TEarlierObject.h"
#include "TEarlierRelease.h"
#include "TMessenger.h"
#include "TProductsFileReader.h"
#include "TSavedTableLoader.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

// The readers show boxes for damaged files; here they go nowhere.
class TSilentMessenger : public TMessenger
{
public:
    void Show(Kind, const QString&) override {}
    bool Confirm(const QString&) override { return false; }
};

} // namespace

// The files of the earlier releases come from old disks and other people's
// machines: any bytes are read by every reader as every release, ending in a
// result or an EEarlierFileError, never a crash, a hang or a read past the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TSilentMessenger silent;
    TMessenger::Install(&silent);
    // No language is loaded here, so every message text is empty; Qt's
    // warnings about its missing arguments would drown the fuzzer's output.
    static const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Q_UNUSED(previous);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    for (const char* root : {"TQuorvis_302", "TQuorvis_204", "TQuorvis_Tlv"}) {
        TEarlierObject object(QString::fromLatin1(root));
        try {
            TComponentFileReader reader(bytes);
            reader.Read(object);
        } catch (const EEarlierFileError&) {
        }
    }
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
    for (qint64 mark : {TProductsFileReader::Mark201, TProductsFileReader::Mark203, TProductsFileReader::Mark302}) {
        try {
            const TProductsFileReader::TResult result = TProductsFileReader::ReadBytes(bytes, mark);
            for (const QStringList& row : result.products.rows) {
                // The 2.01 records and the saved tables have a cell per column.
                if (row.size() != result.products.columns.size())
                    __builtin_trap();
            }
        } catch (const EEarlierFileError&) {
        }
    }
    // Telling the release tries the bytes as every root and as a catalogue,
    // also as the ".vyo" file beside a source.
    const TEarlierRelease::Code code = TEarlierRelease::Detect(bytes, &bytes, 1252);
    if (code < TEarlierRelease::Release201 || code > TEarlierRelease::Unknown)
        __builtin_trap();
    const TEarlierTable table = TSavedTableLoader::LoadOrEmpty(bytes);
    for (const QStringList& row : table.rows) {
        if (row.size() != table.columns.size())
            __builtin_trap();
    }
    TMessenger::Install(nullptr);
    return 0;
}
