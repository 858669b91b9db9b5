#include "sdk/SdkControllerSet.h"

#include <algorithm>
#include <iterator>

namespace marlo::sdk {

bool SdkControllerSet::Replace(const std::vector<std::shared_ptr<SdkDevice>>& devices) {
    std::vector<std::shared_ptr<SdkDevice>> wanted;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(wanted),
                 [](const auto& d) { return d != nullptr; });
    const bool changed =
        !std::equal(wanted.begin(), wanted.end(), controllers_.begin(), controllers_.end(),
                    [](const auto& d, const Controller& c) { return d == c.device; });
    std::vector<Controller> next;
    next.reserve(wanted.size());
    for (const auto& device : wanted) {
        const auto kept = std::find_if(controllers_.begin(), controllers_.end(),
                                       [&](const Controller& c) { return c.device == device; });
        if (kept != controllers_.end()) {
            next.push_back(std::move(*kept));
            kept->device.reset();
            continue;
        }
        const SdkControllerData data = device->Describe();
        Controller c;
        c.device = device;
        c.modeCount = data.modes.size();
        uint32_t start = 0;
        for (const SdkZone& zone : data.zones) {
            c.zoneStarts.push_back(start);
            c.zoneCounts.push_back(zone.ledCount);
            start += zone.ledCount;
        }
        c.colours = data.colours;
        c.colours.resize(data.leds.size());
        next.push_back(std::move(c));
    }
    for (Controller& gone : controllers_) {
        if (gone.device && gone.owner != 0) {
            gone.device->Release();
        }
    }
    controllers_ = std::move(next);
    return changed;
}

SdkControllerSet::Controller* SdkControllerSet::At(uint32_t index) {
    return index < controllers_.size() ? &controllers_[index] : nullptr;
}

void SdkControllerSet::Show(Controller& controller, uint64_t client) {
    controller.owner = client;
    controller.device->ShowColours(controller.colours);
}

bool SdkControllerSet::ApplyMode(Controller& controller, uint64_t client, size_t index,
                                 const SdkMode& mode, bool save) {
    if (index >= controller.modeCount) {
        return false;
    }
    if (index == 0) {  // "Direct"
        Show(controller, client);
        return true;
    }
    if (!controller.device->ApplyMode(index, mode, save)) {
        return false;
    }
    controller.owner = client;
    return true;
}

void SdkControllerSet::ClientLeft(uint64_t client) {
    for (Controller& c : controllers_) {
        if (c.owner == client) {
            c.owner = 0;
            c.device->Release();
        }
    }
}

void SdkControllerSet::ReleaseAll() {
    for (Controller& c : controllers_) {
        if (c.owner != 0) {
            c.owner = 0;
            c.device->Release();
        }
    }
}

}  // namespace marlo::sdk
