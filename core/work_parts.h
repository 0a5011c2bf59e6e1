// Work split into numbered parts that several threads take one after another.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace apx {

// Runs work(part) once for every part in [0, parts) on at most threads threads, the calling
// one among them; the parts are taken in number order. Returns when every part has ended and
// then passes on the first exception a part raised.
void gf_runParts(size_t parts, int32_t threads, const std::function<void(size_t)>& work);

// How many parts of at most perPart items hold items.
constexpr size_t gf_partCount(size_t items, size_t perPart) { return (items + perPart - 1) / perPart; }

// Runs work(part, first, count) for the consecutive pieces of at most perPart elements of the
// list, in list order, on at most threads threads.
template <typename List, typename Work>
void gf_runListParts(List& list, size_t perPart, int32_t threads, Work&& work)
{
    std::vector<decltype(list.begin())> starts;
    size_t count = 0;
    for (auto element = list.begin(); element != list.end(); ++element, ++count)
        if (count % perPart == 0)
            starts.push_back(element);
    gf_runParts(starts.size(), threads,
                [&](size_t part) { work(part, starts[part], std::min(perPart, count - part * perPart)); });
}

// The thread setting of the scan's work: taskLimiter.limit, at least 1.
int32_t gf_workThreads();

} // namespace apx
