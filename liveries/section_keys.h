// Reading the keys of one [fltsim.N] section, shared by the aircraft.cfg reader and
// the IVAO model-set variant, which differ in a few rules.
#pragma once
#include "platform/system/foreign_path.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace apx {

enum class SectionKind { fltsim, ivao };

// The values found; empty while a key has not been found.
struct SectionKeys {
    std::string title;
    std::string airlineCodes; // atc_parking_codes, blanks around its commas removed (fltsim only)
    std::string parkingTypes; // atc_parking_types, upper case
    std::string registration; // the cleaned atc_id
    std::string model;
    std::string sim;
    std::string texture;
};

// While alive, the sections read on this thread find the names they give in one listing
// of the folder, taken at the first look-up, instead of asking the file system for each.
class FolderListingScope {
public:
    explicit FolderListingScope(std::filesystem::path folder);
    // A listing already taken; scopes of the same folder opened inside this one use it.
    explicit FolderListingScope(sys::FolderEntries entries);
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;

    // The listing of the folder, or null when the scope lists another one.
    static const sys::FolderEntries* entriesOf(const std::filesystem::path& folder);

private:
    std::filesystem::path folder_;
    std::optional<sys::FolderEntries> entries_;
    FolderListingScope* previous_;
};

// Trailing empty lines and "//" comment lines take no part in the section.
void lf_dropTrailingLines(std::vector<std::string>& lines);

// Reads the section's lines (header first) into keys. False when a key occurs twice,
// which refuses the whole section; its line is then in incompleteSectionLines.
bool lf_readSectionKeys(SectionKind kind, const std::vector<std::string>& lines, const std::filesystem::path& folder,
                        SectionKeys& keys);

// The first missing one of the model folder, texture folder and flight-model file that the
// section names, as the file names it (tested in the kind's order, without regard to case).
std::optional<std::filesystem::path> lf_firstMissingPart(SectionKind kind, const std::filesystem::path& folder,
                                                         const SectionKeys& keys);

// The whole check of a section before its codes: trailing lines dropped, keys read, the
// missing model, texture or flight model and a missing title reported, a don't-use title
// skipped. True when the section (header first in lines) can give liveries.
bool lf_readUsableSection(SectionKind kind, std::vector<std::string>& lines, const std::filesystem::path& folder,
                          SectionKeys& keys);

} // namespace apx
