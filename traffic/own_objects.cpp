/*
 * Tracks the creates without an answer and the objects that exist, so that the exit can wait until
 * both are gone. A create enters the queue when sent and leaves it with an assigned id or a
 * refusal; a removable id then stays in the set until its object is gone. The containers have no
 * lock, so other threads may read only the atomic flags, and lf_updateNothingLeft must follow a
 * change to the queue or the object set.
 */
#include "traffic/own_objects.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <set>

namespace apx {

namespace {

// Link thread only (and the reset, after the link has ended).
std::deque<uint32_t> unansweredCreates;
std::set<uint32_t> ownObjects;
std::set<uint32_t> removalsSent;

std::atomic<bool> withdrawing{false};
std::atomic<bool> nothingLeft{true};

void lf_updateNothingLeft()
{
    nothingLeft = unansweredCreates.empty() && ownObjects.empty();
}

} // namespace

void gf_noteCreateSent(uint32_t packetId)
{
    unansweredCreates.push_back(packetId);
    lf_updateNothingLeft();
}

void gf_noteAssignedObject(uint32_t objectId, bool removable)
{
    if (!unansweredCreates.empty())
        unansweredCreates.pop_front();
    if (removable)
        ownObjects.insert(objectId);
    lf_updateNothingLeft();
}

void gf_noteCreateRefused(uint32_t packetId)
{
    // The refused packet may stand anywhere in the queue; an unknown one changes nothing.
    const auto found = std::find(unansweredCreates.begin(), unansweredCreates.end(), packetId);
    if (found == unansweredCreates.end())
        return;
    unansweredCreates.erase(found);
    lf_updateNothingLeft();
}

void gf_noteObjectGone(uint32_t objectId)
{
    ownObjects.erase(objectId);
    // Forgetting the sent removal as well lets an id that is assigned again be withdrawn again.
    removalsSent.erase(objectId);
    lf_updateNothingLeft();
}

void gf_addWithdrawals(std::vector<uint32_t>& removals)
{
    if (!withdrawing)
        return;
    // Ids already listed or already sent are skipped, so repeated calls do not ask twice. An id
    // assigned after the withdrawal began is picked up by a later call.
    for (const uint32_t objectId : ownObjects)
        if (!removalsSent.contains(objectId) && std::find(removals.begin(), removals.end(), objectId) == removals.end())
            removals.push_back(objectId);
}

void gf_noteRemovalSent(uint32_t objectId)
{
    removalsSent.insert(objectId);
}

bool gf_withdrawingObjects()
{
    return withdrawing;
}

void gf_withdrawOwnObjects()
{
    withdrawing = true;
}

bool gf_ownObjectsWithdrawn()
{
    // nothingLeft is also true before the first create, so it means a finished withdrawal only
    // together with withdrawing.
    return withdrawing && nothingLeft;
}

void gf_resetOwnObjects()
{
    unansweredCreates.clear();
    ownObjects.clear();
    removalsSent.clear();
    withdrawing = false;
    nothingLeft = true;
}

} // namespace apx
