#include "tests/liveries/thread_start_faults.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace {

// The starts still allowed while failing.
std::atomic<int> startsLeft{-1};
std::atomic<bool> failing{false};

using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

} // namespace

// Stands before the system's pthread_create, which the thread library calls for every start.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept
{
    static const auto systemCreate = reinterpret_cast<ThreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    if (failing.load() && startsLeft.fetch_sub(1) <= 0)
        return EAGAIN;
    return systemCreate(thread, attributes, start, argument);
}

namespace apx::test {

FailingThreadStarts::FailingThreadStarts(int startsBeforeFailure)
{
    startsLeft = startsBeforeFailure;
    failing = true;
}

FailingThreadStarts::~FailingThreadStarts() { failing = false; }

} // namespace apx::test
