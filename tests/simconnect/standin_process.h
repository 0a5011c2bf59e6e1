// Starts the simulator stand-in as a child process on a free loopback port, points the client
// layer at it (APX_SIM_ADDRESS), feeds its control input and reads its journal. Header only,
// so that benchmarks can use it too.
#pragma once
#include "platform/simconnect/simconnect_messages.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <poll.h>
#include <vector>

extern char** environ;

namespace apx::test {

inline std::filesystem::path standInTree()
{
    return std::filesystem::path(APX_SOURCE_DIR) / "tests" / "simconnect" / "data" / "sim";
}

// Owns one child process and the write end of the pipe to its standard input. The constructor
// returns only after the child has printed its listening line, so address() is filled by then.
// Control lines go out through the pipe, while results come back through the journal file, which
// is reread on each query; that is why the waiting methods poll.
class StandIn {
public:
    // workDir holds the journal and the registry store (XDG_CONFIG_HOME).
    StandIn(const std::filesystem::path& workDir, std::vector<std::string> extra = {})
        : journalPath_(workDir / "journal.jsonl"), configHome_(workDir / "config")
    {
        // Port 0 lets the system pick a free port; the real one is learned from the child's first
        // output line.
        std::vector<std::string> args{APX_SIMULATOR_PATH, "--tree", standInTree().string(), "--journal",
                                      journalPath_.string(), "--address", "127.0.0.1:0"};
        args.insert(args.end(), extra.begin(), extra.end());
        start(args);
    }

    ~StandIn()
    {
        // waitExit sets pid_ to -1 once it has reaped the child, so no signal goes to a process id
        // that may since belong to another process. Otherwise waitpid blocks until the child has
        // ended, leaving no zombie.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (control_ >= 0)
            close(control_);
    }

    // A copy would signal the same child and close the same descriptor a second time.
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    const std::string& address() const { return address_; }
    const std::filesystem::path& configHome() const { return configHome_; }

    void control(const std::string& line)
    {
        std::string text = line + "\n";
        if (write(control_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("stand-in control input closed");
    }

    // Reads the whole file from the start each time; a journal that does not exist yet gives an
    // empty list. Parsing runs with exceptions off, so a line caught half written becomes a
    // discarded value instead of throwing.
    std::vector<nlohmann::json> journal() const
    {
        std::vector<nlohmann::json> lines;
        std::ifstream file(journalPath_, std::ios::binary);
        std::string line;
        while (std::getline(file, line))
            if (!line.empty())
                lines.push_back(nlohmann::json::parse(line, nullptr, false));
        return lines;
    }

    std::vector<nlohmann::json> journalOf(const std::string& kind) const
    {
        std::vector<nlohmann::json> found;
        // The is_object test must come first: it drops discarded lines, and value() throws on
        // anything that is not an object.
        for (auto& line : journal())
            if (line.is_object() && line.value("kind", "") == kind)
                found.push_back(line);
        return found;
    }

    // The first journal line of this kind that satisfies the test, waiting up to the timeout.
    std::optional<nlohmann::json> waitFor(const std::string& kind,
                                          std::function<bool(const nlohmann::json&)> test = nullptr,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(5)) const
    {
        // The loop looks before it checks the clock, so even a zero timeout examines the journal
        // once. Lines written before the call count as well, so a test that expects a second event
        // of the same kind must tell it apart through the predicate.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            for (auto& line : journalOf(kind))
                if (!test || test(line))
                    return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }

    // The exit status, or empty when it is still running after the timeout.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            int status = 0;
            // With WNOHANG the call returns 0 while the child is still running, which leads to
            // another round.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // A child that calls exit(3) yields 3; one ended by a signal has no exit status
                // and yields -1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }

private:
    void start(const std::vector<std::string>& args)
    {
        std::filesystem::create_directories(configHome_);
        int in[2], out[2];
        // Close-on-exec keeps these descriptors out of other programs the test process may launch.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        std::vector<std::string> env;
        // Drops an inherited XDG_CONFIG_HOME, compared over its 16 characters including the equals
        // sign, so that the value added below is the only one.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
                env.emplace_back(*e);
        env.push_back("XDG_CONFIG_HOME=" + configHome_.string());
        // These arrays only point into args and env, so env must be complete before envp is
        // filled: growing it later could move the strings.
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicates on descriptors 0 and 1 do not inherit close-on-exec, so they survive into
        // the new program.
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        int rc = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the child's ends. While it held out[1], a child that
        // died early would never produce end of file, and readListeningLine would sit out its
        // timeout.
        close(in[0]);
        close(out[1]);
        control_ = in[1];
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            throw std::runtime_error("stand-in did not start");
        }
        address_ = readListeningLine(out[0]);
        close(out[0]);
        // Set for this process, after the child's environment was built. With several instances
        // the latest one started wins, and the variable stays set after destruction.
        setenv("APX_SIM_ADDRESS", address_.c_str(), 1);
    }

    // Takes one byte at a time up to the first newline. The ten seconds apply to each byte, not to
    // the whole line; timeout, error and end of file all throw with the text read so far.
    static std::string readListeningLine(int fd)
    {
        std::string text;
        char c;
        while (text.find('\n') == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0 || read(fd, &c, 1) != 1)
                throw std::runtime_error("stand-in did not say where it listens: " + text);
            text += c;
        }
        const std::string prefix = "listening ";
        if (text.rfind(prefix, 0) != 0)
            throw std::runtime_error("unexpected stand-in output: " + text);
        return text.substr(prefix.size(), text.size() - prefix.size() - 1);
    }

    std::filesystem::path journalPath_;
    std::filesystem::path configHome_;
    pid_t pid_ = -1;
    int control_ = -1;
    std::string address_;
};

// Messages gathered by dispatching a connection.
struct Received {
    std::vector<SimConnectMessage> messages;

    // Static so that it can serve as a plain callback; context must point to the Received that
    // gathers the messages.
    static void collect(SimConnectRecv* message, uint32_t size, void* context)
    {
        auto* self = static_cast<Received*>(context);
        SimConnectMessage copy(size, static_cast<SimConnectRecvId>(message->id));
        // Copies all size bytes, header included, so the stored message does not depend on the
        // caller's buffer.
        std::memcpy(copy.buffer().data(), message, size);
        self->messages.push_back(std::move(copy));
    }

    // The pointers refer into messages, so collecting another message may invalidate them.
    std::vector<const SimConnectMessage*> ofKind(uint32_t id) const
    {
        std::vector<const SimConnectMessage*> found;
        for (const auto& m : messages)
            if (m.id() == id)
                found.push_back(&m);
        return found;
    }
};

} // namespace apx::test
