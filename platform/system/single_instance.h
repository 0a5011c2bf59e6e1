// The named mutex that keeps the program to one instance: a lock file held with flock for
// the life of the process (the kernel lets go of it when the process ends, also by a crash).
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace apx::sys {

class SingleInstanceGuard {
public:
    // Takes the lock named after the mutex name in the folder.
    SingleInstanceGuard(std::string_view mutexName, const std::filesystem::path& folder);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Another holder has it: the mutex "already exists".
    bool alreadyExists() const { return alreadyExists_; }

private:
    int fd_ = -1;
    bool alreadyExists_ = false;
};

// $XDG_RUNTIME_DIR, else the temporary folder.
std::filesystem::path lockFolder();
// The file for a mutex name: separators become '_'; outside the per-user runtime folder the
// user's id is part of the name.
std::filesystem::path lockFilePath(std::string_view mutexName, const std::filesystem::path& folder);

} // namespace apx::sys
