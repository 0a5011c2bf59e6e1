// The program's global run state as a fresh process has it, for fixtures that share one
// process: the resets of a restart plus what only a new process would clear.
#pragma once

namespace apx::test {

void resetProgramState();

// The parameters' controls forgotten, for a test whose window is gone.
void forgetWindowControls();

} // namespace apx::test
