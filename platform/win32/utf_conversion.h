// UTF-8 and UTF-16 conversion; invalid input raises Utf8ConversionException.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace win32 {

class Utf8ConversionException : public std::runtime_error {
public:
    Utf8ConversionException(const std::string& message, unsigned long errorCode);
    unsigned long errorCode() const noexcept { return errorCode_; }

private:
    unsigned long errorCode_;
};

// The code a failed conversion reports, as the system does for text that has no Unicode translation.
inline constexpr unsigned long noUnicodeTranslation = 1113;

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace win32
