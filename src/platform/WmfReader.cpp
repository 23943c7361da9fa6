#include "platform/WmfReader.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "platform/DrawingRender.h"

#include <libwmf/api.h>
#include <libwmf/svg.h>

#include "platform/SharedLibrary.h"
#endif

#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr qsizetype kPlaceableHeaderBytes = 22;
constexpr qsizetype kStandardHeaderBytes = 18;

// Little-endian words read with bounds checks; 0 past the end.
quint16 word(const QByteArray& bytes, qsizetype at)
{
    if (at < 0 || at + 2 > bytes.size())
        return 0;
    // The casts to uchar keep a byte such as 0xD7 from being sign-extended: the bytes D7 CD give
    // 0xCDD7.
    return static_cast<quint16>(static_cast<uchar>(bytes.at(at)) | (static_cast<uchar>(bytes.at(at + 1)) << 8));
}

bool isPlaceable(const QByteArray& bytes)
{
    return bytes.size() >= 4 && (quint32(word(bytes, 0)) | (quint32(word(bytes, 2)) << 16)) == kPlaceableKey;
}

#ifndef Q_OS_WIN
// The frame a placeable header gives, in points (72 a inch).
std::optional<wmfD_Rect> placeableFrame(const QByteArray& bytes)
{
    if (!isPlaceable(bytes) || bytes.size() < kPlaceableHeaderBytes)
        return std::nullopt;
    const auto coordinate = [&](qsizetype at) { return static_cast<qint16>(word(bytes, at)); };
    const int left = coordinate(6);
    const int top = coordinate(8);
    const int right = coordinate(10);
    const int bottom = coordinate(12);
    const int unitsPerInch = word(bytes, 14);
    if (unitsPerInch == 0 || left == right || top == bottom)
        return std::nullopt;
    const float toPoints = 72.0f / float(unitsPerInch);
    wmfD_Rect frame;
    frame.TL.x = float(qMin(left, right)) * toPoints;
    frame.TL.y = float(qMin(top, bottom)) * toPoints;
    frame.BR.x = float(qMax(left, right)) * toPoints;
    frame.BR.y = float(qMax(top, bottom)) * toPoints;
    return frame;
}
#endif

