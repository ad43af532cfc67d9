#include "XvfbServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <utility>
#include <unistd.h>

namespace
{
/** Reads the display number that Xvfb writes, followed by a newline, once it is ready. */
std::string readDisplayNumber (int fd, BackgroundProcess& xvfb)
{
    std::string text;
    constexpr int timeoutMs = 30000;
    constexpr int sliceMs = 100;

    for (int waited = 0; waited < timeoutMs; waited += sliceMs)
    {
        pollfd request { fd, POLLIN, 0 };
        const auto ready = ::poll (&request, 1, sliceMs);

        if (ready < 0 && errno != EINTR)
            break;

        if (ready > 0)
        {
            char buffer[32];
            const auto n = ::read (fd, buffer, sizeof (buffer));

            if (n <= 0)
                break; // Xvfb closed its end without a number: it failed

            text.append (buffer, static_cast<size_t> (n));

            if (const auto newline = text.find ('\n'); newline != std::string::npos)
                return text.substr (0, newline);
        }
        else if (! xvfb.isRunning())
        {
            break;
        }
    }

    throw std::runtime_error ("Xvfb did not report a display (is the xvfb package installed?)");
}
} // namespace

XvfbServer::XvfbServer (int screenWidth, int screenHeight)
{
    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        throw std::runtime_error (std::string ("pipe failed: ") + std::strerror (errno));

    const auto readEnd = fds[0];
    auto writeEnd = fds[1];

    try
    {
        BackgroundProcess::Options options;
        options.inheritedDescriptor = writeEnd;

        // -noreset keeps the server up when its last client disconnects; without -nolisten tcp it
        // would also open a port.
        process = std::make_unique<BackgroundProcess> (
            std::vector<std::string> { "Xvfb", "-displayfd", std::to_string (writeEnd), "-screen", "0",
                                       std::to_string (screenWidth) + "x" + std::to_string (screenHeight) + "x24",
                                       "-nolisten", "tcp", "-noreset" },
            options);

        // Only Xvfb holds the write end now, so the pipe closes if Xvfb dies.
        ::close (std::exchange (writeEnd, -1));
        displayName = ":" + readDisplayNumber (readEnd, *process);
        ::close (readEnd);
    }
    catch (...)
    {
        ::close (readEnd);
        if (writeEnd >= 0)
            ::close (writeEnd);
        throw;
    }
}

XvfbServer::~XvfbServer() = default;
