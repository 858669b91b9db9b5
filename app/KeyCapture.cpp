#include "KeyCapture.h"

namespace marlo::app {

namespace {

constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkEscape = 0x1B;

}  // namespace

int KeyCapture::ModifierOption(uint32_t virtualKey) {
    switch (virtualKey) {
        case 0x11:
        case 0xA2:
        case 0xA3:
            return 1;  // Ctrl, left and right
        case 0x10:
        case 0xA0:
        case 0xA1:
            return 2;  // Shift
        case 0x12:
        case 0xA4:
        case 0xA5:
            return 3;  // Alt
        case 0x5B:
        case 0x5C:
            return 4;  // the Windows keys
        default:
            return 0;
    }
}

KeyCapture::Result KeyCapture::Take(uint32_t virtualKey, bool down) {
    Result result;
    const int modifier = ModifierOption(virtualKey);
    if (down && (virtualKey == kVkEscape || virtualKey == kVkTab)) {
        result.outcome = virtualKey == kVkEscape ? Outcome::kCancelled : Outcome::kLeft;
        Reset();
        return result;
    }
    if (modifier != 0) {
        if (down) {
            modifier_ = modifier;
            held_ = virtualKey;
        } else if (held_ == virtualKey) {
            // Let go with nothing else pressed: the modifier key itself.
            result.outcome = Outcome::kKey;
            result.key = static_cast<uint16_t>(virtualKey);
            Reset();
        } else if (modifier_ == modifier) {
            modifier_ = 0;
        }
        return result;
    }
    if (!down || virtualKey == 0 || virtualKey > 0xFF) {
        return result;
    }
    result.outcome = Outcome::kKey;
    result.key = static_cast<uint16_t>(virtualKey);
    result.modifier = modifier_;
    Reset();
    return result;
}

}  // namespace marlo::app
