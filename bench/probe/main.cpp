// drovik-bench-probe: starts a program and times, from the moment it is started, when given
// colours first appear on screen, by grabbing screen pixels at a fixed interval. It watches what
// the program shows, not what the program says about itself.
//
//   drovik-bench-probe [--every MS] [--timeout MS] [--settle MS] [--log FILE]
//                      --mark NAME X,Y,W,H CONDITIONS [--mark ...] [-- PROGRAM ARGS...]
//
// Prints "started MS" (the monotonic clock's milliseconds at the program's start) and "pid N" once
// the program runs, then per mark, in order, "NAME MS X,Y,W,H" (milliseconds since the start; the
// box holds the pixels of the mark's first hue) or "missed NAME", and "exited STATUS" when the
// program ends. The program's own output goes to FILE (default: nowhere).
// Without a program it only waits for the marks, timed from its own start. It stays until the
// program ends and passes SIGTERM and SIGINT on to it. Exit status 0 when every mark was reached.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "colour_mark.h"
#include "screen_grabber.h"

extern char **environ;

namespace {

volatile sig_atomic_t childPid = 0;

void forwardSignal(int signal) {
    if (childPid > 0)
        kill(childPid, signal);
}

double nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void sleepUntil(double ms) {
    timespec until{};
    until.tv_sec = time_t(ms / 1e3);
    until.tv_nsec = long((ms - static_cast<double>(until.tv_sec) * 1e3) * 1e6);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

struct Options {
    double everyMs = 5;
    double timeoutMs = 30000;
    double settleMs = 0;
    std::string log = "/dev/null";
    std::vector<ColourMark> marks;
    std::vector<char *> program;
    std::optional<Hue> bandHue;
    Region bandRegion;
};

int usage(const std::string &problem) {
    std::fprintf(
        stderr,
        "drovik-bench-probe: %s\nusage: drovik-bench-probe [--every MS] [--timeout MS] "
        "[--settle MS] [--log FILE] --mark NAME X,Y,W,H CONDITIONS ... [-- PROGRAM ARGS...]\n"
        "       drovik-bench-probe --bands HUE X,Y,W,H\n",
        problem.c_str());
    return 2;
}

bool parseNumber(const char *text, double &value) {
    char *end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= 0;
}

// Returns an exit status when the arguments are unusable.
std::optional<int> parseOptions(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            options.program.assign(argv + i + 1, argv + argc);
            break;
        }
        if (argument == "--mark") {
            if (i + 3 >= argc)
                return usage("--mark needs NAME, a region and conditions");
            std::string error;
            const std::optional<ColourMark> mark =
                parseMark(argv[i + 1], argv[i + 2], argv[i + 3], error);
            if (!mark)
                return usage(error);
            options.marks.push_back(*mark);
            i += 3;
            continue;
        }
        if (argument == "--bands") {
            const std::optional<Hue> hue = i + 1 < argc ? hueNamed(argv[i + 1]) : std::nullopt;
            const std::optional<Region> region =
                i + 2 < argc ? parseRegion(argv[i + 2]) : std::nullopt;
            if (!hue || !region)
                return usage("--bands needs a hue (cyan, green, red) and a region X,Y,W,H");
            options.bandHue = hue;
            options.bandRegion = *region;
            i += 2;
            continue;
        }
        if (argument == "--log") {
            if (i + 1 >= argc)
                return usage("--log needs a file");
            options.log = argv[++i];
            continue;
        }
        double *target = argument == "--every"     ? &options.everyMs
                         : argument == "--timeout" ? &options.timeoutMs
                         : argument == "--settle"  ? &options.settleMs
                                                   : nullptr;
        if (!target)
            return usage("unknown argument " + argument);
        if (i + 1 >= argc || !parseNumber(argv[i + 1], *target))
            return usage(argument + " needs a number of milliseconds");
        ++i;
    }
    if (options.marks.empty() == !options.bandHue)
        return usage("give either --mark or --bands");
    if (options.everyMs <= 0)
        return usage("--every must be above 0");
    options.program.push_back(nullptr);
    return std::nullopt;
}

bool childEnded(int *status) {
    return childPid > 0 && waitpid(childPid, status, WNOHANG) == childPid;
}

void reportExit(int status) {
    std::printf("exited %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    childPid = 0;
}

} // namespace

int main(int argc, char **argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (const std::optional<int> failure = parseOptions(argc, argv, options))
        return *failure;

    ScreenGrabber grabber;
    if (!grabber.error().empty()) {
        std::fprintf(stderr, "drovik-bench-probe: %s\n", grabber.error().c_str());
        return 2;
    }

    if (options.bandHue) {
        const uint32_t *pixels = grabber.grab(options.bandRegion);
        if (!pixels)
            return usage("cannot read the screen");
        for (const Band &band : hueBands(*options.bandHue, options.bandRegion, pixels))
            std::printf("%d %d\n", band.top, band.height);
        return 0;
    }

    struct sigaction forward {};
    forward.sa_handler = forwardSignal;
    sigaction(SIGTERM, &forward, nullptr);
    sigaction(SIGINT, &forward, nullptr);

    const double start = nowMs();
    if (options.program.size() > 1) {
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, options.log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = 0;
        const int failure = posix_spawnp(&pid, options.program[0], &output, nullptr,
                                         options.program.data(), environ);
        posix_spawn_file_actions_destroy(&output);
        if (failure) {
            std::fprintf(stderr, "drovik-bench-probe: cannot start %s: %s\n", options.program[0],
                         std::strerror(failure));
            return 2;
        }
        childPid = pid;
        std::printf("started %.1f\npid %d\n", start, pid);
    }

    int status = 0;
    bool allReached = true;
    double tick = start;
    for (const ColourMark &mark : options.marks) {
        const double deadline = nowMs() + options.timeoutMs;
        double reachedAt = -1;
        Region bounds;
        while (childPid >= 0) {
            if (childEnded(&status)) {
                reportExit(status);
                childPid = -1;
                break;
            }
            const double grabbedAt = nowMs();
            const uint32_t *pixels = grabber.grab(mark.region);
            if (pixels) {
                const MarkResult result = evaluate(mark, pixels);
                if (reachedAt < 0 && result.reached)
                    reachedAt = grabbedAt;
                if (reachedAt >= 0)
                    bounds = united(bounds, result.bounds);
            }
            if (reachedAt >= 0 && grabbedAt - reachedAt >= options.settleMs)
                break;
            if (reachedAt < 0 && grabbedAt > deadline)
                break;
            // Ticks keep their phase; a late grab skips the ticks it overran.
            const double now = nowMs();
            while (tick <= now)
                tick += options.everyMs;
            sleepUntil(tick);
        }
        if (reachedAt < 0) {
            std::printf("missed %s\n", mark.name.c_str());
            allReached = false;
            break;
        }
        std::printf("%s %.1f %d,%d,%d,%d\n", mark.name.c_str(), reachedAt - start, bounds.x,
                    bounds.y, bounds.width, bounds.height);
    }

    if (childPid > 0) {
        while (waitpid(childPid, &status, 0) < 0 && errno == EINTR) {
        }
        reportExit(status);
    }
    return allReached ? 0 : 1;
}
