// The program's device paths on a real kernel: the simulator's devices served through uhid as
// real hidraw nodes, read through the real /dev and /sys. Run by scripts/kernel-run (the
// `kernel` label); on a machine without uhid every test fails at once and says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "devices/KeyboardKeyReader.h"
#include "hid/CommandChannel.h"
#include "hid/DeviceDiscovery.h"
#include "hid/DeviceSlots.h"
#include "hid/HidInterface.h"
#include "platform/AtomicFile.h"
#include "platform/MessageLoop.h"
#include "platform/MessageRegistry.h"
#include "sim/SimCatalog.h"
#include "sim/SimServer.h"
#include "support/PipedChild.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"
#include "support/Within.h"

namespace marlo {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const std::string kBin = MARLO_BIN_DIR;

using Result = test::ShellResult;

sim::SimServer::Options Uhid() {
    sim::SimServer::Options options;
    options.uhid = true;
    return options;
}

class KernelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/dev/uhid"))
            << "no /dev/uhid: these tests run under a booted kernel (scripts/kernel-run)";
    }
    // Plugs the same kinds on the kernel and on the simulator's own root, in the same order.
    void PlugBoth(const std::vector<std::string>& kinds) {
        for (const std::string& kind : kinds) {
            ASSERT_TRUE(kernel_.Plug(kind, sim::SimCatalog::Create(kind)))
                << kind << ": " << kernel_.plugError();
            ASSERT_TRUE(emulated_.Plug(kind, sim::SimCatalog::Create(kind))) << kind;
        }
    }
    // marloctl with its own data folder, on the kernel's nodes or the emulated root.
    Result Ctl(const std::string& args, bool onKernel) {
        const test::TempDir& data = onKernel ? kernelData_ : emulatedData_;
        const std::string root = onKernel ? "" : " --hid-root " + emulatedRoot_.path().string();
        return test::RunShell("XDG_DATA_HOME=" + data.path().string() + " MARLO_HID_ROOT= " + kBin +
                                  "/marloctl" + root + " " + args,
                              true);
    }
    // What the simulator's root adds to a path, taken away.
    std::string WithoutRoot(std::string text) {
        const std::string root = emulatedRoot_.path().string();
        for (size_t at; (at = text.find(root)) != std::string::npos;) {
            text.erase(at, root.size());
        }
        return text;
    }

    test::TempDir emulatedRoot_;
    test::TempDir kernelRoot_;  // the kernel server's control folder only
    test::TempDir kernelData_;
    test::TempDir emulatedData_;
    sim::SimServer kernel_{kernelRoot_.path(), Uhid()};
    sim::SimServer emulated_{emulatedRoot_.path()};
};

TEST_F(KernelTest, TheKernelsNodesListAsTheSimulatorsRoot) {
    PlugBoth({"keyboard-if0", "keyboard", "receiver", "headset", "mouse"});
    for (const char* command : {"hid list", "devices"}) {
        const Result real = Ctl(command, true);
        const Result emulated = Ctl(command, false);
        EXPECT_EQ(real.status, 0) << command << "\n" << real.out;
        EXPECT_EQ(real.out, WithoutRoot(emulated.out)) << command;
        EXPECT_NE(real.out.find("/dev/hidraw"), std::string::npos) << real.out;
    }
}

TEST_F(KernelTest, KeyboardCommandsReachTheFirmwareAsOnTheSimulator) {
    PlugBoth({"keyboard"});
    const auto factory = kernel_.Dump("keyboard");
    ASSERT_TRUE(factory);
    const char* const steps[] = {
        "keyboard show",
        "keyboard assign 64 200005",
        "keyboard assign 65 ctrl+key:F5",
        "keyboard apply",
        "keyboard lighting --mode 3 --color 1,2,3 --speed 0",
        "keyboard set polling-rate 2",
        "keyboard show",
    };
    for (const char* step : steps) {
        const Result real = Ctl(step, true);
        const Result emulated = Ctl(step, false);
        EXPECT_EQ(real.status, 0) << step << "\n" << real.out;
        EXPECT_EQ(real.out, emulated.out) << step;
    }
    const auto real = kernel_.Dump("keyboard");
    const auto emulated = emulated_.Dump("keyboard");
    ASSERT_TRUE(real && emulated);
    for (const char* member : {"keyTable", "settings", "macroMemory", "lastFrame", "status"}) {
        EXPECT_EQ((*real)[member], (*emulated)[member]) << member;
    }
    EXPECT_NE((*real)["keyTable"], (*factory)["keyTable"]) << "the assignments were written";
    EXPECT_NE((*real)["settings"], (*factory)["settings"]) << "the lighting was written";
}

