// The program's two exception types: errors the user must see, and failures
// of the system or of incoming data. Both keep only their message.
#pragma once
#include <stdexcept>
#include <string>

namespace apx {

// Code 99 (the update notice) makes the text alone the message.
class UserErrorException : public std::runtime_error {
public:
    UserErrorException(int code, const std::string& text);
};

class SysErrorException : public std::runtime_error {
public:
    SysErrorException(int code, const std::string& text);
};

} // namespace apx
