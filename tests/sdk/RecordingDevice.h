#pragma once

#include <mutex>
#include <vector>

#include "sdk/SdkDevice.h"
#include "sdk/SdkProtocol.h"

namespace marlo::sdk {

// A controller of `leds` LEDs in two zones (the first `firstZone` LEDs, then the rest) with
// "Direct" and one mode of its own, which notes what clients asked of it.
class RecordingDevice : public SdkDevice {
  public:
    explicit RecordingDevice(uint32_t leds = 6, uint32_t firstZone = 2)
        : leds_(leds), firstZone_(firstZone) {}

    SdkControllerData Describe() const override {
        SdkControllerData d;
        d.type = protocol::kKeyboard;
        d.name = "Recording";
        d.vendor = "Tests";
        d.version = "1.00";
        SdkMode direct;
        direct.name = "Direct";
        direct.flags = protocol::kHasPerLedColour;
        SdkMode own;
        own.name = "Breathing";
        own.value = 2;
        own.flags = protocol::kHasSpeed;
        own.speedMax = 4;
        d.modes = {direct, own};
        d.zones = {
            {"First", protocol::kZoneLinear, firstZone_, 0, 0, {}},
            {"Second", protocol::kZoneMatrix, leds_ - firstZone_, 1, leds_ - firstZone_, {}}};
        for (uint32_t i = 0; i < leds_ - firstZone_; ++i) {
            d.zones[1].matrix.push_back(i);
        }
        for (uint32_t i = 0; i < leds_; ++i) {
            d.leds.push_back({"LED " + std::to_string(i), i});
            d.colours.push_back({});
        }
        return d;
    }
    void ShowColours(const std::vector<SdkColour>& colours) override {
        std::lock_guard lock(lock_);
        shown_.push_back(colours);
    }
    bool ApplyMode(size_t index, const SdkMode& mode, bool save) override {
        std::lock_guard lock(lock_);
        modes_.push_back({index, mode.speed, save});
        return index == 1;
    }
    void Release() override {
        std::lock_guard lock(lock_);
        ++releases_;
    }

    struct ModeCall {
        size_t index;
        uint32_t speed;
        bool save;
    };
    std::vector<std::vector<SdkColour>> shown() const {
        std::lock_guard lock(lock_);
        return shown_;
    }
    std::vector<ModeCall> modes() const {
        std::lock_guard lock(lock_);
        return modes_;
    }
    int releases() const {
        std::lock_guard lock(lock_);
        return releases_;
    }

  private:
    const uint32_t leds_;
    const uint32_t firstZone_;
    mutable std::mutex lock_;
    std::vector<std::vector<SdkColour>> shown_;
    std::vector<ModeCall> modes_;
    int releases_ = 0;
};

}  // namespace marlo::sdk
