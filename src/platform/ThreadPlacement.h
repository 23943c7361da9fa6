#pragma once
// Where a thread meant to run beside the one that started it runs. Linux may
// queue a new thread on the processor of the thread that starts it, though
// others are idle: there it waits until its starter sleeps, takes the
// processor, and holds it when the starter wakes, so that the two take turns
// instead of running side by side (seen at start-up: the font preload began
// 1.5 ms late, and the main thread then waited a millisecond for its
// processor).

#include <thread>

namespace Modulo2 {

// Keeps a thread just started off the processor of the calling thread,
// where there is another one it may run on. Elsewhere than on Linux the
// system places it.
void keepOffThisProcessor(std::thread& started);

} // namespace Modulo2