TEST_F(KernelTest, PlugToAttachedOnTheRealNodes) {
    const uint32_t instance = platform::MessageRegistry::Register("Marlo Gear");
    hid::DeviceSlots slots;
    platform::MessageLoop loop;
    std::atomic<uint32_t> last{0};
    const platform::WindowHandle window =
        loop.CreateWindow([&](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
            last = m;
            return 0;
        });
    hid::DeviceDiscovery discovery(slots, loop, window, instance);
    discovery.SetRoot("/");
    ASSERT_TRUE(discovery.Start());
    auto waitFor = [&](uint32_t message) {
        const auto deadline = steady_clock::now() + std::chrono::seconds(10);
        while (last != message && steady_clock::now() < deadline) {
            loop.RunFor(1);
        }
        return last == message;
    };
    std::vector<double> ms;
    for (int round = 0; round < 20; ++round) {
        last = 0;
        const auto start = steady_clock::now();
        ASSERT_TRUE(kernel_.Plug("keyboard", sim::SimCatalog::Create("keyboard")));
        ASSERT_TRUE(waitFor(hid::DeviceDiscovery::kDeviceAttached)) << "round " << round;
        ms.push_back(
            std::chrono::duration<double, std::milli>(steady_clock::now() - start).count());
        last = 0;
        ASSERT_TRUE(kernel_.Unplug("keyboard"));
        ASSERT_TRUE(waitFor(hid::DeviceDiscovery::kDeviceDetached)) << "round " << round;
    }
    discovery.Stop(2000);
    std::sort(ms.begin(), ms.end());
    std::printf("plug to attached on the kernel, 20 plugs: median %.1f ms, worst %.1f ms\n",
                (ms[9] + ms[10]) / 2, ms.back());
    RecordProperty("plug_to_attached_median_ms", static_cast<int>(ms[10]));
}

TEST_F(KernelTest, TheProgramReadsTheKeyboardAndTheHeadsetOnTheRealNodes) {
    for (const char* kind : {"keyboard-if0", "keyboard", "headset"}) {
        ASSERT_TRUE(kernel_.Plug(kind, sim::SimCatalog::Create(kind))) << kernel_.plugError();
    }
    test::TempDir home;
    for (const char* folder : {"runtime", "data", "config"}) {
        std::filesystem::create_directory(home / folder);
    }
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    test::PipedChild program(
        {kBin + "/marlo-gear", "--debug", "--report-ready"},
        {"QT_QPA_PLATFORM=offscreen", "MARLO_HID_ROOT=", "MARLO_HEADSET_CARD=Dummy",
         "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
         "XDG_DATA_HOME=" + (home / "data").string(),
         "XDG_CONFIG_HOME=" + (home / "config").string()});
    ASSERT_TRUE(program.WaitForLine("ready", 60000)) << program.Stderr();
    EXPECT_TRUE(test::Within(30000, [&] {
        const std::string& said = program.Stderr();
        return said.find("device read: keyboard") != std::string::npos &&
               said.find("device read: HD") != std::string::npos;
    })) << program.Stderr();
    EXPECT_EQ(program.Stderr().find("cannot be reached"), std::string::npos)
        << "the headset's sound card is found too";
    EXPECT_GT(kernel_.Dump("keyboard").value_or(Json::Value())["requests"].asUInt(), 0u);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(20000), 0) << program.Stderr();
}

std::string CommandPath(const std::string& node) {
    return "/dev/" + node + "#vid_320f&pid_5055&mi_01&col04";
}

