// Set-up of the scan tests: the simulator's Windows folders, drives and download server in
// the test's own folder, and a writer of whole aircraft folders.
#pragma once
#include "tests/liveries/liveries_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace apx::test {

struct SectionDraft {
    std::string title;
    std::string codes;         // atc_parking_codes
    std::string registration = {};  // atc_id, none when empty
    std::string parkingTypes = "GATE";
};

// An aircraft folder with aircraft.cfg (atc_model), its model folder, textures and flight model.
void writeAircraft(const std::filesystem::path& folder, const std::string& model, const std::vector<SectionDraft>& sections,
                   const std::string& fileName = "aircraft.cfg");

class ScanTest : public LiveriesTest {
protected:
    void SetUp() override;

    // The Windows drive letter's folder, e.g. drive('d') for D:\.
    std::filesystem::path drive(char letter) const;
    std::filesystem::path addOnsCfg() const;
    std::filesystem::path simObjectsCfg() const;
};

} // namespace apx::test
