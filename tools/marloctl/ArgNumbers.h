#pragma once

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace marloctl {

// A whole argument as a number (nothing for an empty one, or one with anything else in it).
template <typename T>
std::optional<T> Number(std::string_view text, int base = 10) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// A whole argument as a number from `low` to `high`.
inline std::optional<int> Bounded(std::string_view text, int low, int high) {
    const auto value = Number<int>(text);
    return value && *value >= low && *value <= high ? value : std::nullopt;
}

// R,G,B with each part 0-255.
inline std::optional<std::array<int, 3>> Colour(std::string_view text) {
    std::array<int, 3> rgb{};
    for (size_t c = 0; c < rgb.size(); ++c) {
        const size_t comma = text.find(',');
        const auto value = Bounded(text.substr(0, comma), 0, 255);
        if (!value || (c < 2) == (comma == std::string_view::npos)) {
            return std::nullopt;
        }
        rgb[c] = *value;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return rgb;
}

}  // namespace marloctl
