// The outside hook on the kernel's own input devices: a uinput keyboard and mouse, read
// through /dev/input as the desktop's devices are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hook/DeviceHook.h"
#include "platform/MessageRegistry.h"
#include "platform/UniqueFd.h"
#include "support/Within.h"
#include "ui/HeadlessBackend.h"

namespace marlo {
namespace {

// A keyboard with a mouse's buttons and movement, made through /dev/uinput.
class UinputDevice {
  public:
    UinputDevice() : fd_(open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (!fd_.valid()) {
            return;
        }
        const int fd = fd_.get();
        ioctl(fd, UI_SET_EVBIT, EV_KEY);
        ioctl(fd, UI_SET_EVBIT, EV_REL);
        ioctl(fd, UI_SET_EVBIT, EV_SYN);
        for (const int key : {KEY_A, KEY_B, KEY_LEFTCTRL, BTN_LEFT, BTN_RIGHT}) {
            ioctl(fd, UI_SET_KEYBIT, key);
        }
        ioctl(fd, UI_SET_RELBIT, REL_X);
        ioctl(fd, UI_SET_RELBIT, REL_Y);
        uinput_setup setup{};
        setup.id.bustype = BUS_USB;
        setup.id.vendor = 0x1234;
        setup.id.product = 0x5678;
        std::strcpy(setup.name, "uinput keyboard and mouse");
        if (ioctl(fd, UI_DEV_SETUP, &setup) != 0 || ioctl(fd, UI_DEV_CREATE) != 0) {
            fd_.Reset();
            return;
        }
        char sysname[64] = {};
        ioctl(fd, UI_GET_SYSNAME(sizeof sysname), sysname);
        std::error_code ec;
        const std::filesystem::path input = std::filesystem::path("/sys/class/input") / sysname;
        test::Within(5000, [&] {
            for (const auto& entry : std::filesystem::directory_iterator(input, ec)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with("event") && std::filesystem::exists("/dev/input/" + name)) {
                    node_ = "/dev/input/" + name;
                }
            }
            return !node_.empty();
        });
    }
    ~UinputDevice() {
        if (fd_.valid()) {
            ioctl(fd_.get(), UI_DEV_DESTROY);
        }
    }
    const std::string& node() const { return node_; }

    void Emit(uint16_t type, uint16_t code, int32_t value) {
        input_event event{};
        event.type = type;
        event.code = code;
        event.value = value;
        EXPECT_EQ(write(fd_.get(), &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }
    void Sync() { Emit(EV_SYN, SYN_REPORT, 0); }

  private:
    platform::UniqueFd fd_;
    std::string node_;
};

// How many descriptors of `node` this process holds.
size_t OpenCount(const std::string& node) {
    size_t count = 0;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        count += std::filesystem::read_symlink(fd.path(), linkError) == node ? 1 : 0;
    }
    return count;
}

TEST(KernelInputTest, TheOutsideHookReadsUinputKeysButtonsAndMovementWithoutGrabbing) {
    ASSERT_TRUE(std::filesystem::exists("/dev/uinput"))
        << "no /dev/uinput: these tests run under a booted kernel (scripts/kernel-run)";
    UinputDevice device;
    ASSERT_FALSE(device.node().empty()) << "the uinput device's event node appeared";
    // Another reader of the same device, as the desktop is.
    const platform::UniqueFd other(open(device.node().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(other.valid());

    struct Case {
        uint32_t mode;
        const char* keyMessage;
    };
    // Capturing one key, and recording a macro (keys, buttons and movement).
    for (const Case& c :
         {Case{0x1, "WM_HOOK_KEY_SINGLEKEY_MSG"}, Case{0x4, "WM_HOOK_KEY_KBMACRO_MSG"}}) {
        SCOPED_TRACE(c.keyMessage);
        ui::HeadlessBackend backend;
        backend.SetKeyFocus(false);  // the desktop has the keyboard, not the program
        std::vector<std::string> received;
        const platform::WindowHandle target =
            backend.loop().CreateWindow([&](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
                received.emplace_back(platform::MessageRegistry::NameOf(message));
                return 0;
            });
        hook::CDeviceHook hook("/dev/input");
        ASSERT_EQ(hook.Install(0, c.mode, target, true, true), 1);
        ASSERT_TRUE(hook.outsideReading()) << "the uinput device is read";
        ASSERT_EQ(OpenCount(device.node()), 2u) << "the other reader's and the hook's";

        device.Emit(EV_KEY, KEY_A, 1);
        device.Sync();
        device.Emit(EV_KEY, KEY_A, 0);
        device.Sync();
        device.Emit(EV_KEY, BTN_LEFT, 1);
        device.Sync();
        device.Emit(EV_KEY, BTN_LEFT, 0);
        device.Sync();
        device.Emit(EV_REL, REL_X, 7);
        device.Emit(EV_REL, REL_Y, -2);
        device.Sync();
        const size_t wanted = 5;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received.size() < wanted && std::chrono::steady_clock::now() < end) {
            backend.loop().RunFor(10);
        }
        const std::vector<std::string> expected = {
            c.keyMessage, c.keyMessage, "UWM_MOUSELBUTTONDOWN_USER_MSG",
            "UWM_MOUSELBUTTONUP_USER_MSG", "UWM_MOUSEMOVE_USER_MSG"};
        EXPECT_EQ(received, expected);

        hook.Uninstall();
        EXPECT_EQ(OpenCount(device.node()), 1u) << "the hook closes the nodes it read";
        backend.loop().DestroyWindow(target);
    }

    // The other reader got every event as well: nothing was grabbed.
    size_t keyEvents = 0;
    size_t moves = 0;
    input_event event{};
    while (read(other.get(), &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
        keyEvents += event.type == EV_KEY ? 1 : 0;
        moves += event.type == EV_REL ? 1 : 0;
    }
    EXPECT_EQ(keyEvents, 8u);
    EXPECT_EQ(moves, 4u);
}

}  // namespace
}  // namespace marlo
