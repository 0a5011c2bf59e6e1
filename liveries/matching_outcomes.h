// What the livery matching leads to: the liveries the simulator failed to create (which the
// matchers then refuse), the count of matches per step, and their reports in the log. Worker
// thread, apart from the two log reports, which the final exit also calls once the worker
// has stopped.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

struct Aircraft;

// One entry per failure, so a title can stand more than once; never emptied.
extern std::vector<std::string_view> rejectedTitles;
// "type airline" of every failure.
extern std::list<std::string> uncreatableTexts;
// Live aircraft matched at the steps 1 to 6 (index 0 to 5).
extern std::array<std::atomic<int32_t>, 6> matchStepCounts;

bool gf_isRejectedTitle(std::string_view title);
// Shows the failure on the status line and rejects the aircraft's title from now on. From
// the 20th failure on raises UserErrorException 81.
void gf_addUncreatableLivery(const Aircraft& aircraft);
// The failure texts sorted without repeats, two blanks first.
std::vector<std::string> gf_uncreatableLiveryLines();
// The live aircraft without livery; nothing when there is none.
void gf_logUnmatchedAircraft();
void gf_logLiveryMatchingSummary();

} // namespace apx
