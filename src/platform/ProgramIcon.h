#pragma once
// The program's window icon for every window, the dialogs and message boxes
// included. The main window gives itself the icon once its first frame is
// up; a dialog or a box shown before it (the first-run setup, a folder
// warning at start-up) would otherwise carry the window system's generic one.

namespace Modulo2 {

// Makes the program's icon the application's window icon, once; windows
// without an icon of their own show it.
void useProgramIcon();

} // namespace Modulo2
