// apx_feed: plays the traffic client on this computer for the program and its tests.
#include "platform/net/ports.h"
#include "tools/feed/client.h"
#include "tools/feed/feed_log.h"
#include "tools/feed/marker.h"
#include "tools/feed/options.h"
#include "tools/feed/recording.h"
#include "tools/feed/replay.h"
#include "tools/feed/stop_flag.h"
#include "tools/feed/weather.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <thread>

using namespace apx;

namespace {
// Runs the chosen parts together: weather and client on threads of their own, the replay on the
// calling thread. It returns once all of them have ended.
int run(const feed::Options& options)
{
    // Comes first because the steps below already log.
    feed::openFeedLog(options.log);
    if (options.local)
        feed::logEvent("marker", feed::writeRealTrafficMarker().string());
    std::vector<feed::RecordedLine> recording;
    // Read before any thread starts, so a malformed recording ends the run while there is nothing
    // to join.
    if (options.recording)
        recording = feed::readRecording(*options.recording);

    // The weather thread holds a reference to this flag, so it must outlive that thread; the join
    // at the end ensures this on return.
    std::atomic<bool> othersDone{false};
    std::thread weather;
    if (options.weather)
        weather = std::thread(feed::sendWeather, *options.weather, options.weatherEvery,
                              net::Endpoint{"127.0.0.1", net::weatherPort()}, std::cref(othersDone));
    std::thread client;
    if (options.connectPort)
        client = std::thread(feed::runClient, *options.connectPort, options.connectWait, options.versionReply);
    if (options.recording)
        feed::replayRecording(recording, options.speed, net::Endpoint{"127.0.0.1", net::trafficPort()});
    if (client.joinable())
        client.join();
    // Set only after the replay and the client have finished, which lets the weather repeat
    // alongside them. With --weather alone it is set almost at once, and the weather is sent a
    // single time.
    othersDone = true;
    if (weather.joinable())
        weather.join();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    try {
        const feed::Options options = feed::parseOptions({argv + 1, argv + argc});
        if (options.help) {
            std::cout << feed::usageText;
            return 0;
        }
        feed::installStopSignals();
        return run(options);
    } catch (const std::invalid_argument& error) {
        // This handler must stay ahead of the one for std::exception, its base class. Command-line
        // errors arrive here and also print the usage.
        std::cerr << "apx_feed: " << error.what() << '\n' << feed::usageText;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "apx_feed: " << error.what() << '\n';
        return 1;
    }
}
