#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/SdkControllerData.h"
#include "sdk/SdkDevice.h"

namespace marlo::sdk {

// The controllers the server offers, in their order (a client addresses them by index), with
// what the clients did to them: the colours last set and the client driving each. The server's
// thread only.
class SdkControllerSet {
  public:
    struct Controller {
        std::shared_ptr<SdkDevice> device;
        // One per LED; the zones are runs of them (zoneStarts[z], zoneCounts[z]).
        std::vector<SdkColour> colours;
        std::vector<uint32_t> zoneStarts;
        std::vector<uint32_t> zoneCounts;
        size_t modeCount = 0;
        uint64_t owner = 0;  // the client driving it; 0 none
    };

    // The devices from now on: a device that stays keeps its state, one that goes is released
    // when a client drove it. True when the list is another than before.
    bool Replace(const std::vector<std::shared_ptr<SdkDevice>>& devices);
    size_t size() const { return controllers_.size(); }
    Controller* At(uint32_t index);

    // Client `client` shows the controller's colours (after changing some of them).
    static void Show(Controller& controller, uint64_t client);
    // Client `client` chose a mode of the controller's list; false when it cannot be taken.
    static bool ApplyMode(Controller& controller, uint64_t client, size_t index,
                          const SdkMode& mode, bool save);
    // The client left: what it drove returns to the program's lighting.
    void ClientLeft(uint64_t client);
    // Every controller back to the program's lighting (the server stops).
    void ReleaseAll();

  private:
    std::vector<Controller> controllers_;
};

}  // namespace marlo::sdk
