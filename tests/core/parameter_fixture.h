// A fresh application-data folder, log and option window for each settings test, with every
// setting back at its default.
#pragma once
#include "core/data_folders.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_file.h"
#include "tests/support/recording_controls.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace apx::test {

class ParameterFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string log();
    // A parameters.xml of the given parameter elements.
    void writeParameters(const std::string& elements);
    // The value attribute of the key's element; "<none>" without element, "<no value>" without attribute.
    std::string storedValue(const std::string& key);
    std::vector<std::string> storedKeys();
    // Every setting gets a box, as the main window makes them.
    void createControls();

    TempDir dir;
    RecordingControlWindow window;
};

// One key=value line of the log, as the settings write them.
std::string logLine(const std::string& text);

} // namespace apx::test
