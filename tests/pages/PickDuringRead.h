#pragma once

#include <chrono>
#include <thread>

#include "platform/Event.h"
#include "profiles/ProfileRecords.h"

namespace marlo::pages {

// A person picks `light` on a device's page while the device is read after connecting: the
// device's work runs on its own thread, as in the window, held until the pick is made, so the
// read waits and the pick's write waits behind it. The write's result once all of it ran (1
// when the device took it, 0 when not, -1 when it did not end).
template <typename Device>
int PickDuringRead(Device& device, const profiles::LightInfo& light) {
    device.SetWorkDeliveryHandler([] {});
    platform::Event go(platform::Event::Reset::kManual);
    device.work().Post([&go] { go.Wait(platform::kInfinite); });
    device.ReadAfterConnect();
    int written = -1;
    device.TakeLightSettings(light,
                             [&](int result, bool failed) { written = failed ? 0 : result; });
    go.Set();
    for (int i = 0; i < 500 && (device.work().busy() || written < 0); ++i) {
        device.DeliverWork();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return written;
}

}  // namespace marlo::pages
