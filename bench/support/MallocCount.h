#pragma once

#include <cstdint>

namespace qdbench
{
// How many blocks the process has taken from the heap so far (malloc, calloc, realloc and the
// aligned kinds; operator new goes through malloc), counted on every thread.
std::uint64_t allocationsSoFar() noexcept;
} // namespace qdbench
