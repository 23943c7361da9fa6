#include "launch/GameLauncher.h"

// Placeholder until the launch is written.
GameLauncher::GameLauncher(Modulo1::State& state, QWidget* window) : state_(state), window_(window) {}
GameLauncher::~GameLauncher() = default;
void GameLauncher::Button_Run_Click(const LaunchRequest&) {}
bool GameLauncher::isWaiting() const { return false; }
bool GameLauncher::canExit() { return true; }
