// The sample airport list (EGLL, its neighbours, EDDF and EHAM) read in a fresh working folder,
// the sample EGLL stock file on the download server, and the park-airport state cleared after
// each test.
#pragma once
#include "airports/airport_list.h"
#include "airports/park_step.h"
#include "tests/airports/airport_fixture.h"

#include <filesystem>

namespace apx::test {

class SampleAirportFixture : public AirportFixture {
protected:
    void SetUp() override
    {
        AirportFixture::SetUp();
        const std::filesystem::path sample(APX_SOURCE_DIR);
        std::filesystem::create_directories("input");
        std::filesystem::copy_file(sample / "sample/work/input/airports_p3d.xml", "input/airports_p3d.xml");
        std::filesystem::copy_file(sample / "sample/server/P3D/archive/stock/EGLL.xml",
                                   server / "P3D/archive/stock/EGLL.xml");
        ASSERT_TRUE(gf_readAirportList());
        std::filesystem::create_directories("airports/my_thirdparty");
        std::filesystem::create_directories("airports/learned/stock");
    }
    void TearDown() override
    {
        gf_resetParkAirportState();
        AirportFixture::TearDown();
    }
};

} // namespace apx::test
