#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

namespace apx::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    // Without this the first write past the limit ends the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_;
    small.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
}

} // namespace apx::test
