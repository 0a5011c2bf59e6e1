/*
 * Builds the message texts of both exceptions: code 61 with text "x" reads "61: x" for the user
 * type and "sys error 61: x" for the system type.
 */
#include "core/errors.h"

#include <fmt/format.h>

namespace apx {

namespace {
std::string userMessage(int code, const std::string& text)
{
    return code == 99 ? text : fmt::format("{}: ", code) + text;
}
} // namespace

UserErrorException::UserErrorException(int code, const std::string& text)
    : std::runtime_error(userMessage(code, text))
{
}

SysErrorException::SysErrorException(int code, const std::string& text)
    : std::runtime_error(fmt::format("sys error {}: ", code) + text)
{
}

} // namespace apx
