/*
 * Starts a program as a child process with fork and execve, tracks it by pid, and lets a test poll
 * it or stop it. The constructor resolves the program's path and builds its argument and
 * environment arrays in the parent. Between fork and exec the child only arms its parent-death
 * signal, optionally redirects its standard streams, and closes descriptors. isRunning reaps the
 * child without blocking and sets pid to -1 once it has exited. stop sends SIGTERM, waits, then
 * escalates to SIGKILL. The destructor calls stop, and -1 in pid means there is no child left to
 * wait for.
 */
#include "BackgroundProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// Each PATH entry is tried in order. For "/a:/b" the loop tries "/a/name" (start 0, end 2), then
// "/b/name" (start 3, end 5), then ends at start 6. The first candidate that is a regular file the
// caller may execute wins.
std::string findProgram (const std::string& name)
{
    if (name.find ('/') != std::string::npos)
        return name;

    const char* path = std::getenv ("PATH");
    // Used only when PATH is unset.
    std::string directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";

    for (size_t start = 0; start <= directories.size();)
    {
        const auto end = std::min (directories.find (':', start), directories.size());
        const auto candidate = directories.substr (start, end - start) + "/" + name;

        struct stat info {};
        if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;

        start = end + 1;
    }

    throw std::runtime_error ("cannot find the program " + name + " in PATH");
}

// Keeps each variable of this process that no change names, then appends every change in the order
// given; "NAME=a" in the environment is dropped when the changes hold "NAME=b".
std::vector<std::string> mergedEnvironment (const std::vector<std::string>& changes)
{
    std::vector<std::string> result;

    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string current (*entry);
        // The name keeps its '=' so that a change to "PATH" does not also match "PATHEXT=".
        const auto name = current.substr (0, current.find ('=') + 1);
        bool replaced = false;

        for (const auto& change : changes)
            replaced = replaced || change.compare (0, name.size(), name) == 0;

        if (! replaced)
            result.push_back (current);
    }

    result.insert (result.end(), changes.begin(), changes.end());
    return result;
}
} // namespace

BackgroundProcess::BackgroundProcess (const std::vector<std::string>& command, const Options& options)
{
    if (command.empty())
        throw std::runtime_error ("no program to start");

    // Everything the child needs is prepared here: between fork and exec a child of a
    // multi-threaded process may only make async-signal-safe calls.
    const auto program = findProgram (command.front());
    const auto environment = mergedEnvironment (options.environment);

    // The pointers refer into command and environment, which outlive the fork in the parent; the
    // child reaches execve with its own copy of that memory.
    std::vector<char*> argv, envp;
    for (const auto& argument : command)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);
    for (const auto& variable : environment)
        envp.push_back (const_cast<char*> (variable.c_str()));
    envp.push_back (nullptr);

    // Taken before the fork so the child can tell afterwards whether the process that started it
    // has already gone.
    const auto parent = ::getpid();
    const auto maxDescriptor = static_cast<int> (std::min (::sysconf (_SC_OPEN_MAX), 4096L));

    pid = ::fork();

    if (pid < 0)
        throw std::runtime_error (std::string ("fork failed: ") + std::strerror (errno));

    // The child leaves through _exit so that no exit handlers or destructors of the test run in
    // this copy of the process.
    if (pid == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) // the test died before the line above
            ::_exit (127);

        if (options.quiet)
        {
            const auto devNull = ::open ("/dev/null", O_RDWR);
            ::dup2 (devNull, STDIN_FILENO);
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
        }

        // Closes every descriptor from 3 upward except the one the caller asked to keep, so the
        // child holds none of the test's other files or sockets.
        for (int fd = 3; fd < maxDescriptor; ++fd)
            if (fd != options.inheritedDescriptor)
                ::close (fd);

        // Clearing the descriptor flags removes FD_CLOEXEC, so this descriptor stays open across
        // execve under the same number.
        if (options.inheritedDescriptor >= 0)
            ::fcntl (options.inheritedDescriptor, F_SETFD, 0);

        ::execve (program.c_str(), argv.data(), envp.data());
        ::_exit (127);
    }
}

BackgroundProcess::~BackgroundProcess()
{
    stop();
}

bool BackgroundProcess::isRunning()
{
    if (pid <= 0)
        return false;

    int status = 0;
    // waitpid returns the pid only once the child has exited and been reaped; a return of 0 means
    // it is still running.
    if (::waitpid (pid, &status, WNOHANG) == pid)
    {
        pid = -1;
        return false;
    }

    return true;
}

void BackgroundProcess::stop()
{
    if (! isRunning())
        return;

    ::kill (pid, SIGTERM);

    // 200 checks at 10 ms intervals give the child about two seconds to exit after SIGTERM.
    for (int i = 0; i < 200; ++i)
    {
        if (! isRunning())
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
    // Resetting pid makes later calls to isRunning and stop return at once.
    pid = -1;
}
