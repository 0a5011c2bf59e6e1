/*
 * Asks SimConnect for data about the user's aircraft and turns the answers into state that other
 * threads can read. Requests and answers are separate: the handlers receive the data later, on the
 * simulator-link thread. Position and title are kept under userMutex and handed out as copies, the
 * half wingspan in two atomics. The on-ground handler relies on a position that has already
 * arrived and the model handler may fall back on the title, so the order of the answers matters.
 */
#include "traffic/user_aircraft.h"

#include "airports/parking_services.h"
#include "core/dbase.h"
#include "core/dbase_lookups.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/time.h"
#include "shell/main_window.h"
#include "shell/run_phase.h"
#include "shell/shell_state.h"
#include "traffic/sim_client.h"
#include "traffic/sim_commands.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace apx {

UserAircraft g_userAircraft;

namespace {

constexpr size_t titleCharacters = 48;
constexpr double teleportDistanceNm = 10.0;

// What the simulator-link thread keeps of the user aircraft; the block and the title are
// read by other threads under userMutex.
std::mutex userMutex;
UserAircraft currentBlock;
std::string userTitle;
// Simulator-link thread only.
LatLon previousPosition;
std::string previousStand;
std::atomic<double> halfWingspanNm{0.0};
std::atomic<bool> wingspanKnown{false};

// The first `count` characters of a UTF-8 text; a character is never split.
std::string_view lf_firstCharacters(std::string_view text, size_t count)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so the cut falls on the lead byte of
        // character count + 1. With count 2, "Aé1" (4 bytes) returns its first 3 bytes.
        const bool leadByte = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (leadByte && characters++ == count)
            return text.substr(0, i);
    }
    return text;
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t lf_daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // The year is counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
    // era 4, year of era 369, day of year 306 and day of era 135080; 4 * 146097 + 135080 - 719468
    // = 0.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool lf_isLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void lf_showUserStand(const std::string& stand)
{
    if (stand.empty() ? !previousStand.empty() : stand != previousStand) {
        mainWindow.userStand.set(stand);
        mainWindow.invalidate(indicatorBand);
    }
    previousStand = stand;
}

void lf_setHalfWingspan(double value)
{
    // The value goes in before the flag, so that a thread which sees wingspanKnown turn true does
    // not read the 0.0 of the reset.
    halfWingspanNm = value;
    wingspanKnown = true;
}

// The model a title of these aircraft stands for; empty for any other title.
std::string lf_modelFromTitle(const std::string& title)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> titles{{
        {"Aerosoft A319", "A319"},
        {"Aerosoft A320", "A320"},
        {"Aerosoft A321", "A321"},
    }};
    // Each start is exactly 13 characters long; an entry of another length would never match.
    for (const auto& [start, model] : titles)
        if (title.size() >= 13 && std::string_view(title).substr(0, 13) == start)
            return std::string(model);
    return {};
}

// Camera and crew vehicles borrow the span of an E190 and skip the report. Otherwise a model of up
// to four characters is looked up, then a type deduced from the title; failing both, the largest
// span of the database stands. Each path that returns has therefore set wingspanKnown.
void lf_decodeUserModel(std::string model)
{
    if (model.empty())
        throw UserErrorException(71, "atc_model= in [General] section of your aircraft.cfg is empty or missing");
    gf_logIndented(fmt::format("model raw: {} ", model));
    std::string report = "SimConnect: User aircraft model: " + model;
    if (model.find("camerapod") != std::string::npos || model.find("Crew Vessel") != std::string::npos) {
        mainWindow.userModelIsAircraft = true;
        lf_setHalfWingspan(gf_halfWingspanNm("E190"));
        return;
    }
    const double largest = dbase.dbMaxHalfWingspan;
    double span = model.size() < 5 ? gf_halfWingspanNm(model) : largest;
    // The largest span doubles as the mark for "not found".
    bool spanFound = span != largest;
    if (!spanFound) {
        const std::string deduced = lf_modelFromTitle(gf_userTitle());
        if (!deduced.empty()) {
            model = deduced;
            report = "SimConnect: User aircraft model deduced from title: " + model;
            const double deducedSpan = gf_halfWingspanNm(model);
            spanFound = deducedSpan != 0.0;
            if (spanFound)
                span = deducedSpan;
        }
    }
    lf_setHalfWingspan(span);
    if (spanFound) {
        mainWindow.userModelIsAircraft = true;
        report += fmt::format(", half wing span: {:.1F} meter", span * 1852.0);
    } else {
        mainWindow.userModelIsAircraft = false;
        mainWindow.showStatus("User aircraft wing span unknown, max is taken instead, please report in my Forum!", true);
    }
    mainWindow.invalidate(indicatorBand);
    report += fmt::format(", category: {}", gf_categoryName(gf_categoryOfType(model)));
    gf_logIndented(report);
}

// Under the command mutex; false when the request failed (it is then counted).
bool lf_requestUserData(uint32_t requestId, uint32_t defineId, SimConnectPeriod period, std::string_view failure)
{
    HRESULT result = S_OK;
    {
        // The lock covers just the SimConnect call and is released before a failure is logged.
        std::lock_guard lock(simCommands.mutex);
        result = SimConnect_RequestDataOnSimObject(simLink.handle, requestId, defineId, SIMCONNECT_OBJECT_ID_USER, period,
                                                   0, 0, 0, 0);
    }
    if (result == S_OK)
        return true;
    if (!failure.empty()) {
        gf_logWarning(failure);
        gf_countSimConnectError();
    }
    return false;
}

} // namespace

UserAircraft gf_currentUserAircraft()
{
    std::lock_guard lock(userMutex);
    return currentBlock;
}

