#include "platform/system/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace apx::sys {

namespace {

bool usesRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime;
}

} // namespace

fs::path lockFolder()
{
    if (usesRuntimeFolder())
        return std::getenv("XDG_RUNTIME_DIR");
    return "/tmp";
}

fs::path lockFilePath(std::string_view mutexName, const fs::path& folder)
{
    std::string name(mutexName);
    for (char& c : name)
        if (c == '\\' || c == '/')
            c = '_';
    if (!usesRuntimeFolder())
        name += "-" + std::to_string(getuid());
    return folder / (name + ".lock");
}

SingleInstanceGuard::SingleInstanceGuard(std::string_view mutexName, const fs::path& folder)
{
    // No link is followed: in a shared folder the name could point anywhere.
    fd_ = open(lockFilePath(mutexName, folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return; // no lock to be had: run unguarded rather than not at all
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        alreadyExists_ = errno == EWOULDBLOCK;
        break;
    }
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (fd_ >= 0)
        close(fd_);
}

} // namespace apx::sys
