#pragma once

#include <vector>

#include "sdk/SdkDevice.h"
#include "sdk/SdkLightModes.h"

namespace marlo::devices {
class KeyboardDriver;
}

namespace marlo::sdk {

// The keyboard as a controller: one matrix zone laid out as its drawing (23 columns, 6 rows),
// an LED per key named as lighting clients know it, "Direct" (its colours streamed) and its
// own effects with their speed, brightness, direction and colour.
class SdkKeyboard : public SdkDevice {
  public:
    explicit SdkKeyboard(devices::KeyboardDriver& driver);

    SdkControllerData Describe() const override;
    void ShowColours(const std::vector<SdkColour>& colours) override;
    bool ApplyMode(size_t index, const SdkMode& mode, bool save) override;
    void Release() override;

  private:
    devices::KeyboardDriver& driver_;
    // The light position of each LED, in the LED list's order.
    std::vector<size_t> lights_;
};

}  // namespace marlo::sdk