std::string gf_userTitle()
{
    std::lock_guard lock(userMutex);
    return userTitle;
}

double gf_userHalfWingspanNm()
{
    return halfWingspanNm;
}

bool gf_userWingspanKnown()
{
    return wingspanKnown;
}

int64_t gf_unixTimeOfZulu(int64_t year, int64_t dayOfYear, int64_t secondOfDay)
{
    // Second 86400 is accepted and gives midnight of the next day. Year 2024, day 60, second 3600:
    // 19723 days to 1 January plus 59 make 19782, times 86400 plus 3600 is 1709168400, 01:00 on 29
    // February.
    if (year < 1 || year > 9999 || dayOfYear < 1 || dayOfYear > (lf_isLeapYear(year) ? 366 : 365) || secondOfDay < 0 ||
        secondOfDay > 86400)
        return 0;
    return (lf_daysFromCivil(year, 1, 1) + dayOfYear - 1) * 86400 + secondOfDay;
}

void lf_onUserPosition(const UserAircraft& block, uint32_t objectId)
{
    UserAircraft received = block;
    received.altitude = std::max(received.altitude, 0.0);
    {
        std::lock_guard lock(userMutex);
        currentBlock = received;
    }
    const LatLon position{received.latitude, received.longitude};
    // A previous position near 0/0 counts as none, so the first position after a reset is no jump.
    // Later, more than 10 NM between two answers requests a restart.
    if (!lf_nearZeroZero(previousPosition.lat, previousPosition.lon) &&
        gf_distanceNm(previousPosition, position) > teleportDistanceNm) {
        gf_logLine("Teleport");
        lf_requestExit(ExitReason::Restart, 30);
    }
    previousPosition = position;
    lf_showUserStand(gf_getUserStand(position));
    if (g_professionalFeed)
        g_simUnixTime = gf_unixTimeOfZulu(received.zuluYear, received.zuluDayOfYear, received.zuluTime);
    simLink.userObjectId = objectId;
}

void lf_onUserOnGround(int64_t value)
{
    const UserAircraft block = gf_currentUserAircraft();
    // Without a position away from 0/0 the value is ignored and the ground state stays as it was,
    // which after a reset is unknown. The tick below is set either way.
    if (!lf_nearZeroZero(block.latitude, block.longitude)) {
        g_userOnGround = value != 0;
        g_groundStateKnown = true;
    }
    g_secondTick = true;
}

void lf_onUserTitle(std::string_view text)
{
    // Cut before the comparison, so titles that differ only after character 48 count as the same
    // and cause no repaint.
    const std::string title(lf_firstCharacters(text, titleCharacters));
    if (title.empty()) {
        gf_logLine("! title of your ac is empty?");
        return;
    }
    {
        std::lock_guard lock(userMutex);
        if (title == userTitle)
            return;
        userTitle = title;
    }
    mainWindow.userTitle.set(title);
    mainWindow.invalidate(indicatorBand);
    gf_logIndented("SimConnect: User aircraft title: " + title);
}

void lf_onUserModel(std::string_view model)
{
    // Error 71 for an empty model passes unchanged; any other exception from the decoding becomes
    // error 73.
    try {
        lf_decodeUserModel(std::string(model));
    } catch (const UserErrorException&) {
        throw;
    } catch (...) {
        throw UserErrorException(73, "It looks like you have not selected an aircraft as user vehicle");
    }
}

void gf_rememberUserStand()
{
    const UserAircraft block = gf_currentUserAircraft();
    // lf_onUserOnGround sets the flag only once a position away from 0/0 has arrived, which keeps
    // the zeros of a reset block out of the stand search.
    if (!g_groundStateKnown || block.groundVelocity > 2.0)
        return;
    const std::string stand = gf_getUserStand({block.latitude, block.longitude});
    if (!stand.empty())
        gf_reserveUserStand(stand);
}

void gf_resetUserAircraft()
{
    {
        std::lock_guard lock(userMutex);
        currentBlock = {};
        userTitle.clear();
    }
    // These two have no lock, so a reset must not overlap with lf_onUserPosition on the
    // simulator-link thread.
    previousPosition = {};
    previousStand.clear();
    halfWingspanNm = 0.0;
    wingspanKnown = false;
    g_userAircraft = {};
    g_userOnGround = false;
    g_groundStateKnown = false;
}

UserAircraft gf_requestUserPosition()
{
    // The answer comes later through lf_onUserPosition, so the block returned below normally stems
    // from an earlier request, or is all zeros before the first answer. After a SimConnect error
    // nothing is sent.
    if (!simConnectErrorFlag)
        lf_requestUserData(requestUserPosition, defineUserAircraft, SIMCONNECT_PERIOD_ONCE,
                           "SimConnect request user ac position fails");
    return gf_currentUserAircraft();
}

void gf_requestUserTitleAndModel()
{
    // Title before model: lf_decodeUserModel may need gf_userTitle, and an empty title yields no
    // deduced type.
    lf_requestUserData(requestUserTitle, defineUserTitle, SIMCONNECT_PERIOD_ONCE, "SimConnect request user ac title fails");
    lf_requestUserData(requestUserModel, defineUserModel, SIMCONNECT_PERIOD_ONCE, "SimConnect reques user ac model fails");
}

// One request brings an answer every second, so lf_onUserOnGround also drives g_secondTick.
bool gf_requestUserOnGround()
{
    // The run phase logs and counts this failure itself.
    return lf_requestUserData(requestUserOnGround, defineUserOnGround, SIMCONNECT_PERIOD_SECOND, {});
}

} // namespace apx
