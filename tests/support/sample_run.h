// A run of the program on the sample data, set up in a folder of the test's own: a working folder
// with docs and the user's input files, a copy of the download server (its reference database
// and registration codes built with the program) and a registry store that names the sample
// simulator tree.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace apx::test {

class SampleRun {
public:
    // withDatabase: the server holds dbase.zip.
    explicit SampleRun(const std::filesystem::path& root, bool withDatabase = true);

    // The variables that point the program at this run's folders.
    std::map<std::string, std::string> environment() const;
    // Sets them in this process (and has the program's folders and registry flags found again).
    void enter() const;

    std::filesystem::path work;
    std::filesystem::path config;
    std::filesystem::path server;
    std::filesystem::path simulator;

private:
    std::filesystem::path root_;
};

} // namespace apx::test
