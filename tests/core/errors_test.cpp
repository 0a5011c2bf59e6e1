/*
 * Fixes the texts that the two exception types build from a code and a message, and checks that a
 * handler for the system type lets the user type pass.
 */
#include "core/errors.h"

#include <gtest/gtest.h>

using apx::SysErrorException;
using apx::UserErrorException;

TEST(Errors, MessagesFollowTheirRules)
{
    // Code 99 shows the text alone, whereas zero and negative codes are still put in front of it.
    EXPECT_STREQ(UserErrorException(99, "New version").what(), "New version");
    EXPECT_STREQ(UserErrorException(0, "t").what(), "0: t");
    EXPECT_STREQ(UserErrorException(-5, "t").what(), "-5: t");
    EXPECT_STREQ(SysErrorException(23, "").what(), "sys error 23: ");
    EXPECT_STREQ(SysErrorException(-40, "x").what(), "sys error -40: x");
}

TEST(Errors, HandlersTellTheTypesApart)
{
    const auto catchesAsSys = [](auto thrower) {
        // Handlers are tried in order, so the specific type has to stand before
        // std::runtime_error.
        try {
            thrower();
        } catch (const SysErrorException&) {
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
        return false;
    };
    EXPECT_FALSE(catchesAsSys([] { throw UserErrorException(1, "u"); }));
    EXPECT_TRUE(catchesAsSys([] { throw SysErrorException(1, "s"); }));
    const UserErrorException original(7, "copy");
    const UserErrorException copy(original);
    EXPECT_STREQ(copy.what(), "7: copy");
}
