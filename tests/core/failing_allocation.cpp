/*
 * Replaces the program's global operator new and delete so that a test can make one allocation
 * fail. failNextAllocationOf stores a size; the next request for it through allocate throws and
 * sets the size back to 0, which armedAllocationFailed looks for. Nothing on this path may itself
 * use new, or it would call itself.
 */
#include "tests/core/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: no allocation fails.
std::atomic<size_t> failingSize{0};

void* allocate(size_t size)
{
    size_t armed = failingSize.load(std::memory_order_relaxed);
    // If two threads ask for the armed size together, the exchange lets one fail; the other finds
    // the value changed and gets its memory.
    if (armed != 0 && armed == size && failingSize.compare_exchange_strong(armed, 0))
        throw std::bad_alloc();
    // malloc may return null for size 0, but operator new must not.
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* allocateOrNull(size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace apx::test {

void failNextAllocationOf(size_t bytes) { failingSize.store(bytes); }
bool armedAllocationFailed() { return failingSize.load() == 0; }

} // namespace apx::test

// Every plain form is replaced, so that what these allocate the matching delete frees.
void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
