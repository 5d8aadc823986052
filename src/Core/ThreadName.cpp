/*
 * Applies the name through pthreads, to the calling thread only.
 */
#include "Core/ThreadName.h"

#include <pthread.h>

namespace vantro {

void nameThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

}  // namespace vantro
