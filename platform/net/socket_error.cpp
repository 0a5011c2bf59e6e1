/*
 * Translates errno values into Windows socket codes and keeps the latest code for each thread.
 * Nothing here clears it on success, so it means something only after a call has reported that it
 * did not succeed.
 */
#include "platform/net/socket_error.h"

#include <cerrno>

namespace apx::net {

namespace {
// One per thread, so a failure elsewhere cannot replace the code before the caller reads it.
thread_local int t_lastError = 0;
} // namespace

int winsockCode(int errnoValue)
{
    switch (errnoValue) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    // On Linux EAGAIN has the same value, so this label covers it too.
    case EWOULDBLOCK: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case EPIPE: return 10054; // the peer has gone
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    // For example, ENOENT is 2 and stays 2.
    default: return errnoValue;
    }
}

int lastError() { return t_lastError; }

void setLastError(int code) { t_lastError = code; }

int setLastErrorFromErrno()
{
    // Must follow the failed call directly, since another library call in between may change
    // errno.
    t_lastError = winsockCode(errno);
    return t_lastError;
}

} // namespace apx::net
