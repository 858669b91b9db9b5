#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bus/BusHandles.h"
#include "bus/DeviceObject.h"
#include "platform/Event.h"
#include "platform/WorkerThread.h"

namespace marlo::bus {

// The program on the session bus: it owns the name io.github.marlogear.MarloGear, serves the
// object manager and org.freedesktop.Application at /io/github/marlogear/MarloGear, and one
// object per connected device below it (DeviceObject). Only the session's own user reaches
// the session bus; nothing is served on the system bus.
//
// sd-bus runs on a thread of its own: a call from another program never waits for the UI
// thread, and the UI thread never waits for the bus. A device is added and removed from any
// thread (the bus thread makes the change); the model's announcements wake it to say what
// changed. It sleeps in poll() until the bus, an announcement or its stop event wakes it.
class BusService {
  public:
    // Called on the bus thread when another program (a second start, the desktop) asks for
    // the window: it must only post to the UI thread.
    using ActivateHandler = std::function<void()>;

    BusService() = default;
    // Stops the thread and lets go of the name.
    ~BusService();
    BusService(const BusService&) = delete;
    BusService& operator=(const BusService&) = delete;

    // Starts the thread, which connects to the session bus and takes the name; without a
    // session bus, or when another program holds the name, it says so (debug output) and
    // ends, and the devices are not served.
    void Start(ActivateHandler activate);
    bool running() const { return thread_.IsRunning(); }
    // Stops the thread; every device object goes (the drivers are not touched after this).
    void Stop();

    // The device's object appears (again) on the bus; `driver` must outlive its removal.
    void AddDevice(DeviceDescription description, devices::DeviceDriver& driver);
    // The object named `objectName` vanishes from the bus.
    void RemoveDevice(const std::string& objectName);

  private:
    struct Request {
        bool add = false;
        DeviceDescription description;
        devices::DeviceDriver* driver = nullptr;
    };
    // The bus thread's: the connection and the request for the name, then the loop.
    bool Connect();
    void Run(platform::Event& stop);
    static int OnNameAnswer(sd_bus_message* reply, void* userdata, sd_bus_error* error);
    void TakeRequests();
    void Add(Request request);
    void Remove(const std::string& objectName);
    // org.freedesktop.Application: every way of asking raises the window.
    static int OnActivate(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static const sd_bus_vtable kApplicationVtable[];

    BusHandle bus_;  // the bus thread's, as the slots and objects are
    bool nameRefused_ = false;  // the bus thread's
    SlotHandle managerSlot_;
    SlotHandle applicationSlot_;
    ActivateHandler activate_;
    std::map<std::string, std::unique_ptr<DeviceObject>> objects_;  // the bus thread's

    std::mutex requestLock_;
    std::vector<Request> requests_;  // under requestLock_
    platform::Event wake_{platform::Event::Reset::kAuto};
    platform::WorkerThread thread_;
};

}  // namespace marlo::bus
