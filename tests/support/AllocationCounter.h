#pragma once

#include <cstddef>

// Counts heap allocations made on the calling thread while a scope is alive. The test binary
// replaces the global operator new so that every allocation passes through the counter.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const noexcept;

private:
    std::size_t startCount;
};
