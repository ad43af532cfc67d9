#pragma once

#include <atomic>

/** A value shared between threads where each read and write only has to be whole (never torn) and
    no ordering between different values is relied on: parameter settings written by whichever
    thread changes a parameter and read by the audio thread, or the pass position written by the
    audio thread and read by the editor. Reads and writes are relaxed atomics, which cost the same
    as plain loads and stores on the platforms we ship for, but are free of data races.
*/
template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread must never block on this");

    constexpr RelaxedAtomic (T initial = {}) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.load()) {}

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); }

    [[nodiscard]] T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
