// Linear look-ups and the unordered erasure on the live and parked aircraft lists.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace apx {

// The first record with the identifier; null when none has it.
template <typename Record>
Record* gf_findByHexId(std::vector<Record>& list, uint32_t hexId)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const Record& r) { return r.hexId == hexId; });
    return found == list.end() ? nullptr : &*found;
}

template <typename Record>
Record* gf_findByObjectId(std::vector<Record>& list, uint32_t objectId)
{
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Record& r) { return r.objectId == objectId; });
    return found == list.end() ? nullptr : &*found;
}

// The last record moves into the gap: the order of the list is not kept.
template <typename Record>
void gf_eraseUnordered(std::vector<Record>& list, Record* record)
{
    if (record != &list.back())
        *record = std::move(list.back());
    list.pop_back();
}

} // namespace apx
