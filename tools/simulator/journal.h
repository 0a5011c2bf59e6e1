// The stand-in's journal: one JSON object per line, {"t": seconds since start, "kind": ...,
// fields...}, so that tests and people can follow what the simulator saw.
#pragma once
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace apx::standin {

class Journal {
public:
    // An empty path journals nothing.
    explicit Journal(const std::filesystem::path& path);

    // Seconds since the journal was opened.
    double now() const;
    void write(std::string_view kind, nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    void flush();

private:
    std::ofstream file_;
    std::chrono::steady_clock::time_point start_;
    bool dirty_ = false;
};

} // namespace apx::standin
