#pragma once

#include <cstddef>

// Counts the heap allocations made on the calling thread while a scope is open
// (malloc, calloc, realloc and operator new in every form).
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    // Allocations on this thread since the counter was opened.
    std::size_t count() const;

    // False under sanitizers, which own the heap: nothing is counted there.
    static bool isActive();

private:
    std::size_t start;
    bool wasCounting;
};