TEST_F(KernelTest, RemovalEndsAWaitingReadAndAWriteAndPluggingAgainWorks) {
    const auto node = kernel_.Plug("keyboard", sim::SimCatalog::Create("keyboard"));
    ASSERT_TRUE(node) << kernel_.plugError();
    hid::HidInterface hid;
    ASSERT_TRUE(hid.Open(CommandPath(*node), true, true, true, false));
    uint8_t buffer[64];
    uint32_t got = 0;
    std::thread unplug([&] {
        std::this_thread::sleep_for(milliseconds(100));
        kernel_.Unplug("keyboard");
    });
    const auto start = steady_clock::now();
    EXPECT_EQ(hid.Read(buffer, sizeof buffer, &got, 5000), 0);
    unplug.join();
    EXPECT_LT(steady_clock::now() - start, milliseconds(2000)) << "not the read's whole wait";
    EXPECT_EQ(hid.lastReadFailure(), hid::HidInterface::Failure::kDisconnected);
    std::vector<uint8_t> request(64, 0);
    request[0] = 0x04;
    request[1] = 0x01;
    EXPECT_EQ(hid.Write(request.data(), 64, &got, 1000), 0);
    EXPECT_EQ(hid.lastWriteFailure(), hid::HidInterface::Failure::kDisconnected);
    EXPECT_FALSE(hid::HidInterface::IsPresent(CommandPath(*node)));
    hid.Close();

    const auto again = kernel_.Plug("keyboard", sim::SimCatalog::Create("keyboard"));
    ASSERT_TRUE(again);
    hid::CommandChannel channel;
    channel.SetTimeouts(1000, 1000);
    ASSERT_TRUE(channel.OpenInterface(hid::CommandChannel::Path::kCable, CommandPath(*again)));
    channel.SetConnected(true);
    EXPECT_EQ(channel.Begin(), hid::kResultOk);
}

// As an ordinary user (nobody) the keyboard's and the headset's root-only nodes are refused,
// and marloctl and the program say which node and what grants it; with the package's udev
// rule, udev tags exactly those nodes for the person at the seat.
TEST_F(KernelTest, AUserWithoutAccessIsToldWhichNodeAndWhatGrantsIt) {
    std::vector<std::string> nodes;
    for (const char* kind : {"keyboard-if0", "keyboard", "headset", "mouse"}) {
        const auto node = kernel_.Plug(kind, sim::SimCatalog::Create(kind));
        ASSERT_TRUE(node) << kernel_.plugError();
        nodes.push_back("/dev/" + *node);
    }
    test::TempDir home;
    ASSERT_EQ(chown(home.path().c_str(), 65534, 65534), 0);
    const std::string asNobody = "env HOME=" + home.path().string() +
                                 " XDG_DATA_HOME=" + home.path().string() +
                                 " XDG_RUNTIME_DIR=" + home.path().string() +
                                 " MARLO_HID_ROOT= setpriv --reuid=65534 --regid=65534 "
                                 "--clear-groups ";
    const auto refusal = [](const std::string& node) {
        return node + " may not be opened by this user: the package's udev rule";
    };
    const Result devices = test::RunShell(asNobody + kBin + "/marloctl devices", true);
    EXPECT_EQ(devices.status, 1) << devices.out;
    // The keyboard's command interface and the headset (the keyboard's key interface is read
    // only once its command interface is open).
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_NE(devices.out.find(refusal(nodes[i])), std::string::npos) << devices.out;
    }
    EXPECT_EQ(devices.out.find(refusal(nodes[3])), std::string::npos) << "not the mouse's";
    const Result show = test::RunShell(asNobody + kBin + "/marloctl keyboard show", true);
    EXPECT_NE(show.status, 0);
    EXPECT_NE(show.out.find(refusal(nodes[1])), std::string::npos) << show.out;

    test::PipedChild program(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
         kBin + "/marlo-gear", "--report-ready"},
        {"QT_QPA_PLATFORM=offscreen", "MARLO_HID_ROOT=", "HOME=" + home.path().string(),
         "XDG_RUNTIME_DIR=" + home.path().string(), "XDG_DATA_HOME=" + home.path().string(),
         "XDG_CONFIG_HOME=" + home.path().string()});
    ASSERT_TRUE(program.WaitForLine("ready", 60000)) << program.Stderr();
    EXPECT_TRUE(test::Within(30000, [&] {
        return program.Stderr().find("marlo-gear: " + refusal(nodes[1])) != std::string::npos;
    })) << program.Stderr();
    program.Signal(SIGTERM);
    program.Wait(20000);

    // The package's rule, as udev reads it on these nodes.
    std::filesystem::create_directories("/run/udev/rules.d");
    std::filesystem::copy_file(MARLO_SOURCE_DIR "/packaging/70-marlo-gear.rules",
                               "/run/udev/rules.d/70-marlo-gear.rules",
                               std::filesystem::copy_options::overwrite_existing);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string sysfs = "/sys/class/hidraw/" + nodes[i].substr(5);
        const Result test = test::RunShell("udevadm test " + sysfs, true);
        const bool tagged = std::regex_search(test.out, std::regex("\nTAGS=[^\n]*:uaccess:"));
        EXPECT_EQ(tagged, i < 3) << nodes[i] << "\n" << test.out;
    }
    std::filesystem::remove("/run/udev/rules.d/70-marlo-gear.rules");
}

