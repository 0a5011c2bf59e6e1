// The hash map of real registrations to their airline, type and operator. A
// full table holds some 300,000 records, built once at start-up: the records
// lie in blocks that are taken over whole from whoever filled them, and an
// open-addressing index of 32-bit record places finds them, so that building
// it moves no record and costs no allocation per record.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace apx {

struct DbaseRegistration {
    std::string airline;
    std::string type;
    std::string operatorCode;
    bool cargo = false;
};

class RegistrationTable {
public:
    using value_type = std::pair<std::string, DbaseRegistration>;
    using Block = std::vector<value_type>;

    RegistrationTable() = default;
    RegistrationTable(std::initializer_list<value_type> records);
    RegistrationTable& operator=(std::initializer_list<value_type> records);

    size_t size() const;
    bool empty() const { return blocks_.empty(); }
    void clear();
    // Index room for count records, so that it is not rebuilt while they are added.
    void reserve(size_t count);

    // end() when the key is missing.
    const value_type* find(std::string_view key) const;
    const value_type* end() const { return nullptr; }
    bool contains(std::string_view key) const { return find(key) != end(); }
    // Raises std::out_of_range when the key is missing.
    const DbaseRegistration& at(std::string_view key) const;
    DbaseRegistration& operator[](std::string_view key);
    // The first record of a key stays: gives the stored record and whether it is this one.
    std::pair<const value_type*, bool> insert(value_type&& record);
    size_t erase(std::string_view key);

    // Takes over a block of at most maxBlockSize records in their order, with
    // the hashOf of each key, as insert would one by one; gives back the keys of
    // the records that were dropped because their key was there already.
    std::vector<std::string> adopt(Block&& block, std::span<const size_t> hashes);
    static size_t hashOf(std::string_view key);
    static constexpr size_t maxBlockSize = size_t{1} << 16;

private:
    // A place is the block number in the high and the record's offset in the low 16 bits.
    static constexpr uint32_t noPlace = UINT32_MAX;
    struct Slot {
        uint32_t hashBits = 0; // the hash's low 32 bits: its home slot and a quick test
        uint32_t place = noPlace;
    };

    value_type& recordAt(uint32_t place);
    const value_type& recordAt(uint32_t place) const;
    // The slot holding the key, or the empty slot where it belongs.
    size_t slotOf(std::string_view key, size_t hash) const;
    size_t nextSlot(size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
    void rebuildIndex(size_t slotCount);
    void removeSlot(size_t slot);
    uint32_t append(value_type&& record);
    std::pair<uint32_t, bool> insertHashed(value_type&& record, size_t hash);

    std::vector<Block> blocks_; // none empty
    std::vector<Slot> slots_;   // a power of two of them, at most two thirds taken
};

} // namespace apx
