/*
 * Records an install path in a text file laid out like a registry export. The existing lines are
 * read, copied one by one into a new list with the SetupPath value replaced or inserted, written
 * to a neighbouring file and renamed over the store. Lines that do not concern the value pass
 * through untrimmed.
 */
#include "tools/simulator/registry_store.h"

#include "core/text_file_format.h"
#include "core/text_files.h"
#include "core/text_helpers.h"
#include "platform/system/windows_folders.h"

#include <fmt/format.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace apx::standin {

namespace {

// The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and count
// as control characters.
bool lf_isPlainText(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == '"' || c == '\\')
            return false;
    return true;
}

bool lf_isSetupPathLine(const std::string& line)
{
    return gf_trim(line).rfind("\"SetupPath\"=", 0) == 0;
}

} // namespace

void gf_writeSetupPath(int majorVersion, const fs::path& installPath)
{
    std::string path = installPath.string();
    // The store has no escapes: a quote or a backslash would change what the reader sees.
    if (!lf_isPlainText(path))
        throw std::runtime_error("install path cannot be stored in the registry: " + path);
    fs::path folder = sys::roamingAppDataFolder();
    if (folder.empty())
        throw std::runtime_error("no application-data folder for the registry store");
    fs::path store = folder / "winreg" / "HKEY_LOCAL_MACHINE.reg";
    fs::create_directories(store.parent_path());

    std::vector<std::string> lines;
    // A missing store simply starts empty. An unreadable one must stop here, or the rewrite would
    // lose its other sections.
    if (fs::exists(store) && !gf_readExtTextFileToStringVector(store, lines))
        throw std::runtime_error("registry store unreadable: " + store.string());
    std::string section = fmt::format("[SOFTWARE\\Lockheed Martin\\Prepar3D v{}]", majorVersion);
    std::string value = fmt::format("\"SetupPath\"=\"{}\"", path);

    std::vector<std::string> out;
    bool inSection = false;
    bool written = false;
    for (const auto& line : lines) {
        std::string text = gf_trim(line);
        if (!text.empty() && text.front() == '[') {
            // The section ended without the value, so it goes in just before the next header.
            if (inSection && !written) {
                out.push_back(value);
                written = true;
            }
            inSection = text == section;
        } else if (inSection && lf_isSetupPathLine(text)) {
            // The first SetupPath line is replaced, later duplicates are dropped.
            if (!written)
                out.push_back(value);
            written = true;
            continue;
        }
        out.push_back(line);
    }
    if (inSection && !written) {
        out.push_back(value);
        written = true;
    }
    if (!written) {
        out.push_back(section);
        out.push_back(value);
    }
    // Same folder, hence same file system, so the rename replaces the store in one step and a
    // failed write leaves the old one intact.
    fs::path temporary = store;
    temporary += ".new";
    if (!gf_writeStringVectorToFile(out, temporary))
        throw std::runtime_error("registry store not written: " + store.string());
    fs::rename(temporary, store);
}

} // namespace apx::standin
