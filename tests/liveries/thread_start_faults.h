// Thread starts that fail, as on a system out of threads: while a FailingThreadStarts lives,
// every start of a thread in the process after the first few fails with EAGAIN.
#pragma once

namespace apx::test {

class FailingThreadStarts {
public:
    explicit FailingThreadStarts(int startsBeforeFailure);
    ~FailingThreadStarts();
    FailingThreadStarts(const FailingThreadStarts&) = delete;
    FailingThreadStarts& operator=(const FailingThreadStarts&) = delete;
};

} // namespace apx::test
