// What the keyboard's lighting costs the program: marlo-gear on Qt's offscreen platform with
// the emulated keyboard under USB timing, one run per mode family (a still mode, an animated
// one, a reactive one with no keys pressed, the music mode without sound, and the host
// animation streamed as fast as the link allows). Each run reports the program's CPU over a
// span (default 20 s: shorter spans are noisy) and, for the streamed mode, the frames the
// keyboard received per second against what the link allows (⌈slots·3 / 56⌉ exchanges of 2 ms
// per frame). A second argument runs only the family of that mode. With --x11 first, the
// program runs on a real X server (Xvfb) instead: the animated modes and the stream with its
// window shown under the pointer, then the animated modes hidden in the notification area. With
// --one-cpu as well, everything (the bench's simulated keyboard, the X server and the program)
// runs on one processor: on a virtual machine a wake-up sent to another, idle, virtual processor
// costs several times what it costs on the same one, and the stream wakes the program hundreds
// of times a second, so its figure moves with where the scheduler puts the threads. A timing
// program, not a Google Benchmark.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "XvfbDisplay.h"

#include "sim/KeyboardModel.h"
#include "sim/SimCatalog.h"
#include "sim/SimServer.h"
#include "support/ChildProgram.h"
#include "support/ProcessStats.h"
#include "support/TempDir.h"

