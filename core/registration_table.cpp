/*
 * Keeps the records densely in blocks and finds them through a linear-probing index, whose slots
 * hold a record's place and 32 bits of its hash. Lookup, insertion and removal all search with
 * slotOf, which ends only at the key or at an empty slot; reserve keeps empty slots available and
 * so must run before records are added. When erase or adopt moves a record, its slot has to
 * receive the new place in the same operation.
 */
#include "core/registration_table.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <numeric>
#include <stdexcept>

namespace apx {

namespace {

constexpr size_t smallestIndex = 16;
constexpr size_t smallestBlock = 16;
constexpr size_t maxBlocks = 0xFFFF; // block 0xFFFF would make the last place noPlace

uint32_t placeOf(size_t block, size_t offset)
{
    // Block 2, offset 5 gives 0x00020005; an offset above 0xFFFF would spill into the block
    // number.
    return static_cast<uint32_t>(block << 16 | offset);
}

} // namespace

RegistrationTable::RegistrationTable(std::initializer_list<value_type> records)
{
    *this = records;
}

RegistrationTable& RegistrationTable::operator=(std::initializer_list<value_type> records)
{
    clear();
    reserve(records.size());
    // The elements of an initializer list are const, so each is copied to give insert something it
    // may move from.
    for (const value_type& record : records)
        insert(value_type(record));
    return *this;
}

size_t RegistrationTable::size() const
{
    return std::accumulate(blocks_.begin(), blocks_.end(), size_t{0},
                           [](size_t sum, const Block& block) { return sum + block.size(); });
}

void RegistrationTable::clear()
{
    // Blocks and slots go together, because a slot left behind would name a place that no longer
    // exists.
    blocks_.clear();
    slots_.clear();
}

void RegistrationTable::reserve(size_t count)
{
    // One and a half times the count plus one, rounded up to a power of two, keeps free slots for
    // probing: 10 records need 16 slots, 11 need 17 and get 32. The index never shrinks here.
    const size_t needed = std::max(smallestIndex, std::bit_ceil(count + count / 2 + 1));
    if (needed > slots_.size())
        rebuildIndex(needed);
}

const RegistrationTable::value_type* RegistrationTable::find(std::string_view key) const
{
    // slotOf needs at least one slot, and a table that was never filled has none.
    if (slots_.empty())
        return end();
    const Slot& slot = slots_[slotOf(key, hashOf(key))];
    return slot.place == noPlace ? end() : &recordAt(slot.place);
}

const DbaseRegistration& RegistrationTable::at(std::string_view key) const
{
    const value_type* record = find(key);
    if (record == end())
        throw std::out_of_range(std::string("no registration ").append(key));
    return record->second;
}

DbaseRegistration& RegistrationTable::operator[](std::string_view key)
{
    // Offers a record with empty fields; if the key exists, that record is dropped and the stored
    // one is returned.
    return recordAt(insertHashed({std::string(key), {}}, hashOf(key)).first).second;
}

std::pair<const RegistrationTable::value_type*, bool> RegistrationTable::insert(value_type&& record)
{
    const size_t hash = hashOf(record.first);
    const auto [place, added] = insertHashed(std::move(record), hash);
    return {&recordAt(place), added};
}

size_t RegistrationTable::erase(std::string_view key)
{
    if (slots_.empty())
        return 0;
    const size_t slot = slotOf(key, hashOf(key));
    const uint32_t place = slots_[slot].place;
    if (place == noPlace)
        return 0;
    // The last record fills the gap, so that the blocks stay dense.
    Block& lastBlock = blocks_.back();
    // The last record's slot must be looked up before the record moves, since slotOf compares keys
    // at their stored places. With three records in one block, erasing offset 0 moves the record
    // at offset 2 there and changes its slot's place from 2 to 0.
    if (const uint32_t lastPlace = placeOf(blocks_.size() - 1, lastBlock.size() - 1); place != lastPlace) {
        value_type& last = lastBlock.back();
        slots_[slotOf(last.first, hashOf(last.first))].place = place;
        recordAt(place) = std::move(last);
    }
    removeSlot(slot);
    lastBlock.pop_back();
    // An empty block left at the end would make empty() wrong and let the offset of the last
    // record underflow in the next erase.
    if (lastBlock.empty())
        blocks_.pop_back();
    return 1;
}

std::vector<std::string> RegistrationTable::adopt(Block&& block, std::span<const size_t> hashes)
{
    std::vector<std::string> repeats;
    if (block.empty())
        return repeats;
    // Tested before anything changes, so a refused block leaves the table and the caller's block
    // as they were.
    if (block.size() > maxBlockSize || blocks_.size() >= maxBlocks)
        throw std::length_error("registration block too large or too many");
    reserve(size() + block.size());
    const size_t number = blocks_.size();
    Block& adopted = blocks_.emplace_back(std::move(block));
    // Records behind a repeat move up, so that the block stays dense.
    size_t kept = 0;
    // Each kept record enters the index at once, so repeats inside the block are found as well as
    // those of earlier blocks. For keys A, A, B the second A is reported and B moves from offset 2
    // to offset 1.
    for (size_t n = 0; n < adopted.size(); ++n) {
        Slot& slot = slots_[slotOf(adopted[n].first, hashes[n])];
        if (slot.place != noPlace) {
            repeats.push_back(std::move(adopted[n].first));
            continue;
        }
        if (kept != n)
            adopted[kept] = std::move(adopted[n]);
        slot = {static_cast<uint32_t>(hashes[n]), placeOf(number, kept++)};
    }
    adopted.erase(adopted.begin() + static_cast<std::ptrdiff_t>(kept), adopted.end());
    if (adopted.empty())
        blocks_.pop_back();
    return repeats;
}

size_t RegistrationTable::hashOf(std::string_view key)
{
    return std::hash<std::string_view>{}(key);
}

RegistrationTable::value_type& RegistrationTable::recordAt(uint32_t place)
{
    return blocks_[place >> 16][place & 0xFFFF];
}

const RegistrationTable::value_type& RegistrationTable::recordAt(uint32_t place) const
{
    return blocks_[place >> 16][place & 0xFFFF];
}

size_t RegistrationTable::slotOf(std::string_view key, size_t hash) const
{
    const auto hashBits = static_cast<uint32_t>(hash);
    size_t slot = hashBits & (slots_.size() - 1);
    // Comparing the hash bits first avoids touching the record in most mismatches; the key
    // comparison then separates different keys with equal bits. With 16 slots, hash bits 0x23
    // start at slot 3.
    while (slots_[slot].place != noPlace &&
           (slots_[slot].hashBits != hashBits || recordAt(slots_[slot].place).first != key))
        slot = nextSlot(slot);
    return slot;
}

void RegistrationTable::rebuildIndex(size_t slotCount)
{
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slotCount));
    for (const Slot& entry : old) {
        if (entry.place == noPlace)
            continue;
        // The keys are known to differ, so the first free slot will do and no record is read.
        // Growing from 16 to 32 slots moves the home of hash bits 0x13 from 3 to 19.
        size_t slot = entry.hashBits & (slotCount - 1);
        while (slots_[slot].place != noPlace)
            slot = nextSlot(slot);
        slots_[slot] = entry;
    }
}

