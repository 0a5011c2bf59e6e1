// Replays a recording as UDP datagrams at its own pace, times a speed factor.
#pragma once
#include "platform/net/socket.h"
#include "tools/feed/recording.h"

#include <vector>

namespace apx::feed {

// Each line leaves at its offset divided by the speed, with its timestamp set to the
// replay's start time plus its offset, so that the lines keep their spacing in feed time.
// Returns the number of lines sent; ends early on a stop request.
std::size_t replayRecording(const std::vector<RecordedLine>& lines, double speed, const net::Endpoint& to);

} // namespace apx::feed
