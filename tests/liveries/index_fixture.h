// Set-up of the livery index and matching tests: the reference codes they rely on, an index
// built from a given catalogue, the matching settings restored after each test, and the
// category options shown in a recorded window.
#pragma once
#include "liveries/livery_data.h"
#include "tests/liveries/liveries_fixture.h"
#include "tests/support/recording_controls.h"
#include "traffic/aircraft.h"

#include <string>
#include <vector>

namespace apx::test {

LiveryData livery(std::string airline, std::string type, std::string title, bool cargo = false,
                  std::string regcode = "");
Aircraft aircraft(std::string airline, std::string type, std::string registration = "", bool cargo = false);

// The catalogue's index, outcomes and counters emptied.
void resetCatalogue();

class LiveryIndexTest : public LiveriesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The liveries in the scan's order become scannedLiveries, then the index.
    void buildIndex(std::vector<LiveryData> liveries);
    // Log lines written since the last call of this function (or since the set-up).
    std::vector<std::string> newLogLines();

    RecordingControlWindow window;

private:
    size_t seenLogLines_ = 0;
    bool random_ = false;
    bool log_ = false;
    int32_t depth_ = 0;
};

} // namespace apx::test
