// A full disk for a test's time: writes beyond a size fail (EFBIG), with no mount and as root too.
#pragma once
#include <csignal>
#include <sys/resource.h>

namespace apx::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ {};
    void (*previousHandler_)(int) = SIG_DFL;
};

} // namespace apx::test
