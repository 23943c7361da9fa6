#include "platform/ThreadPlacement.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif

namespace Modulo2 {

void keepOffThisProcessor(std::thread& started)
{
#ifdef Q_OS_LINUX
    if (!started.joinable())
        return;
    // A thread that has not run yet is moved off the queue it was put on.
    cpu_set_t elsewhere;
    const int here = sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE
        || pthread_getaffinity_np(started.native_handle(), sizeof elsewhere, &elsewhere) != 0)
        return;
    CPU_CLR(here, &elsewhere);
    if (CPU_COUNT(&elsewhere) > 0)
        pthread_setaffinity_np(started.native_handle(), sizeof elsewhere, &elsewhere);
#else
    Q_UNUSED(started);
#endif
}

} // namespace Modulo2
