#include "platform/sdl/video_probe_apart.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/video_probe.h"
#include "platform/stop_signals.h"

namespace {

// The probe's answer on the pipe: '1' for the processor's path or '0', then the reason.
void answer(int fd, const VideoProbe& probe) {
    const std::string text = (probe.cpu ? "1" : "0") + probe.why;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

VideoProbe probeVideoApart() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {true, "no pipe to ask a renderer through"};
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return {true, "no process to try a renderer in"};
    }
    if (child == 0) {
        close(fds[0]);
        std::string error;
        answer(fds[1], startSdlVideo(error) ? probeVideo() : VideoProbe{true, error});
        _exit(0); // nothing of the program's own is flushed or destroyed twice
    }
    close(fds[1]);
    std::string text;
    char buffer[256];
    // A stop signal gives up the wait (the read is interrupted by it), and the probe with it.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR && stopSignalReceived() == 0) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (stopSignalReceived() != 0) kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // A driver that brought the probe down is no renderer to draw with.
    if (text.empty()) return {true, "the renderer's probe ended without an answer"};
    return {text[0] == '1', text.substr(1)};
}
