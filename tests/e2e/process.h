// Child processes for the end-to-end tests: started with their own environment and working
// folder, waited for with a time limit, and ended by their id only.
#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace apx::test {

class ChildProcess {
public:
    // The environment is this process's, changed by `environment` (an empty value removes
    // the variable); standard output and error go to `output` when it is given, or standard
    // output to the descriptor `stdoutFd` (standard error then to /dev/null).
    ChildProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& folder, const std::filesystem::path& output = {}, int stdoutFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status once it has ended within the time (-1000 - n for an end by signal n).
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    bool running();
    void signal(int number);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a command to its end and gives its standard output.
std::string commandOutput(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment);

// The folder of the running test program, where the build puts the program too.
std::filesystem::path buildFolder();

} // namespace apx::test
