#pragma once

#include <vector>

#include "sdk/SdkDevice.h"

namespace marlo::devices {
class HeadsetDriver;
}

namespace marlo::sdk {

// The headset as a controller: its lights as one linear zone, "Direct" and its own modes.
class SdkHeadset : public SdkDevice {
  public:
    explicit SdkHeadset(devices::HeadsetDriver& driver) : driver_(driver) {}

    SdkControllerData Describe() const override;
    void ShowColours(const std::vector<SdkColour>& colours) override;
    bool ApplyMode(size_t index, const SdkMode& mode, bool save) override;
    void Release() override;

  private:
    devices::HeadsetDriver& driver_;
};

}  // namespace marlo::sdk
