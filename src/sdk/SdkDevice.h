#pragma once

#include <vector>

#include "sdk/SdkControllerData.h"

namespace marlo::sdk {

// One device as the lighting SDK's clients see it: a controller. The server calls it on its own
// thread; an implementation hands every exchange with the device to the device's own thread
// and returns at once.
class SdkDevice {
  public:
    virtual ~SdkDevice() = default;

    // What the controller is now: its modes (the first is "Direct"), zones, LEDs, the colours
    // it shows and the mode active.
    virtual SdkControllerData Describe() const = 0;
    // A client drives the LEDs ("Direct"): these colours, one per LED in the order Describe
    // gives, are shown; the program's own lighting rests meanwhile.
    virtual void ShowColours(const std::vector<SdkColour>& colours) = 0;
    // A client chose mode `index` of Describe's list with its settings: shown on the device,
    // and kept in the person's profile when `save`. False for a mode it cannot take.
    virtual bool ApplyMode(size_t index, const SdkMode& mode, bool save) = 0;
    // The client that drove the device left: the profile's lighting returns.
    virtual void Release() = 0;
};

}  // namespace marlo::sdk
