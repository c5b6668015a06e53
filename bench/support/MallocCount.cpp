// Counts the heap blocks taken, for benchmarks that report allocations per frame: the bench
// binary's malloc family wraps the C library's own.
#include "bench/support/MallocCount.h"

#include <atomic>
#include <cstddef>

// The C library's own entry points under their internal names. The wrappers must call these, as
// calling malloc from malloc would recurse without end.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
}

namespace
{
// Constant-initialised, so it is ready for allocations made before any static constructor runs.
std::atomic<std::uint64_t> taken{ 0 };

void count() noexcept
{
    // Relaxed order is enough: no other data is published through the counter, and the addition
    // itself stays atomic across threads.
    taken.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
    void* malloc (std::size_t size)
    {
        count();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        count();
        return __libc_calloc (n, size);
    }

    // Each call counts as one block, even if the library resizes it in place.
    void* realloc (void* p, std::size_t size)
    {
        count();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        count();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        count();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        count();
        void* p = __libc_memalign (alignment, size);
        // posix_memalign reports failure by its return value, and *out is left untouched then.
        if (p == nullptr)
            return 12; // ENOMEM
        *out = p;
        return 0;
    }
}

namespace qdbench
{
std::uint64_t allocationsSoFar() noexcept
{
    return taken.load (std::memory_order_relaxed);
}
} // namespace qdbench
