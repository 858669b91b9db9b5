#pragma once

#include <functional>
#include <string>

#include "bus/BusService.h"

namespace marlo::pages {
class CZentrixUSBDevice;
}

namespace marlo::app {

// The window's side of the session bus: serves each connected device's driver there while it
// is connected (see BusService), and hands the window a request to come to the front.
class BusPublisher {
  public:
    // Starts serving (see BusService::Start); `activate` is called on the bus thread.
    explicit BusPublisher(std::function<void()> activate);
    bool serving() const { return service_.running(); }
    // The device's object appears or vanishes (UI thread).
    void Connected(pages::CZentrixUSBDevice& page, bool connected);
    // Before the devices' threads stop: nothing reaches a driver after this.
    void Stop() { service_.Stop(); }

  private:
    bus::BusService service_;
};

}  // namespace marlo::app
