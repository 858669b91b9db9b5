#pragma once

#include <mutex>

#include "devices/KeyboardDriver.h"

namespace marlo::devices {

// One change of the keyboard's model: holds the model's lock while the change is made and,
// once it lets go, announces what changed (nothing when the values are the same again).
class KeyboardDriver::Edit {
  public:
    explicit Edit(KeyboardDriver& driver)
        : driver_(driver), lock_(driver.lock_), before_(driver.SnapshotLocked()) {}
    ~Edit() {
        const uint32_t changed = driver_.ChangesSinceLocked(before_) | also_;
        lock_.unlock();
        driver_.changes().Announce(changed);
    }
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;
    // A change the snapshot does not show (the custom colours).
    void Also(uint32_t changes) { also_ |= changes; }

  private:
    KeyboardDriver& driver_;
    std::unique_lock<std::mutex> lock_;
    const Snapshot before_;
    uint32_t also_ = 0;
};

}  // namespace marlo::devices
