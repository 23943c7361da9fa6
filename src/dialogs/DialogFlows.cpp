#include "dialogs/DialogFlows.h"

// Placeholder until the dialogs are written.
namespace Modulo1 {
bool ChangeDirectories(State&, QWidget*) { return false; }
bool AssignScreenshot(State&, QWidget*, const std::optional<QString>& game) { return game.has_value(); }
} // namespace Modulo1
