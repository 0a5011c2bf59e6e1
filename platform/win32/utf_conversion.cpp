/*
 * Converts between UTF-8 and UTF-16 with the checked functions of utf8cpp, which throw on
 * malformed input instead of replacing it. Their exceptions are rethrown as
 * Utf8ConversionException with one error code for both directions, and the partly built result is
 * discarded. Empty text gives an empty string.
 */
#include "platform/win32/utf_conversion.h"

#include <iterator>
#include <utf8.h>

namespace win32 {

Utf8ConversionException::Utf8ConversionException(const std::string& message, unsigned long errorCode)
    : std::runtime_error(message), errorCode_(errorCode)
{
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string result;
    try {
        utf8::utf16to8(text.begin(), text.end(), std::back_inserter(result));
    } catch (const utf8::exception& e) {
        throw Utf8ConversionException(std::string("invalid UTF-16: ") + e.what(), noUnicodeTranslation);
    }
    return result;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string result;
    try {
        utf8::utf8to16(text.begin(), text.end(), std::back_inserter(result));
    } catch (const utf8::exception& e) {
        throw Utf8ConversionException(std::string("invalid UTF-8: ") + e.what(), noUnicodeTranslation);
    }
    return result;
}

} // namespace win32
