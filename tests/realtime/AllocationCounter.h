#pragma once

#include <cstddef>

/** Counts heap allocations and mutex locks made by the calling thread while a scope is open. The
    test program replaces malloc and friends and pthread_mutex_lock, so JUCE's and the standard
    library's allocations are all seen, however they are made. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    [[nodiscard]] size_t getAllocations() const noexcept;
    [[nodiscard]] size_t getLocks() const noexcept;

private:
    size_t allocationsAtStart, locksAtStart;
};
