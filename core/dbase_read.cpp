// Reading the reference database file into the tables of apx::Dbase.
#include "core/dbase.h"

#include "core/dbase_lookups.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/scramble.h"
#include "core/text_helpers.h"
#include "core/work_parts.h"
#include "core/xml_helpers.h"
#include "platform/system/hardware.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fmt/format.h>
#include <pugixml.hpp>
#include <thread>

namespace fs = std::filesystem;

namespace apx {

namespace {

constexpr double nmPerMetre = 0.0005399568034557236;

void lf_readTypeSection(const pugi::xml_document& document, const std::string& section,
                        std::set<std::string>& table, const std::string& element)
{
    std::set<std::string> stored;
    gf_readXmlSection(document, section, stored, element, "types");
    for (const std::string& item : stored)
        table.insert(gf_decryptType(item));
}

void lf_readAirlineSection(const pugi::xml_document& document, const std::string& section,
                           std::set<std::string>& table)
{
    std::set<std::string> stored;
    gf_readXmlSection(document, section, stored, "ICAO", "codes");
    for (const std::string& item : stored)
        table.insert(gf_decryptAirline(item));
}

void lf_decryptTypes(std::vector<std::string>& types)
{
    for (std::string& type : types)
        type = gf_decryptType(type);
}

void lf_readSimilarTypes(const pugi::xml_document& document)
{
    auto& groups = dbase.dbSimilarTypeGroups;
    groups.reserve(64);
    const pugi::xml_node section = document.child("similar_types");
    for (pugi::xml_node similar = section.child("similar"); similar; similar = similar.next_sibling("similar")) {
        std::vector<std::string> group = gf_commaListToVector(gf_attributeAsString(similar, "types"));
        lf_decryptTypes(group);
        std::sort(group.begin(), group.end());
        groups.push_back(std::move(group));
    }
    groups.shrink_to_fit();
}

// One group per distinct names text, in the order of the sorted texts.
void lf_addPublisherGroups(std::vector<std::string> namesTexts)
{
    std::sort(namesTexts.begin(), namesTexts.end());
    namesTexts.erase(std::unique(namesTexts.begin(), namesTexts.end()), namesTexts.end());
    for (const std::string& names : namesTexts) {
        std::vector<std::string> group = gf_commaListToVector(names);
        group.shrink_to_fit();
        dbase.dbPublisherGroups.push_back(std::move(group));
    }
}

void lf_readPublishers(const pugi::xml_document& document, const fs::path& path)
{
    try {
        dbase.dbPublisherGroups.reserve(640);
        std::vector<std::string> namesTexts;
        const pugi::xml_node section = document.child("publishers");
        for (pugi::xml_node pub = section.child("pub"); pub; pub = pub.next_sibling("pub"))
            namesTexts.push_back(gf_attributeAsString(pub, "names"));
        lf_addPublisherGroups(std::move(namesTexts));
        dbase.dbPublisherGroups.shrink_to_fit();
    } catch (const std::exception& error) {
        throw SysErrorException(299,
                                fmt::format("exception {} in reading publishers from \"{}\"", error.what(), path.string()));
    }
}

void lf_setCategoryWingspans()
{
    std::array<double, categoryCount> sums{};
    std::array<int, categoryCount> counts{};
    for (const auto& [type, halfSpan] : dbase.dbHalfWingspans) {
        const AircraftCategory category = gf_categoryOfType(type);
        sums[category] += halfSpan;
        ++counts[category];
    }
    // A category without any entry keeps 0 rather than 0 / 0.
    for (size_t category = 0; category < categoryCount; ++category)
        dbase.dbCategoryHalfWingspans[category] = counts[category] ? sums[category] / counts[category] : 0.0;
}

void lf_readWingspans(const pugi::xml_document& document, const fs::path& path)
{
    try {
        bool anyValid = false;
        const pugi::xml_node section = document.child("wingspans");
        for (pugi::xml_node wingspan = section.child("wingspan"); wingspan;
             wingspan = wingspan.next_sibling("wingspan")) {
            const std::string type = gf_decryptType(gf_attributeAsString(wingspan, "type"));
            if (!gf_isKnownType(type)) {
                gf_logWarning(fmt::format("wingspan model {} is no valid model, skipped", type));
                continue;
            }
            const double halfSpan = gf_attributeAsDouble(wingspan, "meters") * 0.5 * nmPerMetre;
            dbase.dbHalfWingspans.emplace(type, halfSpan);
            dbase.dbMaxHalfWingspan = std::max(dbase.dbMaxHalfWingspan, halfSpan);
            anyValid = true;
        }
        if (anyValid)
            lf_setCategoryWingspans();
    } catch (const std::exception& error) {
        throw SysErrorException(288,
                                fmt::format("exception {} in reading wingspans from \"{}\"", error.what(), path.string()));
    }
}

void lf_readThirdParties(const pugi::xml_document& document)
{
    const pugi::xml_node section = document.child("thirdpartiesP3D");
    for (pugi::xml_node entry = section.child("thirdpartieP3D"); entry; entry = entry.next_sibling("thirdpartieP3D"))
        dbase.dbThirdPartyAirports.push_back(
            {gf_attributeAsString(entry, "pub"), gf_commaListToVector(gf_attributeAsString(entry, "arpts"))});
}

bool storedAsTrue(const char* text)
{
    return *text == '1' || *text == 't' || *text == 'T' || *text == 'y' || *text == 'Y';
}

using RegistrationRecord = RegistrationTable::value_type;

// One pass over the attributes: the table is large and read on every start.
RegistrationRecord lf_decryptRegistration(const pugi::xml_node& db)
{
    RegistrationRecord record;
    auto& [registration, entry] = record;
    for (pugi::xml_attribute attribute = db.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        const char* stored = attribute.value();
        if (name == "reg")
            registration = gf_decryptRegcode(stored);
        else if (!*stored)
            continue;
        else if (name == "airl")
            entry.airline = gf_decryptAirline(stored);
        else if (name == "type")
            entry.type = gf_decryptType(stored);
        else if (name == "opr")
            entry.operatorCode = gf_decryptAirline(stored);
        else if (name == "cargo")
            entry.cargo = storedAsTrue(stored);
    }
    return record;
}

// An unscrambled airline code is logged while it is read; such records are
// left to the thread that keeps the log in file order. Every attribute counts,
// as the reading does, and one pass over them is cheaper than two searches.
bool logsWhenRead(const pugi::xml_node& db)
{
    for (pugi::xml_attribute attribute = db.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        if ((name == "airl" || name == "opr") && std::strlen(attribute.value()) == 3)
            return true;
    }
    return false;
}

// A run of registrations unscrambled on a helper thread, with the hash of each
// key. It stops before the first record that would log or raise; the reading
// thread goes on from there, so warnings, errors and what is filled before an
// error are those of reading every record in order.
struct RegistrationRun {
    size_t begin = 0;
    size_t end = 0;
    size_t stoppedAt = 0;
    // Room for the whole run, so that the records the reading thread adds follow without a move.
    RegistrationTable::Block records;
    std::vector<size_t> hashes;
    std::atomic<bool> ready{false};

