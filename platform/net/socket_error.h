// Socket errors in the numbering of the Windows socket interface, so that the
// system's error texts and log lines read the same on every platform.
#pragma once

namespace apx::net {

inline constexpr int errorInterrupted = 10004;  // a blocked call ended by a close
inline constexpr int errorInvalidArgument = 10022;
inline constexpr int errorNotSocket = 10038;    // the socket is closed
inline constexpr int errorMessageTooLong = 10040;
inline constexpr int errorTimedOut = 10060;

// The code for an errno value; a value without counterpart passes unchanged.
int winsockCode(int errnoValue);

// The error of the last failed call of this layer on the calling thread.
int lastError();
void setLastError(int code);
// Sets the last error from errno and returns it.
int setLastErrorFromErrno();

} // namespace apx::net
