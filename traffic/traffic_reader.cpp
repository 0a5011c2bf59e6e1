/*
 * Receives traffic datagrams, parses them against a snapshot of the feed's settings, and queues
 * the lines that are kept for use elsewhere. The other functions change those settings, collect
 * callsigns, check the data flow of the traffic and weather readers, and reset or stop them.
 * liveLineMutex guards the positions, the set of callsigns and the queue. It is held only for
 * short copies and appends, not while a line is parsed.
 */
#include "traffic/traffic_reader.h"

#include "airports/parking_services.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/time.h"
#include "shell/auto_range.h"
#include "shell/main_window.h"
#include "traffic/live_line_queue.h"
#include "traffic/traffic_services.h"
#include "traffic/weather_reader.h"

#include <fmt/format.h>
#include <mutex>

namespace apx {

TrafficReader trafficReader;

namespace {

constexpr int32_t newData = 1;
constexpr int32_t noNewData = 2;
constexpr int32_t stopped = 3;

LineFilter filterSnapshot(TrafficFeedState& feed)
{
    LineFilter filter;
    filter.rangeNm = lateralRangeNm;
    filter.smallRange = g_tenMileRange;
    filter.standsLoaded = parkAirport.standsLoaded;
    filter.collectCallsigns = feed.collectCallsigns;
    // The setters write these three values under the same mutex, so the snapshot has a park
    // airport position and altitude that belong together.
    std::lock_guard lock(liveLineMutex);
    filter.referencePosition = feed.referencePosition;
    filter.groundReference = feed.groundReference;
    filter.parkAirport = feed.parkAirportPosition;
    return filter;
}

// The watchdog's check of one reader: the indicator shows whether datagrams came since the last.
void checkDataFlow(UdpReader& reader, std::atomic<int32_t>& indicator)
{
    const int32_t count = reader.datagramCount;
    // Any difference counts as new data, also a smaller count after a reset to 0.
    const bool changed = count != reader.lastSeenCount;
    reader.lastSeenCount = count;
    if (!changed) {
        indicator = noNewData;
        reader.newDataShown = false;
        mainWindow.invalidate(indicatorBand);
    } else if (!reader.newDataShown) {
        // Repaints once when data comes back, not at every check while it keeps flowing.
        reader.newDataShown = true;
        indicator = newData;
        mainWindow.invalidate(indicatorBand);
    }
}

} // namespace

TrafficReader::TrafficReader() : UdpReader("Traffic Reader", true)
{
    // Room for the largest number of fields is taken once, so splitting a datagram need not
    // allocate again.
    feed.tokens.reserve(maxTrafficFields);
}

void TrafficReader::onConnected()
{
    mainWindow.trafficIndicator = newData;
    mainWindow.weatherIndicator = newData;
    mainWindow.invalidate(indicatorBand);
}

void TrafficReader::onDatagram(std::string_view datagram)
{
    // Lines containing this text are discarded before any splitting.
    if (datagram.find(" VEH") != std::string_view::npos)
        return;
    // The tokens are views into the datagram, so they must be used before this call returns.
    gf_splitTrafficFields(datagram, feed.tokens);
    processLine(datagram);
}

void TrafficReader::processLine(std::string_view datagram)
{
    try {
        LineOutcome outcome = gf_parseTrafficLine(feed.tokens, datagram, filterSnapshot(feed));
        // The feed time moves on even when the line itself is dropped.
        if (outcome.timestamp)
            g_feedTrafficTime = *outcome.timestamp;
        if (!outcome.callsignSeen && !outcome.line)
            return;
        // filterSnapshot has released the mutex by now, so it can be taken again here.
        std::lock_guard lock(liveLineMutex);
        // Collection may have been stopped since the snapshot, so the flag is checked again under
        // the mutex. The name is stored as a string of its own, because the view ends with the
        // datagram.
        if (outcome.callsignSeen && feed.collectCallsigns)
            feed.callsignsSeen.emplace(*outcome.callsignSeen);
        if (outcome.line)
            liveLineQueue.appendLocked(std::move(*outcome.line));
    } catch (const std::exception& e) {
        // An exception is logged and goes no further, so one bad line does not end the reader.
        // Field errors do not arrive here: the parser has already turned them into a code.
        gf_logText(fmt::format("exception in processLine: {}", e.what()));
    }
}

void TrafficReader::onStopped()
{
    mainWindow.trafficIndicator = stopped;
    mainWindow.invalidate(indicatorBand);
    gf_logLine("Traffic Reader has stopped");
}

void gf_setTrafficParkAirport(std::optional<LatLon> position, std::optional<double> altitudeFeet)
{
    // Both values change under one lock, so no line is judged with the position of one airport and
    // the altitude of another.
    std::lock_guard lock(liveLineMutex);
    trafficReader.feed.parkAirportPosition = position;
    trafficReader.feed.groundReference = altitudeFeet;
}

std::set<std::string> gf_takeCallsignsSeen()
{
    std::lock_guard lock(liveLineMutex);
    // Stopping and taking happen under one lock, so no callsign is added in between. The exchange
    // leaves an empty set.
    trafficReader.feed.collectCallsigns = false;
    return std::exchange(trafficReader.feed.callsignsSeen, {});
}

void gf_setTrafficReference(LatLon position)
{
    std::lock_guard lock(liveLineMutex);
    trafficReader.feed.referencePosition = position;
}

void gf_startCallsignCollection()
{
    std::lock_guard lock(liveLineMutex);
    // Names from an earlier collection are removed before the new one begins.
    trafficReader.feed.callsignsSeen.clear();
    trafficReader.feed.collectCallsigns = true;
}

void gf_checkReaderDataFlow()
{
    // While the feed is not shown the last seen counts stay as they are, so the next check
    // compares with the older count.
    if (!mainWindow.feedShown)
        return;
    checkDataFlow(weatherReader, mainWindow.weatherIndicator);
    checkDataFlow(trafficReader, mainWindow.trafficIndicator);
}

void gf_resetRealTrafficFeed()
{
    g_feedTrafficTime = 0.0;
    {
        std::lock_guard lock(liveLineMutex);
        trafficReader.feed.callsignsSeen.clear();
    }
    weatherReader.stopFlag = false;
    trafficReader.stopFlag = false;
    weatherReader.datagramCount = 0;
    weatherReader.lastSeenCount = 0;
    // With the flag set, the first check that finds data leaves the indicator alone; onConnected
    // has set it to new data by itself.
    weatherReader.newDataShown = true;
    trafficReader.newDataShown = true;
    weatherReader.lastQnh = standardQnh;
}

void gf_stopRealTrafficReaders()
{
    weatherReader.stop();
    trafficReader.stop();
}

void gf_weatherReaderThread(uint16_t port)
{
    weatherReader.run(port);
}

void gf_trafficReaderThread(uint16_t port)
{
    trafficReader.run(port);
}

} // namespace apx
