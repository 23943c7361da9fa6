// Fuzzes the extraction of a game archive into its staging folder, and the
// clean-up after it: any bytes as the archive. Nothing may land outside the
// staging folder, no link may be created, a file the user had there is
// neither overwritten nor deleted, and the clean-up leaves the staging folder
// exactly as it was before the extraction.
#include "FuzzScratch.h"
#include "StagingScene.h"
#include "launch/ListingFile.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingRecord.h"
#include "launch/UnZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <set>

namespace {

using FuzzScratch::require;

// Every entry under `folder`, relative, links reported and not followed.
std::set<QString> treeOf(const QString& folder)
{
    std::set<QString> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries.insert(QDir(folder).relativeFilePath(info.filePath()) + (info.isSymLink() ? " -> link" : ""));
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static StagingScene scene;
    scene.reset();
    const std::set<QString> before = treeOf(scene.stagingFolder());
    const QString archive = scene.stagingFolder() + "GAME.zip";
    require(FuzzScratch::writeFile(archive, data, size), "cannot write the archive");
    const QString currentBefore = QDir::currentPath();

    StagingRecord stagingRecord;
    const Outcome begun = stagingRecord.begin(scene.stagingRecordFile(), scene.stagingFolder(), scene.listingFile());
    require(begun.ok(), "cannot begin the record:", begun.message());
    const UnZipResult result = Modulo2::UnZip(archive, scene.stagingFolder(), stagingRecord);
    require(QDir::currentPath() == currentBefore, "the current folder was not restored");
    require(result.listing.size() == kListingBufferSize, "a listing buffer of the wrong size");
    require(result.ok() || !result.message().isEmpty(), "a failure without a message");
    QFile::remove(archive);

    // Only the outlink of the scene may be a link; everything new is inside.
    for (const QString& entry : treeOf(scene.stagingFolder()))
        require(before.count(entry) || !entry.endsWith(" -> link"), "the extraction created a link:", entry);
    scene.verify("fuzz_extract (after extraction)");

    // The clean-up takes the staging folder back to what it held before.
    const std::optional<StagingRecord::Contents> record = StagingRecord::read(scene.stagingRecordFile());
    require(record.has_value(), "the record cannot be read back");
    Modulo1::DeleteExtractedFiles(*record);
    stagingRecord.discard();
    const std::set<QString> after = treeOf(scene.stagingFolder());
    for (const QString& entry : after)
        require(before.count(entry), "the clean-up left", entry);
    require(after.size() == before.size(), "the clean-up deleted a file it did not write");
    scene.verify("fuzz_extract (after clean-up)");
    return 0;
}
