#pragma once

#include <cstdint>

namespace marlo::app {

// One key combination captured in the key panel's key field, from the keys going down and up:
// modifiers held (Ctrl, Shift, Alt, Win), then a key. A modifier pressed and let go alone is
// the key itself. Escape cancels and Tab leaves: the field never keeps the person in it.
class KeyCapture {
  public:
    enum class Outcome {
        kWaiting,    // nothing yet (a modifier is held, or a key went up)
        kKey,        // `key` with the modifier option `modifier`
        kCancelled,  // Escape: nothing is taken
        kLeft,       // Tab: nothing is taken, the focus moves on
    };
    struct Result {
        Outcome outcome = Outcome::kWaiting;
        uint16_t key = 0;
        int modifier = 0;  // the panel's option: 0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win
    };

    Result Take(uint32_t virtualKey, bool down);
    // A new capture (the field took the focus again).
    void Reset() { *this = KeyCapture(); }

    // The panel's modifier option of a key; 0 for a key that is no modifier.
    static int ModifierOption(uint32_t virtualKey);

  private:
    int modifier_ = 0;
    uint32_t held_ = 0;  // the modifier held last, while no other key went down
};

}  // namespace marlo::app