    // Filled in locals: neighbouring runs share cache lines, and other helpers fill those.
    void decrypt(const std::vector<pugi::xml_node>& nodes)
    {
        RegistrationTable::Block read;
        std::vector<size_t> readHashes;
        size_t n = begin;
        // Any failure, a lack of memory among them, leaves the rest to the reading thread.
        try {
            read.reserve(end - begin);
            readHashes.reserve(end - begin);
            for (; n < end && !logsWhenRead(nodes[n]); ++n) {
                read.push_back(lf_decryptRegistration(nodes[n]));
                readHashes.push_back(RegistrationTable::hashOf(read.back().first));
            }
        } catch (const std::exception&) {
            if (read.size() > readHashes.size())
                read.pop_back();
        }
        records = std::move(read);
        hashes = std::move(readHashes);
        stoppedAt = n;
    }
};

// Helpers for a large table, none for a small one, which the caller reads alone.
size_t lf_registrationHelperCount(size_t count)
{
    constexpr size_t smallestShare = 16384;
    const size_t helpers =
        std::clamp<size_t>(count / smallestShare, 1, static_cast<size_t>(std::min(sys::hardwareConcurrency(), 8)));
    return helpers > 1 ? helpers : 0;
}

// Short runs, so that the first is ready soon and the caller adds while the helpers go on.
std::vector<RegistrationRun> lf_registrationRuns(size_t count, size_t helpers)
{
    constexpr size_t runLength = 8192;
    const size_t runCount = helpers == 0 ? 1 : std::max<size_t>(1, gf_partCount(count, runLength));
    std::vector<RegistrationRun> runs(runCount);
    for (size_t i = 0; i < runCount; ++i) {
        runs[i].begin = runs[i].stoppedAt = count * i / runCount;
        runs[i].end = count * (i + 1) / runCount;
    }
    return runs;
}

void lf_warnRepeat(const std::string& registration)
{
    gf_logWarning(fmt::format("regcode {} already exists", registration));
}

void lf_addRegistration(RegistrationRecord&& record)
{
    const auto [stored, added] = dbase.dbRegistrations.insert(std::move(record));
    if (!added)
        lf_warnRepeat(stored->first);
}

// The registrations, found and unscrambled by helpers from the moment the file is
// parsed while the other sections are read, and added to dbRegistrations
// afterwards in file order.
class RegistrationReader {
public:
    explicit RegistrationReader(const pugi::xml_document& document)
    {
        try {
            starter_ = std::jthread([this, &document](const std::stop_token& stop) { start(document, stop); });
        } catch (const std::system_error&) {
            start(document, {});
        }
    }

