#include "bus/BusClient.h"

#include "bus/BusNames.h"

namespace marlo::bus {

BusClient::BusClient() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) >= 0) {
        bus_.reset(bus);
    }
}

bool BusClient::ProgramRuns() {
    if (!connected()) {
        return false;
    }
    BusError error;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "NameHasOwner", error.get(), &reply,
                                     "s", kServiceName);
    const MessageHandle owned(reply);
    int has = 0;
    return r >= 0 && sd_bus_message_read(reply, "b", &has) >= 0 && has != 0;
}

bool BusClient::Activate(std::string* problem) {
    if (!connected()) {
        if (problem != nullptr) {
            *problem = "no session bus";
        }
        return false;
    }
    BusError error;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus_.get(), kServiceName, kRootPath, kApplicationInterface,
                                     "Activate", error.get(), &reply, "a{sv}", 0);
    const MessageHandle answered(reply);
    if (r < 0 && problem != nullptr) {
        *problem = error.message() != nullptr ? error.message() : "no answer";
    }
    return r >= 0;
}

}  // namespace marlo::bus
