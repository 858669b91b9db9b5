#include "bus/BusService.h"

#include <poll.h>
#include <time.h>

#include <cstring>

#include "bus/BusNames.h"
#include "platform/DebugOutput.h"

namespace marlo::bus {

using platform::DebugOutput;

namespace {

uint64_t NowUsec() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// poll()'s timeout for sd-bus's next deadline (an absolute CLOCK_MONOTONIC time, or none).
int PollTimeoutMs(sd_bus* bus) {
    uint64_t until = 0;
    if (sd_bus_get_timeout(bus, &until) < 0 || until == UINT64_MAX) {
        return -1;
    }
    const uint64_t now = NowUsec();
    return until <= now ? 0 : static_cast<int>((until - now + 999) / 1000);
}

// A list of strings as sd-bus takes it (NULL-terminated), valid while `names` is.
std::vector<char*> Strv(const std::vector<std::string>& names) {
    std::vector<char*> strv;
    for (const std::string& name : names) {
        strv.push_back(const_cast<char*>(name.c_str()));
    }
    strv.push_back(nullptr);
    return strv;
}

}  // namespace

int BusService::OnActivate(sd_bus_message* message, void* userdata, sd_bus_error*) {
    sd_bus_message_skip(message, nullptr);
    auto* service = static_cast<BusService*>(userdata);
    DebugOutput::Printf("bus: %s asks for the window", sd_bus_message_get_sender(message));
    if (service->activate_) {
        service->activate_();
    }
    return sd_bus_reply_method_return(message, "");
}

const sd_bus_vtable BusService::kApplicationVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD_WITH_NAMES("Activate", "a{sv}", SD_BUS_PARAM(platform_data), "", ,
                             BusService::OnActivate, 0),
    SD_BUS_METHOD_WITH_NAMES("Open", "asa{sv}", SD_BUS_PARAM(uris) SD_BUS_PARAM(platform_data),
                             "", , BusService::OnActivate, 0),
    SD_BUS_METHOD_WITH_NAMES("ActivateAction", "sava{sv}",
                             SD_BUS_PARAM(action_name) SD_BUS_PARAM(parameter)
                                 SD_BUS_PARAM(platform_data),
                             "", , BusService::OnActivate, 0),
    SD_BUS_VTABLE_END,
};

BusService::~BusService() {
    Stop();
}

void BusService::Start(ActivateHandler activate) {
    if (running()) {
        return;
    }
    activate_ = std::move(activate);
    // The connection is made on the bus thread: start-up does not wait for the bus.
    thread_.Start(
        [this](platform::Event& stop) {
            if (Connect()) {
                Run(stop);
            }
        },
        "marlo-bus");
}

bool BusService::Connect() {
    sd_bus* bus = nullptr;
    if (const int r = sd_bus_open_user(&bus); r < 0) {
        DebugOutput::Printf("bus: no session bus (%s)", std::strerror(-r));
        return false;
    }
    bus_.reset(bus);
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_object_manager(bus, &slot, kRootPath) >= 0) {
        managerSlot_.reset(slot);
    }
    if (sd_bus_add_object_vtable(bus, &slot, kRootPath, kApplicationInterface, kApplicationVtable,
                                 this) >= 0) {
        applicationSlot_.reset(slot);
    }
    // Answered in the loop, which wakes on the stop event meanwhile.
    if (const int r = sd_bus_request_name_async(bus, nullptr, kServiceName, 0, OnNameAnswer, this);
        r < 0) {
        DebugOutput::Printf("bus: cannot ask for %s (%s)", kServiceName, std::strerror(-r));
        return false;
    }
    return true;
}

