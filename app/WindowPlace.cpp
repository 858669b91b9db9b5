#include "WindowPlace.h"

#include <algorithm>
#include <cstdint>

#include "platform/DebugOutput.h"
#include "platform/SettingsKey.h"
#include "platform/SettingsStore.h"

namespace marlo::app {

ui::UiRect WindowPlace::Choose(const ui::UiRect& screen, int width, int height,
                               const std::optional<ui::UiRect>& kept) {
    if (kept && kept->x >= screen.x && kept->y >= screen.y &&
        kept->x + width <= screen.x + screen.width &&
        kept->y + height <= screen.y + screen.height) {
        return ui::UiRect{kept->x, kept->y, width, height};
    }
    // Centred; never above or left of the screen, where the title bar could not be reached.
    const int x = screen.x + std::max(0, (screen.width - width) / 2);
    const int y = screen.y + std::max(0, (screen.height - height) / 2);
    return ui::UiRect{x, y, width, height};
}

std::optional<ui::UiRect> WindowPlace::Load() {
    const platform::SettingsStore store = platform::SettingsStore::UserStore();  // the key's
    const auto key = store.OpenKey(kKey);
    if (!key) {
        return std::nullopt;
    }
    const auto left = key->ReadDword("Left");
    const auto top = key->ReadDword("Top");
    if (!left || !top) {
        return std::nullopt;
    }
    // Kept as 32-bit words: a screen left of or above the first has negative places.
    return ui::UiRect{static_cast<int32_t>(*left), static_cast<int32_t>(*top), 0, 0};
}

void WindowPlace::Save(const ui::UiRect& place) {
    const platform::SettingsStore store = platform::SettingsStore::UserStore();  // the key's
    const auto key = store.CreateKey(kKey);
    if (!key || !key->WriteDword("Left", static_cast<uint32_t>(place.x)) ||
        !key->WriteDword("Top", static_cast<uint32_t>(place.y))) {
        platform::DebugOutput::Write("the window's place could not be kept");
    }
}

}  // namespace marlo::app
