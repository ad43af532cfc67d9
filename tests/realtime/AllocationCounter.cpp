/*
 * Replaces the C allocation functions and pthread_mutex_lock for the whole test program. Each
 * replacement adds one to a thread-local tally while the calling thread's counting flag is set,
 * then forwards to glibc's own function or to the next definition of the lock.
 * ScopedAllocationCounter records both tallies and sets the flag when constructed, returns the
 * growth since then, and clears the flag when destroyed. Because the state is thread_local, only
 * calls made on the thread that created the counter are seen.
 */
#include "AllocationCounter.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

// glibc's own entry points, which the replacements below forward to.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
// Per thread, so allocations made by other threads while a test counts never reach its tallies.
thread_local bool counting = false;
thread_local size_t allocations = 0;
thread_local size_t locks = 0;

inline void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    // Success is reported when memory came back, or when size was 0 even if the result is null.
    return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
}

void free (void* pointer)
{
    __libc_free (pointer);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using LockFunction = int (*) (pthread_mutex_t*);
    // Resolved once, on the first lock; RTLD_NEXT finds the definition after this one, so the lock
    // itself is still performed.
    static const auto next = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (counting)
        ++locks;
    return next (mutex);
}
}

ScopedAllocationCounter::ScopedAllocationCounter() : allocationsAtStart (allocations), locksAtStart (locks)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = false;
}

// The tallies are never reset, so each getter subtracts the snapshot: 7 at construction and 9 now
// gives 2.
size_t ScopedAllocationCounter::getAllocations() const noexcept { return allocations - allocationsAtStart; }
size_t ScopedAllocationCounter::getLocks() const noexcept { return locks - locksAtStart; }
