#include "Core/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vantro {

void lowerThisThreadsPriority() {
    // On Linux a nice value belongs to a thread: PRIO_PROCESS with a thread id sets just that
    // one. The step is taken from the main thread's value (the program may run niced), once: a
    // thread started by a lowered one already has it.
    errno = 0;
    const int main = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno != 0)
        return;
    const int target = std::min(19, main + kBackgroundNiceness);
    if (current < target)
        (void)setpriority(PRIO_PROCESS, self, target);
}

}  // namespace vantro
