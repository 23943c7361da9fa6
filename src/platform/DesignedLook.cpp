#include "platform/DesignedLook.h"

#include <QWidget>

#include <array>

namespace DesignedLook {

namespace {

// One colour per role, in QPalette::ColorRole order (WindowText to
// PlaceholderText): the light grey palette of the Fusion style, so that
// under the default style little changes, with a deeper blue for the
// selection: white on Fusion's own blue is hard to read (3.4:1).
using RoleColours = std::array<QRgb, QPalette::NColorRoles>;
constexpr RoleColours kNormal = {
    0xff000000, 0xffefefef, 0xffffffff, 0xffcacaca, 0xff9f9f9f, 0xffb8b8b8, 0xff000000,
    0xffffffff, 0xff000000, 0xffffffff, 0xffefefef, 0xff767676, 0xff22648d, 0xffffffff,
    0xff0000ff, 0xffff00ff, 0xfff7f7f7, 0xff000000, 0xffffffdc, 0xff000000, 0x80000000,
};
constexpr RoleColours kDisabled = {
    0xffbebebe, 0xffefefef, 0xffffffff, 0xffcacaca, 0xffbebebe, 0xffb8b8b8, 0xffbebebe,
    0xffffffff, 0xffbebebe, 0xffefefef, 0xffefefef, 0xffb1b1b1, 0xff919191, 0xffffffff,
    0xff0000ff, 0xffff00ff, 0xfff7f7f7, 0xff000000, 0xffffffdc, 0xff000000, 0x80000000,
};

QPalette build()
{
    QPalette result;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        result.setColor(QPalette::Active, r, QColor::fromRgba(kNormal[role]));
        result.setColor(QPalette::Inactive, r, QColor::fromRgba(kNormal[role]));
        result.setColor(QPalette::Disabled, r, QColor::fromRgba(kDisabled[role]));
    }
    return result;
}

} // namespace

const QPalette& palette()
{
    static const QPalette designed = build();
    return designed;
}

void keep(QWidget* window)
{
    window->setPalette(palette());
}

} // namespace DesignedLook
