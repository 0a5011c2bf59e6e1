// The objects the program has in the simulator, as the simulator-link thread learns them from
// the answers to its creates, and their withdrawal at the exit: every object it created or asked
// for is removed by the link itself, including those whose answer is still on its way, without
// the worker's aircraft lists.
#pragma once
#include <cstdint>
#include <vector>

namespace apx {

// Simulator-link thread.
void gf_noteCreateSent(uint32_t packetId);
// The answer to the oldest create still unanswered; an object the program may not remove (an
// id the simulator keeps for itself) only answers it.
void gf_noteAssignedObject(uint32_t objectId, bool removable);
// A create refused by the simulator (an exception naming its packet).
void gf_noteCreateRefused(uint32_t packetId);
void gf_noteObjectGone(uint32_t objectId);
// In the frame send, under the command mutex: while withdrawing, every object not yet asked to
// go joins the removals; each removal sent is noted.
void gf_addWithdrawals(std::vector<uint32_t>& removals);
void gf_noteRemovalSent(uint32_t objectId);
// Whether sending creates is over for this run.
bool gf_withdrawingObjects();

// The exit (any thread): from now on the link creates nothing and removes every object it has.
void gf_withdrawOwnObjects();
// Every object is gone and no create waits for its answer.
bool gf_ownObjectsWithdrawn();

// A new run (the link thread has ended).
void gf_resetOwnObjects();

} // namespace apx
