#include "sdk/SdkKeyNames.h"

#include <array>
#include <cstdio>
#include <utility>

namespace marlo::sdk {

namespace {

constexpr uint32_t kKeyType = 0x20;

// The keyboard page's usages beyond the letters, digits and function keys.
constexpr std::array<std::pair<uint8_t, const char*>, 49> kUsages{{
    {0x28, "Enter"},
    {0x29, "Escape"},
    {0x2A, "Backspace"},
    {0x2B, "Tab"},
    {0x2C, "Space"},
    {0x2D, "-"},
    {0x2E, "="},
    {0x2F, "["},
    {0x30, "]"},
    {0x31, "\\ (ANSI)"},
    {0x32, "#"},
    {0x33, ";"},
    {0x34, "'"},
    {0x35, "`"},
    {0x36, ","},
    {0x37, "."},
    {0x38, "/"},
    {0x39, "Caps Lock"},
    {0x46, "Print Screen"},
    {0x47, "Scroll Lock"},
    {0x48, "Pause/Break"},
    {0x49, "Insert"},
    {0x4A, "Home"},
    {0x4B, "Page Up"},
    {0x4C, "Delete"},
    {0x4D, "End"},
    {0x4E, "Page Down"},
    {0x4F, "Right Arrow"},
    {0x50, "Left Arrow"},
    {0x51, "Down Arrow"},
    {0x52, "Up Arrow"},
    {0x53, "Num Lock"},
    {0x54, "Number Pad /"},
    {0x55, "Number Pad *"},
    {0x56, "Number Pad -"},
    {0x57, "Number Pad +"},
    {0x58, "Number Pad Enter"},
    {0x62, "Number Pad 0"},
    {0x63, "Number Pad ."},
    {0x64, "\\ (ISO)"},
    {0x65, "Menu"},
    {0x85, "Number Pad ,"},
    {0x87, "Ro"},
    {0x88, "Katakana/Hiragana"},
    {0x89, "Yen"},
    {0x8A, "Henkan"},
    {0x8B, "Muhenkan"},
    {0x90, "Hangul"},
    {0x91, "Hanja"},
}};

constexpr std::array<const char*, 8> kModifiers{"Left Control", "Left Shift",    "Left Alt",
                                                "Left Windows", "Right Control", "Right Shift",
                                                "Right Alt",    "Right Windows"};

std::string Usage(uint8_t usage) {
    if (usage >= 0x04 && usage <= 0x1D) {
        return std::string(1, static_cast<char>('A' + (usage - 0x04)));
    }
    if (usage >= 0x1E && usage <= 0x27) {
        return std::string(1, usage == 0x27 ? '0' : static_cast<char>('1' + (usage - 0x1E)));
    }
    if (usage >= 0x3A && usage <= 0x45) {
        return "F" + std::to_string(usage - 0x3A + 1);
    }
    if (usage >= 0x59 && usage <= 0x61) {
        return "Number Pad " + std::to_string(usage - 0x59 + 1);
    }
    for (const auto& [u, name] : kUsages) {
        if (u == usage) {
            return name;
        }
    }
    return {};
}

}  // namespace

std::string SdkKeyName(uint32_t code) {
    const auto type = static_cast<uint8_t>(code >> 16);
    const auto v1 = static_cast<uint8_t>(code >> 8);
    const auto v2 = static_cast<uint8_t>(code);
    std::string name;
    if (type == kKeyType && v1 == 0) {
        name = Usage(v2);
    } else if (type == kKeyType && v2 == 0) {
        for (size_t bit = 0; bit < kModifiers.size(); ++bit) {
            if (v1 == (1u << bit)) {
                name = kModifiers[bit];
            }
        }
    } else if (type == 0xA0 && v1 == 0x01) {
        name = "Right Fn";
    } else if (type == 0xD0 && v1 == 0xA2) {
        name = "Macro " + std::to_string(v2);
    }
    if (name.empty()) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%06X", code & 0xFFFFFF);
        name = hex;
    }
    return "Key: " + name;
}

}  // namespace marlo::sdk
