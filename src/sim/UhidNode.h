#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "platform/UniqueFd.h"

struct uhid_event;
#include "sim/SimDevice.h"

namespace marlo::sim {

// One emulated device served to the kernel through /dev/uhid: the kernel makes it a real HID
// device, with a real hidraw node and sysfs entry, and the emulation answers what the host
// writes to that node. Closing the handle (or the owner going) removes the device.
class UhidNode {
  public:
    struct Event {
        enum class Type { kOther, kOutput, kGetReport, kSetReport, kOpen, kClose };
        Type type = Type::kOther;
        uint32_t requestId = 0;  // of a get or set report, for its reply
        bool outputReport = false;  // a set report of an output report (not a feature)
        Report data;             // an output or set report as written, byte 0 its report ID
    };

    // Creates the device; nothing (with `error` set) when /dev/uhid cannot be opened or the
    // kernel refuses it. `phys` is the device's physical path ("usb-…/inputN").
    static std::unique_ptr<UhidNode> Create(const SimDeviceInfo& info, const std::string& phys,
                                            const std::filesystem::path& uhidDevice,
                                            std::string* error);
    ~UhidNode();
    UhidNode(const UhidNode&) = delete;
    UhidNode& operator=(const UhidNode&) = delete;

    int fd() const { return fd_.get(); }

    // Waits up to `timeoutMs` for the kernel's hidraw node of this device under `sysfs` (the
    // sysfs root) and returns its name ("hidraw3"); nodes in `taken` belong to other devices.
    std::optional<std::string> WaitForNode(const std::filesystem::path& sysfs,
                                           const std::set<std::string>& taken, uint32_t timeoutMs);

    // An input report as the device sends it: with its report ID in byte 0 when the device
    // numbers its reports, without when it does not (as on the wire).
    bool Input(std::span<const uint8_t> report);
    // The next event from the kernel, without waiting; nothing when none waits or the handle
    // failed (`failed()` tells).
    std::optional<Event> Next();
    // Refuses a get or set report request (the emulated devices only use the interrupt
    // reports, so feature requests fail as on a device without feature reports).
    void Refuse(const Event& request);
    // Answers a set report request as taken. A kernel that sends output reports as set
    // report requests (a device with that quirk) holds the writer until this answer, as a
    // USB device that has not taken a report holds its writer.
    void Accept(const Event& request);

    bool failed() const { return failed_; }
    uint32_t openHandles() const { return openHandles_; }

  private:
    UhidNode(platform::UniqueFd fd, const SimDeviceInfo& info, std::string phys);

    platform::UniqueFd fd_;
    std::unique_ptr<uhid_event> event_;  // what Next reads into (an event is over 4 KiB)
    uint16_t vendorId_;
    uint16_t productId_;
    std::string phys_;
    bool failed_ = false;
    uint32_t openHandles_ = 0;
};

}  // namespace marlo::sim
