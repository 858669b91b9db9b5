#include "KeyCapture.h"

namespace marlo::app {

namespace {

constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkEscape = 0x1B;

}  // namespace

uint8_t KeyCapture::ModifierBit(uint32_t virtualKey) {
    switch (virtualKey) {
        case 0x11:  // Ctrl, Shift and Alt that do not say their side: the left one
        case 0xA2:
            return 0x01;
        case 0x10:
        case 0xA0:
            return 0x02;
        case 0x12:
        case 0xA4:
            return 0x04;
        case 0x5B:
            return 0x08;
        case 0xA3:
            return 0x10;
        case 0xA1:
            return 0x20;
        case 0xA5:
            return 0x40;
        case 0x5C:
            return 0x80;
        default:
            return 0;
    }
}

KeyCapture::Result KeyCapture::Take(uint32_t virtualKey, bool down) {
    Result result;
    if (down && (virtualKey == kVkEscape || virtualKey == kVkTab)) {
        result.outcome = virtualKey == kVkEscape ? Outcome::kCancelled : Outcome::kLeft;
        Reset();
        return result;
    }
    if (const uint8_t bit = ModifierBit(virtualKey); bit != 0) {
        if (down) {
            modifiers_ |= bit;
            held_ = virtualKey;
        } else if (held_ == virtualKey) {
            // Let go with no other key pressed since: the modifier key itself, with the
            // modifiers still held.
            result.outcome = Outcome::kKey;
            result.key = static_cast<uint16_t>(virtualKey);
            result.modifiers = static_cast<uint8_t>(modifiers_ & ~bit);
            Reset();
        } else {
            modifiers_ = static_cast<uint8_t>(modifiers_ & ~bit);
        }
        return result;
    }
    if (!down || virtualKey == 0 || virtualKey > 0xFF) {
        return result;
    }
    result.outcome = Outcome::kKey;
    result.key = static_cast<uint16_t>(virtualKey);
    result.modifiers = modifiers_;
    Reset();
    return result;
}

}  // namespace marlo::app
