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
        kKey,        // `key` with the modifiers held, `modifiers`
        kCancelled,  // Escape: nothing is taken
        kLeft,       // Tab: nothing is taken, the focus moves on
    };
    struct Result {
        Outcome outcome = Outcome::kWaiting;
        uint16_t key = 0;
        // The keyboard's modifier byte: Ctrl 0x01, Shift 0x02, Alt 0x04, Win 0x08 on the left,
        // the same up by 4 on the right (a key that does not say which side is the left).
        uint8_t modifiers = 0;
    };

    Result Take(uint32_t virtualKey, bool down);
    // A new capture (the field took the focus again).
    void Reset() { *this = KeyCapture(); }

    // The modifier bit of a key; 0 for a key that is no modifier.
    static uint8_t ModifierBit(uint32_t virtualKey);

  private:
    uint8_t modifiers_ = 0;  // the modifiers held
    uint32_t held_ = 0;      // the modifier pressed last, while no other key went down
};

}  // namespace marlo::app