    // Each run is added once it is unscrambled, while the later runs still are.
    void addAll()
    {
        if (starter_.joinable())
            starter_.join();
        dbase.dbRegistrations = std::move(table_);
        for (RegistrationRun& run : runs_) {
            if (!helpers_.empty())
                run.ready.wait(false);
            for (const std::string& repeat : dbase.dbRegistrations.adopt(std::move(run.records), run.hashes))
                lf_warnRepeat(repeat);
            for (size_t n = run.stoppedAt; n < run.end; ++n)
                lf_addRegistration(lf_decryptRegistration(nodes_[n]));
        }
    }

private:
    // Walking the long list of elements is itself worth a thread of its own.
    void start(const pugi::xml_document& document, const std::stop_token& stop)
    {
        const pugi::xml_node section = document.child("dbase");
        for (pugi::xml_node db = section.child("db"); db; db = db.next_sibling("db"))
            nodes_.push_back(db);
        const size_t helperCount = lf_registrationHelperCount(nodes_.size());
        runs_ = lf_registrationRuns(nodes_.size(), helperCount);
        helpers_.reserve(helperCount);
        for (size_t i = 0; i < helperCount && !stop.stop_requested(); ++i) {
            try {
                helpers_.emplace_back([this](const std::stop_token& helperStop) { decryptRuns(helperStop); });
            } catch (const std::system_error&) {
                break; // fewer helpers; without any the runs are read in addAll
            }
        }
        table_.reserve(nodes_.size());
    }

    // The runs in file order, as long as the reader is wanted.
    void decryptRuns(const std::stop_token& stop)
    {
        for (size_t run = nextRun_++; run < runs_.size() && !stop.stop_requested(); run = nextRun_++) {
            runs_[run].decrypt(nodes_);
            runs_[run].ready.store(true);
            runs_[run].ready.notify_one();
        }
    }

    std::vector<pugi::xml_node> nodes_;
    std::vector<RegistrationRun> runs_;
    std::atomic<size_t> nextRun_{0};
    // Empty, with index room for every record: dbRegistrations is cleared by taking it.
    RegistrationTable table_;
    // Last, so that they are stopped and joined before the rest goes.
    std::vector<std::jthread> helpers_;
    std::jthread starter_;
};

} // namespace

bool gf_readDbaseFile(const fs::path& path)
{
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = gf_loadXmlFile(document, path);
    if (!loaded)
        throw UserErrorException(60, fmt::format("\"{}\" not read because of {}", path.string(), loaded.description()));

    RegistrationReader registrations(document);
    lf_readTypeSection(document, "aircrafts", dbase.dbKnownTypes, "aircraft");
    lf_readTypeSection(document, "high_performance", dbase.dbHighPerformanceTypes, "hpf");
    lf_readTypeSection(document, "heavy", dbase.dbHeavyTypes, "hvy");
    lf_readTypeSection(document, "large", dbase.dbLargeTypes, "lar");
    lf_readTypeSection(document, "buzjet", dbase.dbBuzjetTypes, "bzj");
    lf_readTypeSection(document, "rotorcraft", dbase.dbRotorcraftTypes, "rot");
    lf_readTypeSection(document, "cargo_types", dbase.dbCargoTypes, "cargo_type");
    lf_readSimilarTypes(document);
    lf_readAirlineSection(document, "ICAO_airlines", dbase.dbIcaoAirlines);
    lf_readAirlineSection(document, "cargo_operators", dbase.dbCargoOperators);
    lf_readPublishers(document, path);
    lf_readWingspans(document, path);
    gf_readXmlSection(document, "simaddonsP3D", dbase.dbSimAddonAirports, "simaddonP3D", "arpts");
    dbase.dbThirdPartyAirports.reserve(std::max<size_t>(200, dbase.dbThirdPartyAirports.capacity()));
    lf_readThirdParties(document);
    registrations.addAll();

    gf_logLine(fmt::format("{} dbase records read", dbase.dbRegistrations.size()));
    fs::remove(path);
    return true;
}

} // namespace apx
