#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace marlo::devices {

// What changed in a device's model, as bits: a listener hears them together when one change
// touches several parts (a profile switch changes keys, lighting and settings at once).
enum ModelChange : uint32_t {
    kChangeConnection = 1u << 0,  // connected or gone
    kChangeLink = 1u << 1,        // cable, receiver
    kChangeProfile = 1u << 2,     // the profile in use, or the list of profiles
    kChangeLighting = 1u << 3,    // mode, colour, brightness, speed, key colours
    kChangeKeys = 1u << 4,        // key assignments and the macros they play
    kChangeSettings = 1u << 5,    // polling rate, repeat, Windows-key lock
    kChangeAudio = 1u << 6,       // the headset's volumes, equaliser and voice effects
    kChangeFirmware = 1u << 7,    // the firmware version was read
};
inline constexpr uint32_t kChangeEverything = 0xFFu;

// A device's announcements: every change of its model, whoever made it (a page, the bus, the
// command line through the bus, a lighting client, the device's own report, another program's
// change of the profile file), is announced here once, and every view (page, tray, bus object,
// lighting server) redraws or signals from it instead of keeping a copy of its own.
//
// Listeners are called on the thread that made the change, never under the model's lock. They
// must be quick and must not announce (post to their own thread and return). Once Forget has
// returned, its listener is not called again and no call of it is under way.
class ModelChanges {
  public:
    using Listener = std::function<void(uint32_t changes)>;

    ModelChanges() = default;
    ModelChanges(const ModelChanges&) = delete;
    ModelChanges& operator=(const ModelChanges&) = delete;

    // A token for Forget (never 0).
    int Listen(Listener listener);
    void Forget(int token);
    // Calls every listener with `changes` (nothing for none).
    void Announce(uint32_t changes) const;

  private:
    struct Entry {
        int token = 0;
        std::shared_ptr<const Listener> listener;
    };
    // Held while listeners are called, so that Forget waits for a call under way; taken
    // before lock_.
    mutable std::mutex callLock_;
    mutable std::mutex lock_;
    std::vector<Entry> listeners_;  // under lock_
    int next_ = 1;                  // under lock_
};

}  // namespace marlo::devices
