/*
 * Turns seconds since 1970 into a fixed-width UTC text and cuts clock, date, day and half-hour
 * slot out of it by position, so a changed column width breaks the functions that slice it. The
 * traffic functions start from a clock that follows the feed's time when the professional edition
 * is connected and a time is known, and the system time otherwise. Week times made from it can be
 * compared across the turn from Sunday to Monday.
 */
#include "core/time.h"

#include "core/log.h"

#include <array>
#include <ctime>
#include <fmt/format.h>

namespace apx {

std::atomic<double> g_feedTrafficTime{0.0};
std::atomic<bool> g_professionalFeed{false};

namespace {

// Our own English names: the process locale is never consulted.
constexpr std::array<const char*, 7> shortDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> shortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string clockPart(const std::string& timeText) { return timeText.substr(timeText.size() - 13, 8); }

int twoDigits(const std::string& text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

} // namespace

std::string gf_utcTimeText(int64_t t)
{
    const std::time_t time = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&time, &tm);
    // The day is padded with a blank to two places, which keeps the clock at positions 11 to 18
    // and a four-digit year at 20 to 23.
    return fmt::format("{} {} {:2} {:02}:{:02}:{:02} {}", shortDays[static_cast<size_t>(tm.tm_wday)],
                       shortMonths[static_cast<size_t>(tm.tm_mon)], tm.tm_mday, tm.tm_hour, tm.tm_min,
                       tm.tm_sec, tm.tm_year + 1900);
}

int64_t gf_trafficClockNow()
{
    if (g_professionalFeed.load()) {
        const double feedTime = g_feedTrafficTime.load();
        if (feedTime != 0.0)
            return static_cast<int64_t>(feedTime);
    }
    return std::time(nullptr);
}

std::string gf_utcClockText() { return clockPart(gf_utcTimeText(std::time(nullptr))); }

std::string gf_utcDateText()
{
    const std::string text = gf_utcTimeText(std::time(nullptr));
    return text.substr(4, 6) + ", " + text.substr(20, 4);
}

std::string gf_trafficTimeText() { return clockPart(gf_utcTimeText(gf_trafficClockNow())); }

uint32_t lf_decodeDay(const std::string& text)
{
    static constexpr std::array<const char*, 7> mondayFirst{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (uint32_t i = 0; i < mondayFirst.size(); ++i)
        if (text == mondayFirst[i])
            return i + 1;
    gf_logText("lf_decodeDay ?  " + text);
    return 0;
}

namespace {
uint32_t slotOfTimeText(const std::string& text)
{
    // 09:35 gives slot 9 * 2 + 1 = 19.
    const int hour = twoDigits(text, 11);
    const int minute = twoDigits(text, 14);
    return static_cast<uint32_t>((hour * 2 + (minute >= 30 ? 1 : 0)) % 48);
}
} // namespace

uint32_t lf_halfHourSlotNow() { return slotOfTimeText(gf_utcTimeText(gf_trafficClockNow())); }

WeekTime gf_weekTimeNow()
{
    // Day and slot come from one reading of the clock; two readings could straddle midnight and
    // pair the old day with the new slot.
    const std::string text = gf_utcTimeText(gf_trafficClockNow());
    return makeWeekTime(lf_decodeDay(text.substr(0, 3)), slotOfTimeText(text));
}

const std::string& gf_dayName(int32_t day)
{
    static const std::array<std::string, 8> names{"wrong day", "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday", "Sunday"};
    return day >= 1 && day <= 7 ? names[static_cast<size_t>(day)] : names[0];
}

// For valid week times the distance is never negative and does not depend on the order of a and b.
// Only Sunday and Monday are neighbours across the week's end; Saturday and Monday count as five
// days apart.
int32_t gf_slotDistance(WeekTime a, WeekTime b)
{
    const auto isLater = [](WeekTime x, WeekTime y) {
        const uint32_t dx = weekDay(x), dy = weekDay(y);
        if (dx == 1 && dy == 7)
            return true;
        if (dx == 7 && dy == 1)
            return false;
        if (dx != dy)
            return dx > dy;
        return weekSlot(x) > weekSlot(y);
    };
    if (a == b)
        return 0;
    const WeekTime later = isLater(a, b) ? a : b;
    const WeekTime earlier = later == a ? b : a;
    int32_t distance = (static_cast<int32_t>(weekDay(later)) - static_cast<int32_t>(weekDay(earlier))) * 48 +
                       (static_cast<int32_t>(weekSlot(later)) - static_cast<int32_t>(weekSlot(earlier)));
    // Monday slot 1 and Sunday slot 47 give (1 - 7) * 48 + (1 - 47) = -334; adding the 336 slots
    // of a week makes that 2.
    if (weekDay(later) == 1 && weekDay(earlier) == 7)
        distance += 336;
    return distance;
}

} // namespace apx
