#include "sim/UhidNode.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace marlo::sim {

namespace {

constexpr uint16_t kBusUsb = 0x03;

bool WriteEvent(int fd, const uhid_event& event) {
    for (;;) {
        const ssize_t put = write(fd, &event, sizeof event);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        return put == static_cast<ssize_t>(sizeof event);
    }
}

void CopyText(char* to, size_t size, const std::string& text) {
    std::memset(to, 0, size);
    std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

UhidNode::UhidNode(platform::UniqueFd fd, const SimDeviceInfo& info, std::string phys)
    : fd_(std::move(fd)),
      event_(std::make_unique<uhid_event>()),
      vendorId_(info.vendorId),
      productId_(info.productId),
      phys_(std::move(phys)) {}

UhidNode::~UhidNode() {
    if (fd_.valid() && !failed_) {
        uhid_event event{};
        event.type = UHID_DESTROY;
        WriteEvent(fd_.get(), event);
    }
}

std::unique_ptr<UhidNode> UhidNode::Create(const SimDeviceInfo& info, const std::string& phys,
                                           const std::filesystem::path& uhidDevice,
                                           std::string* error) {
    platform::UniqueFd fd(open(uhidDevice.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        *error = "cannot open " + uhidDevice.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (info.reportDescriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
        *error = "the report descriptor is too long for uhid";
        return nullptr;
    }
    auto event = std::make_unique<uhid_event>();
    std::memset(event.get(), 0, sizeof *event);
    event->type = UHID_CREATE2;
    uhid_create2_req& req = event->u.create2;
    CopyText(reinterpret_cast<char*>(req.name), sizeof req.name, info.productName);
    CopyText(reinterpret_cast<char*>(req.phys), sizeof req.phys, phys);
    req.rd_size = static_cast<uint16_t>(info.reportDescriptor.size());
    req.bus = kBusUsb;
    req.vendor = info.vendorId;
    req.product = info.productId;
    req.version = info.version;
    std::memcpy(req.rd_data, info.reportDescriptor.data(), info.reportDescriptor.size());
    if (!WriteEvent(fd.get(), *event)) {
        *error = std::string("uhid refused the device: ") + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<UhidNode>(new UhidNode(std::move(fd), info, phys));
}

std::optional<std::string> UhidNode::WaitForNode(const std::filesystem::path& sysfs,
                                                 const std::set<std::string>& taken,
                                                 uint32_t timeoutMs) {
    char id[32];
    std::snprintf(id, sizeof id, "HID_ID=0003:%08X:%08X", vendorId_, productId_);
    const std::string wantedPhys = "HID_PHYS=" + phys_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::filesystem::path classDir = sysfs / "class/hidraw";
    for (;;) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(classDir, ec)) {
            const std::string name = entry.path().filename().string();
            if (taken.contains(name)) {
                continue;
            }
            std::ifstream uevent(entry.path() / "device/uevent");
            bool idMatches = false;
            bool physMatches = false;
            for (std::string line; std::getline(uevent, line);) {
                idMatches = idMatches || line == id;
                physMatches = physMatches || line == wantedPhys;
            }
            if (idMatches && physMatches) {
                return name;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool UhidNode::Input(std::span<const uint8_t> report) {
    if (report.size() > UHID_DATA_MAX || failed_) {
        return false;
    }
    uhid_event event{};
    event.type = UHID_INPUT2;
    event.u.input2.size = static_cast<uint16_t>(report.size());
    std::memcpy(event.u.input2.data, report.data(), report.size());
    return WriteEvent(fd_.get(), event);
}

std::optional<UhidNode::Event> UhidNode::Next() {
    uhid_event* const event = event_.get();
    const ssize_t got = read(fd_.get(), event, sizeof *event);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return std::nullopt;
    }
    if (got <= 0) {
        failed_ = true;
        return std::nullopt;
    }
    Event out;
    switch (event->type) {
        case UHID_OUTPUT: {
            out.type = Event::Type::kOutput;
            const uint16_t size = std::min<uint16_t>(event->u.output.size, UHID_DATA_MAX);
            out.data.assign(event->u.output.data, event->u.output.data + size);
            break;
        }
        case UHID_GET_REPORT:
            out.type = Event::Type::kGetReport;
            out.requestId = event->u.get_report.id;
            break;
        case UHID_SET_REPORT: {
            out.type = Event::Type::kSetReport;
            out.requestId = event->u.set_report.id;
            out.outputReport = event->u.set_report.rtype == UHID_OUTPUT_REPORT;
            const uint16_t size = std::min<uint16_t>(event->u.set_report.size, UHID_DATA_MAX);
            out.data.assign(event->u.set_report.data, event->u.set_report.data + size);
            break;
        }
        case UHID_OPEN:
            out.type = Event::Type::kOpen;
            ++openHandles_;
            break;
        case UHID_CLOSE:
            out.type = Event::Type::kClose;
            openHandles_ = openHandles_ > 0 ? openHandles_ - 1 : 0;
            break;
        default:
            break;
    }
    return out;
}

void UhidNode::Accept(const Event& request) {
    uhid_event event{};
    event.type = UHID_SET_REPORT_REPLY;
    event.u.set_report_reply.id = request.requestId;
    event.u.set_report_reply.err = 0;
    WriteEvent(fd_.get(), event);
}

void UhidNode::Refuse(const Event& request) {
    uhid_event event{};
    if (request.type == Event::Type::kGetReport) {
        event.type = UHID_GET_REPORT_REPLY;
        event.u.get_report_reply.id = request.requestId;
        event.u.get_report_reply.err = EIO;
    } else if (request.type == Event::Type::kSetReport) {
        event.type = UHID_SET_REPORT_REPLY;
        event.u.set_report_reply.id = request.requestId;
        event.u.set_report_reply.err = EIO;
    } else {
        return;
    }
    WriteEvent(fd_.get(), event);
}

}  // namespace marlo::sim
