#pragma once

#include "processor/ParameterTable.h"

#include <array>
#include <atomic>

// The 32 parameter values, owned by the processor at a fixed address and read without a lock by
// the engine and the editor from any thread. Each value is one atomic 8-byte load or store, so a
// reader sees the old or the new value, never a torn one.
class ParameterValues
{
public:
    double operator[] (int index) const noexcept
    {
        return values[static_cast<size_t> (index)].load (std::memory_order_relaxed);
    }

    void set (int index, double value) noexcept
    {
        values[static_cast<size_t> (index)].store (value, std::memory_order_relaxed);
    }

    void fill (double value) noexcept
    {
        for (auto& v : values)
            v.store (value, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<double>, ParameterTable::numParameters> values {};
};