namespace {

uint64_t FrameChunks(marlo::sim::SimServer& server) {
    const auto dump = server.Dump("keyboard");
    return dump ? (*dump)["frameChunks"].asUInt64() : 0;
}

struct Run {
    const char* name;
    int mode;
};

// What the program is started on: Qt's offscreen platform, or a real X server with its window
// shown (under the pointer) or hidden in the notification area.
struct Screen {
    const char* label;  // put before each run's name
    marlo::bench::XvfbDisplay* display;
    bool hidden;
};

// One run of a mode: the program's CPU share and, while it streams, the frames sent a second.
// False when the mode could not be set.
bool Measure(const Run& f, const Screen& screen, int seconds) {
    const std::string bin = MARLO_BIN_DIR;
    constexpr size_t kSlots = marlo::sim::KeyboardModel::kKeySlots;
    const size_t chunksPerFrame = (kSlots * 3 + 55) / 56;
    const double linkFps = 1000.0 / (2.0 * static_cast<double>(chunksPerFrame));
    marlo::test::TempDir dir;
    mkdir((dir / "run").c_str(), 0700);
    marlo::sim::SimServer::Options options;
    options.usbTiming = true;
    marlo::sim::SimServer server(dir / "hid", options);
    server.Plug("keyboard", marlo::sim::SimCatalog::Create("keyboard"));
    server.Plug("keyboard-if0", marlo::sim::SimCatalog::Create("keyboard-if0"));
    const std::string root = (dir / "hid").string();
    // The mode goes into the profile first; the program then starts in it.
    if (marlo::test::WaitProgram(marlo::test::LaunchProgram(
            bin + "/marloctl",
            {"--hid-root", root, "keyboard", "lighting", "--mode", std::to_string(f.mode)}, dir)) !=
        0) {
        std::fprintf(stderr, "%s: marloctl could not set the mode\n", f.name);
        return false;
    }
    std::vector<std::pair<std::string, std::string>> environment;
    if (screen.display != nullptr) {
        environment = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", screen.display->name()}};
    }
    const pid_t pid =
        marlo::test::LaunchProgram(bin + "/marlo-gear", {"--hid-root", root}, dir, environment);
    sleep(4);  // started, the keyboard read, the thread running
    if (screen.display != nullptr && screen.hidden) {
        // The keyboard's arrival brought the window to the front: closed, it goes back to
        // the notification area.
        if (!screen.display->CloseWindow("Marlo Gear")) {
            std::fprintf(stderr, "%s: the window could not be closed\n", f.name);
        }
        sleep(1);
    } else if (screen.display != nullptr) {
        // The window opens in the middle of the screen: the pointer goes over it, as a
        // person's would while they look at the lighting.
        screen.display->PointerTo(0, 0);
        screen.display->PointerTo(800, 500);
        sleep(1);
    }
    const double cpuBefore = marlo::test::CpuSeconds(pid);
    const uint64_t chunksBefore = FrameChunks(server);
    sleep(static_cast<unsigned>(seconds));
    const double cpu = marlo::test::CpuSeconds(pid) - cpuBefore;
    const uint64_t chunks = FrameChunks(server) - chunksBefore;
    if (waitpid(pid, nullptr, WNOHANG) != 0) {
        std::fprintf(stderr, "%s: the program ended during the run\n", f.name);
        return false;
    }
    const double fps = static_cast<double>(chunks) / static_cast<double>(chunksPerFrame) /
                       static_cast<double>(seconds);
    const std::string name = std::string(screen.label) + f.name;
    std::printf("%-48s CPU %5.2f %% of one core", name.c_str(), 100.0 * cpu / seconds);
    if (chunks > 0) {
        std::printf(", %.1f frames/s sent (link allows %.1f: %.2f x)", fps, linkFps, fps / linkFps);
    }
    std::printf("\n");
    std::fflush(stdout);
    kill(pid, SIGTERM);
    marlo::test::WaitProgram(pid);
    return true;
}

// This process, and so every thread and program it starts later, on the first processor it may
// use. False, said, when that cannot be had.
bool PinToOneCpu() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::perror("sched_getaffinity");
        return false;
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) {
            continue;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) {
            std::perror("sched_setaffinity");
            return false;
        }
        std::printf("(the bench, its X server and the program all on processor %d)\n", cpu);
        return true;
    }
    std::fprintf(stderr, "no processor to run on\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool x11 = false;
    bool oneCpu = false;
    while (!args.empty() && (args.front() == "--x11" || args.front() == "--one-cpu")) {
        (args.front() == "--x11" ? x11 : oneCpu) = true;
        args.erase(args.begin());
    }
    if (oneCpu && !PinToOneCpu()) {
        return 1;
    }
    const int seconds = !args.empty() ? std::atoi(args[0].c_str()) : 20;
    const int onlyMode = args.size() > 1 ? std::atoi(args[1].c_str()) : -1;  // one family
    const auto wanted = [onlyMode](const Run& f) { return onlyMode < 0 || f.mode == onlyMode; };
    int status = 0;
    if (!x11) {
        const Run families[] = {
            {"static (3)", 3},
            {"animated: wave (1)", 1},
            {"reactive, idle (6)", 6},
            {"music, no sound (29)", 29},
            {"host animation, streamed (30)", 30},
        };
        for (const Run& f : families) {
            if (wanted(f) && !Measure(f, {"", nullptr, false}, seconds)) {
                status = 1;
            }
        }
        return status;
    }
    const Run animated[] = {
        {"wave (1)", 1},
        {"breathing (2)", 2},
        {"blink (4)", 4},
        {"ripple (5)", 5},
    };
    {
        marlo::bench::XvfbDisplay display(1600, 1000);
        if (!display.ok()) {
            std::fprintf(stderr, "Xvfb could not be started\n");
            return 1;
        }
        for (const Run& f : animated) {
            if (wanted(f) && !Measure(f, {"X11, window shown: ", &display, false}, seconds)) {
                status = 1;
            }
        }
        const Run streamed{"host animation, streamed (30)", 30};
        if (wanted(streamed) &&
            !Measure(streamed, {"X11, window shown: ", &display, false}, seconds)) {
            status = 1;
        }
    }
    marlo::bench::XvfbDisplay display(1600, 1000);
    if (!display.ok() || !display.OfferTray()) {
        std::fprintf(stderr, "Xvfb with a notification area could not be had\n");
        return 1;
    }
    for (const Run& f : animated) {
        if (wanted(f) && !Measure(f, {"X11, window hidden: ", &display, true}, seconds)) {
            status = 1;
        }
    }
    return status;
}
