#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local std::size_t allocationsOnThisThread = 0;
    thread_local int countingDepth = 0;

    void* allocate (std::size_t size)
    {
        if (countingDepth > 0)
            ++allocationsOnThisThread;
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
} // namespace

ScopedAllocationCounter::ScopedAllocationCounter() : startCount (allocationsOnThisThread) { ++countingDepth; }
ScopedAllocationCounter::~ScopedAllocationCounter() { --countingDepth; }
std::size_t ScopedAllocationCounter::count() const noexcept { return allocationsOnThisThread - startCount; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
