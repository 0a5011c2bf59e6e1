// The titles a scan must skip, and their two sources: the AIG registration-code data and the
// user's code files. Filled before the scan tasks start, only read while they run.
#pragma once
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

namespace apx {

// The titles in the order read, with a hash look-up; a title may stand in it more than once
// (from different files or sources).
class TitleList {
public:
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;
    using value_type = std::string;

    TitleList& operator=(std::initializer_list<std::string> titles);
    void push_back(const std::string& title);
    bool contains(const std::string& title) const { return lookup_.contains(title); }
    size_t size() const { return titles_.size(); }
    bool empty() const { return titles_.empty(); }
    void clear();
    const_iterator begin() const { return titles_.begin(); }
    const_iterator end() const { return titles_.end(); }

private:
    std::vector<std::string> titles_;
    std::unordered_set<std::string> lookup_;
};

extern TitleList dontUseTitles;

// Byte-for-byte equality with one of the don't-use titles.
bool gf_isDontUseTitle(const std::string& title);

// The AIG data's liveries that have a title and no codes; logs how many it added.
void gf_readAigDontUseTitles(const std::filesystem::path& path);
// The one-item lines longer than 8 characters of the user's files in input/my_regcodes.
void gf_readMyDontUseTitles();

} // namespace apx
