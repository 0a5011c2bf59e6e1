// The stand-in's one thread: it listens on the loopback address, serves one client at a time
// (a second one is turned away until the first has left), runs the frames at a fixed rate and
// reads control commands from standard input, one per line:
//   pause | resume | quit | teleport LAT LON | refuse TITLE | flightloaded [FILE]
//   positionchanged | exception NUMBER [INDEX]
#pragma once
#include "platform/simconnect/simconnect_protocol.h"
#include "tools/simulator/journal.h"
#include "tools/simulator/world.h"

#include <chrono>
#include <string>
#include <vector>

namespace apx::standin {

class Server {
public:
    Server(World& world, Journal& journal, double frameRate);
    ~Server();

    // Binds and listens; returns the address bound ("127.0.0.1:PORT"), so that port 0 can be
    // asked for. Throws std::runtime_error when it cannot.
    std::string listen(const std::string& address);
    // Until the quit command or SIGINT/SIGTERM.
    void run();

private:
    void acceptClient();
    void readClient();
    void takeCall(const simproto::Frame& frame);
    void flushClient(bool wait);
    void dropClient(std::string_view reason);
    void readControl();
    void command(const std::string& line);
    void runFrame();

    World& world_;
    Journal& journal_;
    std::chrono::nanoseconds period_;
    int listenFd_ = -1;
    int clientFd_ = -1;
    bool opened_ = false;
    bool controlOpen_ = true;
    bool quit_ = false;
    simproto::FrameReader frames_;
    std::vector<unsigned char> out_;
    std::string controlBuffer_;

    std::chrono::steady_clock::time_point lastFrame_;
    std::chrono::steady_clock::time_point rateWindowStart_;
    int framesInWindow_ = 0;
    float measuredRate_;
};

} // namespace apx::standin