int BusService::OnNameAnswer(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto* service = static_cast<BusService*>(userdata);
    constexpr uint32_t kPrimaryOwner = 1;
    constexpr uint32_t kAlreadyOwner = 4;
    uint32_t answer = 0;
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "u", &answer) < 0 ||
        (answer != kPrimaryOwner && answer != kAlreadyOwner)) {
        const sd_bus_error* error = sd_bus_message_get_error(reply);
        DebugOutput::Printf("bus: %s is not ours (%s): not served", kServiceName,
                            error != nullptr && error->message != nullptr
                                ? error->message
                                : "another program owns it");
        service->nameRefused_ = true;
        return 0;
    }
    DebugOutput::Printf("bus: serving %s", kServiceName);
    return 0;
}

void BusService::Stop() {
    thread_.Stop(platform::kInfinite);
    objects_.clear();
    applicationSlot_.reset();
    managerSlot_.reset();
    bus_.reset();  // a thread that could not connect leaves them here
}

void BusService::AddDevice(DeviceDescription description, devices::DeviceDriver& driver) {
    {
        std::lock_guard lock(requestLock_);
        requests_.push_back({true, std::move(description), &driver});
    }
    wake_.Set();
}

void BusService::RemoveDevice(const std::string& objectName) {
    {
        std::lock_guard lock(requestLock_);
        Request request;
        request.description.objectName = objectName;
        requests_.push_back(std::move(request));
    }
    wake_.Set();
}

void BusService::TakeRequests() {
    std::vector<Request> requests;
    {
        std::lock_guard lock(requestLock_);
        requests.swap(requests_);
    }
    for (Request& request : requests) {
        if (request.add) {
            Add(std::move(request));
        } else {
            Remove(request.description.objectName);
        }
    }
}

void BusService::Add(Request request) {
    const std::string name = request.description.objectName;
    if (objects_.contains(name)) {
        return;
    }
    auto object = std::make_unique<DeviceObject>(bus_.get(), std::move(request.description),
                                                 *request.driver, [this] { wake_.Set(); });
    std::vector<char*> strv = Strv(object->interfaces());
    sd_bus_emit_interfaces_added_strv(bus_.get(), object->path().c_str(), strv.data());
    DebugOutput::Printf("bus: %s appears", object->path().c_str());
    objects_.emplace(name, std::move(object));
}

void BusService::Remove(const std::string& objectName) {
    const auto found = objects_.find(objectName);
    if (found == objects_.end()) {
        return;
    }
    const std::string path = found->second->path();
    std::vector<std::string> interfaces = found->second->interfaces();
    objects_.erase(found);
    std::vector<char*> strv = Strv(interfaces);
    sd_bus_emit_interfaces_removed_strv(bus_.get(), path.c_str(), strv.data());
    DebugOutput::Printf("bus: %s vanishes", path.c_str());
}

void BusService::Run(platform::Event& stop) {
    sd_bus* bus = bus_.get();
    for (;;) {
        TakeRequests();
        // What a call changed is said before the next call is taken, so a client that waits
        // for its answer hears the changes in the order it made them.
        int r = 0;
        do {
            for (auto& [name, object] : objects_) {
                object->EmitChanges();
            }
        } while ((r = sd_bus_process(bus, nullptr)) > 0);
        if (r < 0) {
            DebugOutput::Printf("bus: the connection ended (%s)", std::strerror(-r));
            break;
        }
        if (nameRefused_) {
            break;
        }
        sd_bus_flush(bus);
        const int events = sd_bus_get_events(bus);
        pollfd fds[3] = {{sd_bus_get_fd(bus), static_cast<short>(events < 0 ? POLLIN : events), 0},
                         {wake_.fd(), POLLIN, 0},
                         {stop.fd(), POLLIN, 0}};
        if (poll(fds, 3, PollTimeoutMs(bus)) < 0 && errno != EINTR) {
            break;
        }
        if ((fds[2].revents & POLLIN) != 0) {
            break;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            wake_.TryConsume();
        }
    }
    // The objects go on this thread, which served them; the drivers are not touched after.
    objects_.clear();
    applicationSlot_.reset();
    managerSlot_.reset();
    bus_.reset();
}

}  // namespace marlo::bus
