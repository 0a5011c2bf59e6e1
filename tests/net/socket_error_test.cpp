/*
 * Checks winsockCode against pairs of errno value and expected Winsock number.
 */
#include "platform/net/socket_error.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace apx::net;

TEST(SocketError, ErrnoValuesTakeTheirWindowsNumbers)
{
    // ECONNRESET and EPIPE share 10054, so a code can't be turned back into one errno; ENOENT
    // comes back unchanged.
    const std::pair<int, int> cases[] = {
        {EADDRINUSE, 10048}, {ECONNREFUSED, 10061}, {ECONNRESET, 10054}, {EPIPE, 10054},
        {ETIMEDOUT, 10060},  {EWOULDBLOCK, 10035},  {ENOTCONN, 10057},   {EINVAL, 10022},
        {ENOENT, ENOENT},
    };
    for (const auto& [errnoValue, code] : cases)
        EXPECT_EQ(winsockCode(errnoValue), code) << errnoValue;
}
