#include "tests/support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace apx::test {

TempDir::TempDir(bool enter)
{
    std::string pattern = (fs::temp_directory_path() / "apx-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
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