// Moves back the entries of the probe run behind the slot that may take its place.
void RegistrationTable::removeSlot(size_t slot)
{
    const size_t mask = slots_.size() - 1;
    for (size_t next = nextSlot(slot); slots_[next].place != noPlace; next = nextSlot(next)) {
        const size_t home = slots_[next].hashBits & mask;
        // An entry may fill the gap only if the gap does not lie before its home slot; the mask
        // makes the distances right across the end of the index. With a gap at 3, an entry at 4
        // with home 3 moves back, leaving the gap at 4; an entry at 5 with home 5 stays.
        if (((next - home) & mask) >= ((next - slot) & mask)) {
            slots_[slot] = slots_[next];
            slot = next;
        }
    }
    slots_[slot] = Slot{};
}

// Into the last block while it has room, so that a taken-over block is filled up
// without moving; new blocks grow with the table.
uint32_t RegistrationTable::append(value_type&& record)
{
    // A full block is never grown, so an insertion leaves stored records where they are and
    // pointers to them stay valid.
    if (blocks_.empty() || blocks_.back().size() == std::min(blocks_.back().capacity(), maxBlockSize)) {
        if (blocks_.size() >= maxBlocks)
            throw std::length_error("too many registration blocks");
        blocks_.emplace_back().reserve(std::clamp(size(), smallestBlock, maxBlockSize));
    }
    Block& block = blocks_.back();
    block.push_back(std::move(record));
    return placeOf(blocks_.size() - 1, block.size() - 1);
}

std::pair<uint32_t, bool> RegistrationTable::insertHashed(value_type&& record, size_t hash)
{
    // Runs before the search, because a rebuild would make the slot number found by slotOf
    // meaningless.
    reserve(size() + 1);
    const size_t slot = slotOf(record.first, hash);
    // On a repeat the record has not been moved from, so the caller still holds its contents.
    if (slots_[slot].place != noPlace)
        return {slots_[slot].place, false};
    const uint32_t place = append(std::move(record));
    slots_[slot] = {static_cast<uint32_t>(hash), place};
    return {place, true};
}

} // namespace apx
