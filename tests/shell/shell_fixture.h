// A fresh working folder, application-data folder, runtime folder and log for each shell test,
// with the main window's status line and position settings back at their start.
#pragma once
#include "core/data_folders.h"
#include "core/log.h"
#include "platform/gui/headless_window.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace apx::test {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string log();
    void writeParameters(const std::string& elements);
    // The value attribute of the key's element, "<none>" without one.
    std::string storedValue(const std::string& key);
    // Waits (bounded) until the worker and exit threads have ended.
    bool threadsEnded(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits (bounded) until the log holds the text.
    bool logShows(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));

    TempDir dir;
};

} // namespace apx::test
