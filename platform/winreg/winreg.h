// Read-only registry access. The registry is a text store per root key,
// $XDG_CONFIG_HOME/winreg/HKEY_LOCAL_MACHINE.reg (default ~/.config), in the form of an
// exported .reg file: a section per key, [SOFTWARE\Maker\Product], and a line per value,
// "Name"="text" for REG_SZ, "Name"=str(2):"text" for REG_EXPAND_SZ; any other value form
// is of another type. Inside quotes \\ stands for \ and \" for ". Key and value names
// compare without regard to case; a key exists when a section names it or a key below it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace winreg {

enum class RootKey { HKEY_LOCAL_MACHINE };

using Access = uint32_t;
inline constexpr Access KEY_READ = 0x20019;
// There is one view of the registry here; the flag is accepted for the callers' sake.
inline constexpr Access KEY_WOW64_64KEY = 0x0100;

inline constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr int32_t ERROR_UNSUPPORTED_TYPE = 1630;

class RegException : public std::runtime_error {
public:
    RegException(const std::string& message, int32_t errorCode);
    int32_t ErrorCode() const { return errorCode_; }

private:
    int32_t errorCode_;
};

// The store file of a root key.
std::filesystem::path storePath(RootKey root);

class RegKey {
public:
    RegKey() = default;
    // Opens at once; raises RegException ("RegOpenKeyExW failed.") when the key is missing.
    RegKey(RootKey root, const std::string& subKey, Access access);

    void Open(RootKey root, const std::string& subKey, Access access);
    void Close();
    bool IsValid() const { return open_; }

    // A REG_SZ value; raises RegException ("RegGetValueW failed.") when it is missing or of another type.
    std::string GetStringValue(const std::string& valueName) const;

private:
    struct Value {
        std::string name;
        bool isString = false;
        std::string text;
    };
    bool open_ = false;
    std::vector<Value> values_;
};

} // namespace winreg
