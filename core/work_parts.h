// Work split into numbered parts that several threads take one after another.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace apx {

// Runs work(part) once for every part in [0, parts) on at most threads threads, the calling
// one among them; the parts are taken in number order. Returns when every part has ended and
// then passes on the first exception a part raised.
void gf_runParts(size_t parts, int32_t threads, const std::function<void(size_t)>& work);

// How many parts of at most perPart items hold items.
constexpr size_t gf_partCount(size_t items, size_t perPart) { return (items + perPart - 1) / perPart; }

// The thread setting of the scan's work: taskLimiter.limit, at least 1.
int32_t gf_workThreads();

} // namespace apx
