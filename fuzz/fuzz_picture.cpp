// Fuzzes picture loading: any bytes as a BMP, GIF, JPEG or WMF file, loaded
// the way the preview loads a screenshot (at its own size and stretched to a
// box). A picture that cannot be read must give a null image, never a crash,
// a hang or unbounded memory.
#include "FuzzScratch.h"
#include "platform/PictureLoader.h"

#include <QGuiApplication>
#include <QImage>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kExtensions[] = {".bmp", ".gif", ".jpg", ".wmf"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const char* extension = kExtensions[fdp.ConsumeIntegralInRange(0, 3)];
    const QSize box(fdp.ConsumeIntegralInRange(0, 400), fdp.ConsumeIntegralInRange(0, 300));
    const std::vector<uint8_t> bytes = fdp.ConsumeRemainingBytes<uint8_t>();

    const QString path = FuzzScratch::folder() + "picture" + extension;
    if (!FuzzScratch::writeFile(path, bytes.data(), bytes.size()))
        std::abort();

    const QImage natural = Modulo2::loadPicture(path);
    const QImage boxed = Modulo2::loadPicture(path, box);
    if (!boxed.isNull() && !box.isEmpty() && boxed.size() != box) {
        std::fprintf(stderr, "fuzz_picture: stretched to %dx%d instead of %dx%d\n", boxed.width(), boxed.height(),
                     box.width(), box.height());
        std::abort();
    }
    // Touch the pixels so that a decoder's bad buffer shows up here.
    if (!natural.isNull())
        (void)natural.pixel(natural.width() - 1, natural.height() - 1);
    return 0;
}
