// What a lighting program driving the keyboard through the lighting SDK costs and gets:
// marlo-gear on Qt's offscreen platform with --sdk-server and the emulated keyboard under USB
// timing; this program is the client and sets every key 60 times a second (default 30 s),
// each frame a colour of its own. It reports the frames the keyboard received per second as a
// ratio of what it can receive (the client's 60 or the link's rate, whichever is lower), the
// program's CPU, and the time from a client's update to the keyboard having the whole frame
// (median and worst, read by watching the emulated keyboard every millisecond). A timing
// program, not a Google Benchmark.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/KeyboardLightGrid.h"
#include "platform/UniqueFd.h"
#include "sdk/SdkProtocol.h"
#include "sdk/SdkWriter.h"
#include "sim/KeyboardDevice.h"
#include "sim/KeyboardModel.h"
#include "sim/SimCatalog.h"
#include "sim/SimServer.h"
#include "support/ChildProgram.h"
#include "support/FreePort.h"
#include "support/ProcessStats.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace p = marlo::sdk::protocol;

std::string Packet(uint32_t id, const std::string& body) {
    return marlo::sdk::SdkWriter::Packet(0, id, body);
}

// Every LED the same colour: red and green count the frame, blue marks it as the client's.
std::string Frame(uint32_t leds, uint32_t frame) {
    marlo::sdk::SdkWriter w;
    w.U32(0);
    w.U16(static_cast<uint16_t>(leds));
    for (uint32_t i = 0; i < leds; ++i) {
        w.Colour(static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8), 0x5A);
    }
    w.PatchU32(0, static_cast<uint32_t>(w.size()));
    return Packet(p::kUpdateLeds, w.bytes());
}

marlo::platform::UniqueFd Connect(uint16_t port) {
    for (int i = 0; i < 100; ++i) {
        marlo::platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

double Percentile(std::vector<double> values, double at) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(at * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string bin = MARLO_BIN_DIR;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    constexpr double kClientFps = 60;
    constexpr size_t kSlots = marlo::sim::KeyboardModel::kKeySlots;
    const size_t chunksPerFrame = (kSlots * 3 + 55) / 56;
    const double linkFps = 1000.0 / (2.0 * static_cast<double>(chunksPerFrame));
    uint32_t leds = 0;
    for (size_t light = 0; light < marlo::devices::KeyboardLightGrid::kPositions; ++light) {
        leds += marlo::devices::KeyboardLightGrid::CellOf(light) ? 1 : 0;
    }

    marlo::test::TempDir dir;
    mkdir((dir / "run").c_str(), 0700);
    marlo::sim::SimServer::Options options;
    options.usbTiming = true;
    marlo::sim::SimServer server(dir / "hid", options);
    server.Plug("keyboard", marlo::sim::SimCatalog::Create("keyboard"));
    const uint16_t port = marlo::test::FreeLoopbackPort();
    const pid_t pid = marlo::test::LaunchProgram(
        bin + "/marlo-gear",
        {"--hid-root", (dir / "hid").string(), "--sdk-server=127.0.0.1:" + std::to_string(port)},
        dir);
    sleep(4);  // started, the keyboard read
    marlo::platform::UniqueFd client = Connect(port);
    if (!client.valid()) {
        std::fprintf(stderr, "bench_sdk: the program's SDK server was not reached\n");
        kill(pid, SIGTERM);
        marlo::test::WaitProgram(pid);
        return 1;
    }
    // The client drives the keyboard; its answers are not read (it asks none).
    const std::string direct = Packet(p::kSetCustomMode, "");
    ::send(client.get(), direct.data(), direct.size(), MSG_NOSIGNAL);
    sleep(1);

    // The watcher: when the keyboard's frame shows a frame's colour at its last slot, that
    // frame has arrived whole.
    std::mutex lock;
    std::vector<Clock::time_point> sentAt(static_cast<size_t>(seconds * kClientFps) + 2);
    std::vector<double> latencies;
    std::atomic<bool> watching{true};
    std::atomic<uint32_t> sentFrames{0};
    std::thread watcher([&] {
        uint32_t last = 0;
        while (watching) {
            uint32_t seen = 0;
            server.WithDevice("keyboard", [&](marlo::sim::SimDevice& d) {
                const auto& frame = dynamic_cast<marlo::sim::KeyboardDevice&>(d).model().frame();
                for (size_t slot = frame.size() / 3; slot-- > 0;) {
                    if (frame[slot * 3 + 2] == 0x5A) {
                        seen = frame[slot * 3] | uint32_t{frame[slot * 3 + 1]} << 8;
                        break;
                    }
                }
            });
            if (seen != last && seen != 0 && seen <= sentFrames) {
                std::lock_guard guard(lock);
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sentAt[seen]).count());
                last = seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    const auto dump = [&] {
        const auto d = server.Dump("keyboard");
        return d ? (*d)["frameChunks"].asUInt64() : 0;
    };
    const double cpuBefore = marlo::test::CpuSeconds(pid);
    const uint64_t chunksBefore = dump();
    const auto start = Clock::now();
    const auto period = std::chrono::duration<double>(1.0 / kClientFps);
    for (uint32_t frame = 1; frame < sentAt.size() - 1; ++frame) {
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(period * (frame - 1)));
        const std::string packet = Frame(leds, frame);
        {
            std::lock_guard guard(lock);
            sentAt[frame] = Clock::now();
        }
        sentFrames = frame;
        ::send(client.get(), packet.data(), packet.size(), MSG_NOSIGNAL);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = marlo::test::CpuSeconds(pid) - cpuBefore;
    const uint64_t chunks = dump() - chunksBefore;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    watching = false;
    watcher.join();

    const double fps = static_cast<double>(chunks) / static_cast<double>(chunksPerFrame) / elapsed;
    const double reachable = std::min(kClientFps, linkFps);
    std::lock_guard guard(lock);
    std::printf("SDK client, every key at %.0f frames/s for %.0f s:\n", kClientFps, elapsed);
    std::printf("  frames to the keyboard %.1f/s of %.1f reachable (link %.1f): %.2f x\n", fps,
                reachable, linkFps, fps / reachable);
    std::printf("  program CPU %.2f %% of one core\n", 100.0 * cpu / elapsed);
    std::printf(
        "  update to keyboard: median %.1f ms, 99th %.1f ms, worst %.1f ms (%zu frames "
        "seen whole)\n",
        Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0),
        latencies.size());
    kill(pid, SIGTERM);
    marlo::test::WaitProgram(pid);
    return fps / reachable >= 0.9 ? 0 : 1;
}
