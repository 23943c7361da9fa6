// Fuzzes the clean-up's reading of the listing file "Tmp.txt" and of the
// staging record: any bytes as the listing, any bytes as the record (its
// staging folder and listing file pinned to the scratch scene). Whatever the
// listing and the record name, the clean-up deletes nothing outside the
// staging folder and nothing inside it that the user or the emulator put
// there; it never hangs on a listing without "*".
#include "FuzzScratch.h"
#include "StagingScene.h"
#include "launch/ListingFile.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingRecord.h"

#include <QFile>
#include <QFileInfo>

#include <fuzzer/FuzzedDataProvider.h>


using FuzzScratch::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static StagingScene scene;
    FuzzedDataProvider fdp(data, size);
    const std::string listingBytes = fdp.ConsumeRandomLengthString(kListingBufferSize + 16);
    const std::string recordBytes = fdp.ConsumeRemainingBytesAsString();
    const QByteArray listing(listingBytes.data(), qsizetype(listingBytes.size()));

    // The reader alone: every name is a non-empty text without blank or line
    // feed, taken from before the first "*".
    const QStringList names = listedNames(listing);
    const qsizetype star = listing.indexOf('*');
    const QByteArray readPart = star < 0 ? listing : listing.left(star);
    for (const QString& name : names) {
        require(!name.isEmpty() && !name.contains(' ') && !name.contains('\n'), "a listed name with a blank:", name);
    }
    require(names.size() <= readPart.count('\n'), "more names than lines");

    scene.reset();
    {
        QFile file(scene.listingFile());
        require(file.open(QIODevice::WriteOnly) && file.write(listing) == listing.size(), "cannot write the listing");
    }
    StagingRecord::Contents record;
    {
        QFile file(scene.stagingRecordFile());
        require(file.open(QIODevice::WriteOnly), "cannot write the record");
        file.write(recordBytes.data(), qint64(recordBytes.size()));
    }
    if (std::optional<StagingRecord::Contents> read = StagingRecord::read(scene.stagingRecordFile()))
        record = *read;
    else
        record.files = names; // a record that claims every listed name
    // Whatever folder the record names, the scene's staging folder is used:
    // the check is that nothing outside that folder is touched.
    record.stagingFolder = scene.stagingFolder();
    record.listingFile = scene.listingFile();
    record.listed = true;

    Modulo1::DeleteExtractedFiles(record);
    scene.verify("fuzz_listing");
    require(!QFileInfo::exists(scene.listingFile()), "the listing file was left behind");
    return 0;
}
