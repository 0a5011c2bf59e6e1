#include "tests/support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <random>

namespace fs = std::filesystem;

namespace apx::test {

namespace {

// Digits only: a random letter run in the path could spell a publisher or model code that
// the code under test looks for.
fs::path lf_freshFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("apx-test-" + std::to_string(random()));
        if (fs::create_directory(candidate))
            return candidate;
    }
    throw std::runtime_error("no fresh test folder");
}

} // namespace

TempDir::TempDir(bool enter)
{
    path_ = lf_freshFolder();
    if (enter) {
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!previous_.empty())
        fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

} // namespace apx::test
