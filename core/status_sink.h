// Where core services put a message for the user: the shell connects its status line here.
#pragma once
#include <functional>
#include <string_view>

namespace apx {

using StatusSink = std::function<void(std::string_view text, bool log)>;

// Until the shell connects its status line, a message only goes to the log (when asked).
void gf_setStatusSink(StatusSink sink);
void gf_showStatusText(std::string_view text, bool log);

} // namespace apx
