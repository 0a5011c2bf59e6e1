// The program with both stand-ins on the sample data: the simulator parked at EGLL, writing its
// journal, and the feed replaying the EGLL recording. Every port is free and every folder the
// test's own.
#pragma once
#include "tests/e2e/process.h"
#include "tests/support/sample_run.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace apx::test {

// A loopback port that no one uses now (SOCK_DGRAM or SOCK_STREAM), as a text.
std::string freePort(int type);

class StandInRun {
public:
    // The run's folders below root; the program's TCP link on a free port of its own.
    explicit StandInRun(const std::filesystem::path& root);

    // Starts both stand-ins, then the program on the display ("": none).
    void start(const std::string& display);
    ChildProcess& program() { return *program_; }
    ChildProcess& simulator() { return *simulator_; }
    // True once the simulator has created an object, within the limit.
    bool waitForCreated(std::chrono::seconds limit) const;
    std::set<uint32_t> createdObjects() const;
    std::set<uint32_t> removedObjects() const;
    std::string log() const;
    // The program's standard output and error.
    std::string output() const;

    SampleRun sample;
    std::string linkPort;

private:
    std::filesystem::path root_;
    std::filesystem::path journal_;
    std::unique_ptr<ChildProcess> simulator_;
    std::unique_ptr<ChildProcess> feed_;
    std::unique_ptr<ChildProcess> program_;
};

} // namespace apx::test
