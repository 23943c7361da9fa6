/*
 * Builds a known folder tree on disk and, after an input has run, aborts the process if the tree
 * was damaged. reset() writes each guarded file and notes its bytes in guarded_; verify() compares
 * the files with those notes, then looks for names that do not belong. reset() therefore has to
 * run before each input and verify() after it.
 */
#include "StagingScene.h"

#include "FuzzScratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A scene built only in part would make verify() report damage that no input caused, so the
    // process stops here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

QByteArray contentOf(const QString& path, bool* exists)
{
    QFile file(path);
    *exists = file.open(QIODevice::ReadOnly);
    return *exists ? file.readAll() : QByteArray();
}

} // namespace

StagingScene::StagingScene()
    : root_(FuzzScratch::folder() + "scene/"), emulator_(root_ + "emu/"), staging_(emulator_ + "GAME/")
{
}

QString StagingScene::escapeFolder()
{
    return QDir::tempPath() + "/marquee-escape";
}

void StagingScene::reset()
{
    QDir(root_).removeRecursively();
    QDir().mkpath(staging_);
    guarded_.clear();
    // Writing and noting in one step keeps guarded_ in line with the disk.
    const auto guard = [this](const QString& path, const QByteArray& bytes) {
        put(path, bytes);
        guarded_[path] = bytes;
    };
    guard(emulator_ + "Rage.exe", "the emulator");
    guard(emulator_ + "RAGE.INI", "[Path]\r\n");
    guard(emulator_ + "GAME.ROM", "beside the staging folder");
    guard(root_ + "outside/victim", "outside");
    guard(root_ + "roms/GAME.zip", "the user's archive");
    // Files the user or the emulator put into the staging folder.
    guard(staging_ + "hiscore.dat", "the emulator's");
    guard(staging_ + "keep.rom", "the user's");
    guard(staging_ + "sub/keep.cfg", "the user's, in a folder");
    // The target is relative to the link's own folder: two levels up from emu/GAME/ is the root,
    // so it leads to root/outside.
    QFile::link("../../outside", staging_ + "outlink");
}

void StagingScene::verify(const char* target) const
{
    for (const auto& [path, bytes] : guarded_) {
        bool exists = false;
        const QByteArray now = contentOf(path, &exists);
        if (!exists || now != bytes) {
            std::fprintf(stderr, "%s: %s was %s\n", target, qPrintable(path), exists ? "changed" : "deleted");
            std::abort();
        }
    }
    const QStringList outside = QDir(root_ + "outside").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The match is exact, so both an added entry and a missing victim abort.
    if (outside != QStringList{"victim"}) {
        std::fprintf(stderr, "%s: the folder outside holds %s\n", target, qPrintable(outside.join(", ")));
        std::abort();
    }
    // Only extra names abort; a permitted name may be absent, as Tmp.txt and staging.txt are right
    // after reset().
    const auto onlyThese = [target](const QString& folder, const QStringList& allowed) {
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (!allowed.contains(name)) {
                std::fprintf(stderr, "%s: %s appeared in %s\n", target, qPrintable(name), qPrintable(folder));
                std::abort();
            }
        }
    };
    onlyThese(root_, {"emu", "outside", "roms", "staging.txt"});
    onlyThese(emulator_, {"Rage.exe", "RAGE.INI", "GAME.ROM", "GAME", "Tmp.txt"});
    onlyThese(root_ + "roms", {"GAME.zip"});
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    if (QFileInfo::exists(escapeFolder()) || QFileInfo(escapeFolder()).isSymLink()) {
        std::fprintf(stderr, "%s: something was written to %s\n", target, qPrintable(escapeFolder()));
        std::abort();
    }
}