bool standardHeaderAt(const QByteArray& bytes, qsizetype at)
{
    if (bytes.size() < at + kStandardHeaderBytes)
        return false;
    const quint16 type = word(bytes, at);
    const quint16 headerWords = word(bytes, at + 2);
    const quint16 version = word(bytes, at + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

quint32 doubleWord(const QByteArray& bytes, qsizetype at)
{
    return quint32(word(bytes, at)) | (quint32(word(bytes, at + 2)) << 16);
}

// libwmf sizes its buffers from the header's largest record and from each
// record's own size: a few bytes claiming gigabytes would make it allocate
// them. The header and every record up to the end record must fit the bytes
// that are there.
bool recordsFitTheData(const QByteArray& bytes)
{
    const qsizetype header = isPlaceable(bytes) ? kPlaceableHeaderBytes : 0;
    if (!standardHeaderAt(bytes, header))
        return false;
    constexpr qsizetype kRecordHeaderBytes = 6;
    const qsizetype available = bytes.size() - header;
    // Sizes count 16-bit words. The product is formed in 64 bits, as 0xFFFFFFFF words would wrap
    // in 32.
    const qint64 largestRecord = qint64(doubleWord(bytes, header + 12)) * 2;
    if (largestRecord < kRecordHeaderBytes || largestRecord > available)
        return false;
    qsizetype at = header + kStandardHeaderBytes;
    while (at + kRecordHeaderBytes <= bytes.size()) {
        const qint64 recordBytes = qint64(doubleWord(bytes, at)) * 2;
        // The lower limit also keeps the loop moving: a record of size 0 would leave `at` where it
        // is for good. The size is compared with the bytes left before `at` advances, so `at`
        // cannot pass the end.
        if (recordBytes < kRecordHeaderBytes || recordBytes > bytes.size() - at || recordBytes > largestRecord)
            return false;
        if (word(bytes, at + 4) == 0) // the end record
            return true;
        at += recordBytes;
    }
    // Fewer than six bytes are left and no end record was met, so the data is cut short.
    return false;
}

// What every player is shown: a file of a preview's size whose records all
// fit the bytes that are there.
bool playable(const QByteArray& data)
{
    return data.size() <= WmfReader::kMaxFileBytes
        && WmfReader::looksLikeWmf(data.left(kPlaceableHeaderBytes + kStandardHeaderBytes)) && recordsFitTheData(data);
}

#ifndef Q_OS_WIN
// libwmf is opened when the first metafile is shown rather than at every
// start (a metafile screenshot is rare); its functions, all or none.
struct WmfLibrary
{
    decltype(&::wmf_api_create) api_create = nullptr;
    decltype(&::wmf_api_destroy) api_destroy = nullptr;
    decltype(&::wmf_svg_function) svg_function = nullptr;
    decltype(&::wmf_mem_open) mem_open = nullptr;
    decltype(&::wmf_mem_close) mem_close = nullptr;
    decltype(&::wmf_scan) scan = nullptr;
    decltype(&::wmf_display_size) display_size = nullptr;
    decltype(&::wmf_stream_create) stream_create = nullptr;
    decltype(&::wmf_stream_destroy) stream_destroy = nullptr;
    decltype(&::wmf_play) play = nullptr;
    decltype(&::wmf_free) free = nullptr;
    bool loaded = false;
};

WmfLibrary openWmfLibrary()
{
    SharedLibrary shared({MARQUEE_LIBWMF_NAME});
    WmfLibrary library;
    shared.resolve(library.api_create, "wmf_api_create");
    shared.resolve(library.api_destroy, "wmf_api_destroy");
    shared.resolve(library.svg_function, "wmf_svg_function");
    shared.resolve(library.mem_open, "wmf_mem_open");
    shared.resolve(library.mem_close, "wmf_mem_close");
    shared.resolve(library.scan, "wmf_scan");
    shared.resolve(library.display_size, "wmf_display_size");
    shared.resolve(library.stream_create, "wmf_stream_create");
    shared.resolve(library.stream_destroy, "wmf_stream_destroy");
    shared.resolve(library.play, "wmf_play");
    shared.resolve(library.free, "wmf_free");
    library.loaded = shared.complete();
    if (!library.loaded)
        qWarning("Metafile screenshots cannot be shown: %s", qUtf8Printable(shared.failure()));
    return library;
}

const WmfLibrary& wmfLibrary()
{
    static const WmfLibrary library = openWmfLibrary();
    return library;
}

// Owns one libwmf session; destroying the API frees every block it handed out.
class WmfSession
{
public:
    WmfSession()
    {
        if (!wmf_.loaded)
            return;
        wmfAPI_Options options;
        std::memset(&options, 0, sizeof options);
        options.function = wmf_.svg_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_.api_create(&api_, flags, &options) != wmf_E_None) {
            if (api_)
                wmf_.api_destroy(api_);
            api_ = nullptr;
        }
    }
    ~WmfSession()
    {
        if (!api_)
            return;
        if (opened_)
            wmf_.mem_close(api_);
        wmf_.api_destroy(api_);
    }
    WmfSession(const WmfSession&) = delete;
    WmfSession& operator=(const WmfSession&) = delete;

    QByteArray toSvg(QByteArray data)
    {
        if (!api_)
            return {};
        data_ = std::move(data);
        if (wmf_.mem_open(api_, reinterpret_cast<unsigned char*>(data_.data()), static_cast<long>(data_.size()))
            != wmf_E_None)
            return {};
        opened_ = true;

        wmfD_Rect box;
        if (wmf_.scan(api_, 0, &box) != wmf_E_None)
            return {};
        // The placeable header's frame rather than the drawn extent, so that
        // margins and proportions stay. libwmf's device unit is the point.
        if (const std::optional<wmfD_Rect> frame = placeableFrame(data_))
            box = *frame;
        // The frame comes from the file: an infinite or absurd extent is no picture.
        constexpr double kMaxExtent = 1.0e7;
        const double extentX = double(box.BR.x) - double(box.TL.x);
        const double extentY = double(box.BR.y) - double(box.TL.y);
        if (!std::isfinite(extentX) || !std::isfinite(extentY) || !(extentX > 0) || !(extentY > 0)
            || extentX > kMaxExtent || extentY > kMaxExtent)
            return {};

        unsigned int width = 0;
        unsigned int height = 0;
        if (wmf_.display_size(api_, &width, &height, 96.0, 96.0) != wmf_E_None || width == 0 || height == 0) {
            width = static_cast<unsigned int>(std::ceil(extentX));
            height = static_cast<unsigned int>(std::ceil(extentY));
        }
        if (width == 0 || height == 0)
            return {};

        // Keep within kMaxSide a side, with the proportions the file asks for.
        const double scale = qMin(1.0, double(WmfReader::kMaxSide) / double(qMax(width, height)));
        width = qMax(1u, static_cast<unsigned int>(width * scale));
        height = qMax(1u, static_cast<unsigned int>(height * scale));

        wmf_svg_t* device = WMF_SVG_GetData(api_);
        device->out = wmf_.stream_create(api_, nullptr);
        if (!device->out)
            return {};
        device->bbox = box;
        device->width = width;
        device->height = height;
        device->Description = nullptr;

        wmfD_Rect played_extent;
        const wmf_error_t played = wmf_.play(api_, 0, &played_extent);
        char* text = nullptr;
        unsigned long length = 0;
        wmf_.stream_destroy(api_, device->out, &text, &length);
        device->out = nullptr;
        QByteArray svg;
        if (played == wmf_E_None && text && length > 0)
            svg = QByteArray(text, static_cast<qsizetype>(length));
        if (text)
            wmf_.free(api_, text);
        return svg;
    }

private:
    const WmfLibrary& wmf_ = wmfLibrary();
    wmfAPI* api_ = nullptr;
    bool opened_ = false;
    QByteArray data_;
};


#else // Q_OS_WIN: the system's own metafile playback.

// Pixels at the screen's 96 a inch; HIMETRIC is 0.01 mm.
constexpr double kPixelsPerInch = 96.0;
constexpr double kHimetricPerInch = 2540.0;

// Closes the GDI objects of one playback, whatever path leaves it.
struct GdiPlayback
{
    HENHMETAFILE metafile = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    ~GdiPlayback()
    {
        if (dc && previous)
            SelectObject(dc, previous);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        if (metafile)
            DeleteEnhMetaFile(metafile);
    }
};

QImage playWithGdi(const QByteArray& data, const QSize& boxSize)
{
    // The system converts the standard metafile (without the placeable header)
    // into an enhanced one; the placeable frame becomes its picture size, so
    // that margins and proportions stay as the file asks.
    const bool placeable = isPlaceable(data);
    const qsizetype header = placeable ? kPlaceableHeaderBytes : 0;
    METAFILEPICT picture{};
    picture.mm = MM_ANISOTROPIC;
    QSizeF inches;
    if (placeable) {
        const auto coordinate = [&](qsizetype at) { return int(static_cast<qint16>(word(data, at))); };
        const int unitsPerInch = word(data, 14);
        const int width = qAbs(coordinate(10) - coordinate(6));
        const int height = qAbs(coordinate(12) - coordinate(8));
        if (unitsPerInch == 0 || width == 0 || height == 0)
            return {};
        inches = QSizeF(double(width) / unitsPerInch, double(height) / unitsPerInch);
        picture.xExt = LONG(inches.width() * kHimetricPerInch);
        picture.yExt = LONG(inches.height() * kHimetricPerInch);
    }

    GdiPlayback gdi;
    gdi.metafile = SetWinMetaFileBits(UINT(data.size() - header),
                                      reinterpret_cast<const BYTE*>(data.constData() + header), nullptr,
                                      placeable ? &picture : nullptr);
    if (!gdi.metafile)
        return {};
    if (!placeable) {
        // The enhanced file's frame, in HIMETRIC, is the only size there is.
        ENHMETAHEADER enhanced{};
        if (GetEnhMetaFileHeader(gdi.metafile, sizeof enhanced, &enhanced) == 0)
            return {};
        inches = QSizeF(double(enhanced.rclFrame.right - enhanced.rclFrame.left) / kHimetricPerInch,
                        double(enhanced.rclFrame.bottom - enhanced.rclFrame.top) / kHimetricPerInch);
    }

    QSize size = boxSize.isValid() && !boxSize.isEmpty()
        ? boxSize
        : QSize(int(std::ceil(inches.width() * kPixelsPerInch)), int(std::ceil(inches.height() * kPixelsPerInch)));
    if (size.isEmpty())
        return {};
    if (size.width() > WmfReader::kMaxSide || size.height() > WmfReader::kMaxSide)
        size.scale(WmfReader::kMaxSide, WmfReader::kMaxSide, Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1));

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.width();
    info.bmiHeader.biHeight = -size.height(); // top row first, as QImage keeps it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gdi.dc = CreateCompatibleDC(nullptr);
    if (!gdi.dc)
        return {};
    gdi.bitmap = CreateDIBSection(gdi.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!gdi.bitmap || !bits)
        return {};
    gdi.previous = SelectObject(gdi.dc, gdi.bitmap);
    const RECT whole{0, 0, size.width(), size.height()};
    FillRect(gdi.dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!PlayEnhMetaFile(gdi.dc, gdi.metafile, &whole))
        return {};
    GdiFlush();

    // GDI leaves the fourth byte of each pixel at zero: an opaque picture.
    QImage image(size, QImage::Format_RGB32);
    const auto* source = static_cast<const quint32*>(bits);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = source[qsizetype(y) * size.width() + x] | 0xFF000000u;
    }
    return image;
}

#endif
} // namespace

bool WmfReader::looksLikeWmf(const QByteArray& head)
{
    if (isPlaceable(head))
        return standardHeaderAt(head, kPlaceableHeaderBytes);
    return standardHeaderAt(head, 0);
}

#ifndef Q_OS_WIN
QByteArray WmfReader::toSvg(const QByteArray& data)
{
    if (!playable(data))
        return {};
    WmfSession session;
    return session.toSvg(data);
}

#endif

QImage WmfReader::fromData(const QByteArray& data, const QSize& boxSize)
{
#ifdef Q_OS_WIN
    return playable(data) ? playWithGdi(data, boxSize) : QImage();
#else
    const QByteArray svg = toSvg(data);
    if (svg.isEmpty())
        return {};
    return Modulo2::renderSvg(svg, boxSize, kMaxSide, Qt::white);
#endif
}

QImage WmfReader::read(const QString& path, const QSize& boxSize)
{
    QFile file(path);
    // The size is tested before readAll(), so that a huge file is not loaded just to be refused.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    return fromData(file.readAll(), boxSize);
}
