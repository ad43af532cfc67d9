#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/** A program that a test starts and that must not outlive it: the child gets SIGTERM when the test
    process dies, however it dies, and the destructor stops it (SIGTERM, then SIGKILL).

    Free of JUCE and X11 so that the GUI test program's main() can start the X server before JUCE
    runs. Throws std::runtime_error when the program cannot be started. */
class BackgroundProcess
{
public:
    struct Options
    {
        /** "NAME=value" entries that replace or add to the test's own environment. */
        std::vector<std::string> environment;

        /** A descriptor of the test that the child keeps open under the same number, or -1. */
        int inheritedDescriptor = -1;

        /** Sends the child's standard output and error to /dev/null. */
        bool quiet = true;
    };

    /** Starts command[0] (looked up in PATH unless it contains a slash) with the other entries as
        its arguments. */
    BackgroundProcess (const std::vector<std::string>& command, const Options& options);
    ~BackgroundProcess();

    BackgroundProcess (const BackgroundProcess&) = delete;
    BackgroundProcess& operator= (const BackgroundProcess&) = delete;

    [[nodiscard]] pid_t getPid() const noexcept { return pid; }

    /** False once the child has exited (and been reaped). */
    [[nodiscard]] bool isRunning();

    /** Stops the child now; safe to call more than once. */
    void stop();

private:
    pid_t pid = -1;
};
