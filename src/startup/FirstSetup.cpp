#include "startup/FirstSetup.h"

#include "platform/PathRules.h"

// Placeholder until the dialogs exist: accepts nothing, checks nothing.
namespace Modulo1 {

bool FirstSetup(State&)
{
    return true;
}

void CheckPaths(State& state)
{
    Modulo2::changeCurrentFolder(state.PathScreenShot);
}

} // namespace Modulo1
