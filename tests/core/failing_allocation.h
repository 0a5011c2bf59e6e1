// A lack of memory on demand: this test program's operator new throws std::bad_alloc for the
// next allocation of one exact size, on whichever thread asks for it.
#pragma once
#include <cstddef>

namespace apx::test {

void failNextAllocationOf(size_t bytes);
// True once the armed allocation has failed (and the hook is off again).
bool armedAllocationFailed();

} // namespace apx::test