// A command request as the channel frames it: report 4, the command, its checksum.
std::vector<uint8_t> Request(uint8_t command) {
    std::vector<uint8_t> r(64, 0);
    r[0] = 4;
    r[1] = command;
    r[3] = command;
    return r;
}

// A keyboard that takes nothing written to it holds its writer in write() until it takes the
// report (with the set-report quirk kernel-run's suite loads, as a USB endpoint holds it); the
// headset's exchange on another thread goes on meanwhile.
TEST_F(KernelTest, AWriteHeldByOneDeviceLeavesAnotherDevicesExchangeFree) {
    const auto keyboard = kernel_.Plug("keyboard", sim::SimCatalog::Create("keyboard"));
    const auto headset = kernel_.Plug("headset", sim::SimCatalog::Create("headset"));
    ASSERT_TRUE(keyboard && headset);
    hid::HidInterface keyboardHid;
    hid::HidInterface headsetHid;
    ASSERT_TRUE(keyboardHid.Open(CommandPath(*keyboard), true, true, true, false));
    ASSERT_TRUE(
        headsetHid.Open("/dev/" + *headset + "#vid_0c76&pid_1630&mi_03", true, true, true, false));

    ASSERT_TRUE(kernel_.Stall("keyboard", 3000));
    std::atomic<bool> keyboardWritten{false};
    std::atomic<pid_t> writerThread{0};
    std::thread writer([&] {
        writerThread = gettid();
        const auto request = Request(0x01);
        uint32_t n = 0;
        keyboardHid.Write(request.data(), 64, &n, 10000);
        keyboardWritten = true;
    });
    // The writer is inside write() (system call 1), held by the kernel.
    ASSERT_TRUE(test::Within(5000, [&] {
        const std::string syscall =
            platform::ReadWholeFile(
                "/proc/self/task/" + std::to_string(writerThread.load()) + "/syscall", 4096)
                .value_or("");
        return writerThread != 0 && syscall.starts_with("1 ");
    }));
    const auto request = Request(0x01);
    uint32_t n = 0;
    ASSERT_EQ(headsetHid.Write(request.data(), 64, &n, 2000), 1);
    uint8_t answer[64];
    ASSERT_EQ(headsetHid.Read(answer, sizeof answer, &n, 2000), 1) << "the headset answered";
    EXPECT_FALSE(keyboardWritten) << "while the keyboard's write was still held";
    writer.join();
    EXPECT_TRUE(keyboardWritten);
    EXPECT_TRUE(test::Within(5000, [&] {
        return kernel_.Dump("keyboard").value_or(Json::Value())["requests"].asUInt() == 1;
    })) << "taken when the stall ended";
}

TEST_F(KernelTest, KeysOnTheBootInterfaceReachTheKeyReader) {
    ASSERT_TRUE(kernel_.Plug("keyboard-if0", sim::SimCatalog::Create("keyboard-if0")));
    const auto command = kernel_.Plug("keyboard", sim::SimCatalog::Create("keyboard"));
    ASSERT_TRUE(command);
    const auto keys = devices::KeyboardKeyReader::FindKeyInterface(CommandPath(*command));
    ASSERT_TRUE(keys) << "interface 0 found beside the command interface";
    std::atomic<int> pressed{-1};
    devices::KeyboardKeyReader reader;
    ASSERT_TRUE(reader.Start(*keys, [&](int position) { pressed = position; }));
    // A report sent before the reader's handle is open is lost, as on a real keyboard.
    ASSERT_TRUE(test::Within(5000, [&] {
        return kernel_.Dump("keyboard-if0").value_or(Json::Value())["handles"].asUInt() > 0;
    }));
    // Usage 0x04 (A) down and up, as the boot keyboard sends it: no report ID.
    ASSERT_TRUE(kernel_.SendInput("keyboard-if0", {0, 0, 0x04, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(kernel_.SendInput("keyboard-if0", sim::Report(8, 0)));
    EXPECT_TRUE(test::Within(5000, [&] { return pressed >= 0; })) << "the press was read";
    reader.Stop();
}

}  // namespace
}  // namespace marlo
