/*
 * Converts text with two-, three- and four-byte UTF-8 characters to UTF-16 and back, and checks
 * that a cut-off sequence or a lone surrogate raises the conversion exception.
 */
#include "platform/win32/utf_conversion.h"

#include <gtest/gtest.h>

TEST(Utf, RoundTripAndInvalidInput)
{
    const std::string text = "Z\xC3\xBCrich \xE2\x9C\x88 \xF0\x9F\x9B\xAB";
    EXPECT_EQ(win32::Utf16ToUtf8(win32::Utf8ToUtf16(text)), text);
    EXPECT_THROW(win32::Utf8ToUtf16("\xC3"), win32::Utf8ConversionException);
    const std::u16string loneSurrogate(1, char16_t(0xD800));
    try {
        win32::Utf16ToUtf8(loneSurrogate);
        FAIL();
    } catch (const win32::Utf8ConversionException& e) {
        EXPECT_EQ(e.errorCode(), win32::noUnicodeTranslation);
    }
}
