/*
 * Starts programs with posix_spawnp and follows them with waitpid. ChildProcess and commandOutput
 * both go through spawn, which merges the environment and sets up the child's folder and output.
 * ChildProcess then polls until the child has ended and keeps the decoded status. Once that is
 * stored the pid has been reaped and may belong to another process, so no more signals go to it.
 */
#include "tests/e2e/process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace apx::test {

namespace {

// A map keyed by name lets a change replace the inherited entry instead of adding a second one.
// The split is at the first '=', so "A=b=c" gives the name A and the value "b=c".
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> all;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            all[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value.empty())
            all.erase(name);
        else
            all[name] = value;
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : all)
        result.push_back(name + "=" + value);
    return result;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the spawn call is
// done. The closing null is how argv and envp mark their end.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// An end by signal 9 gives -1009, which can't be mistaken for an exit status of 0 to 255.
int decodedStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -1000 - WTERMSIG(status);
}

pid_t spawn(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
            const fs::path& folder, const fs::path& output, int stdoutFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the actions in the order they are added: after this one, a relative
    // output path is resolved in `folder`.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    } else if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Comes after the open, so that standard error shares the file just opened.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    std::vector<std::string> args = arguments;
    std::vector<std::string> env = mergedEnvironment(environment);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment, const fs::path& folder,
                           const fs::path& output, int stdoutFd)
    : pid_(spawn(arguments, environment, folder, output, stdoutFd))
{
}

ChildProcess::~ChildProcess()
{
    if (running()) {
        signal(SIGKILL);
        waitFor(std::chrono::seconds(5));
    }
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The child is asked before the clock is read, so even a limit of 0 notices one that has
    // ended.
    while (!status_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = decodedStatus(status);
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

bool ChildProcess::running()
{
    return !waitFor(std::chrono::milliseconds(0));
}

void ChildProcess::signal(int number)
{
    if (!status_)
        kill(pid_, number);
}

std::string commandOutput(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = spawn(arguments, environment, fs::current_path(), {}, fds[1]);
    // The parent's write end must be closed, or the read loop would never see the end of the pipe.
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child blocked on a full pipe would never end.
    waitpid(pid, &status, 0);
    return output;
}

fs::path buildFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

} // namespace apx::test
