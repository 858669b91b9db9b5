#pragma once

#include <optional>

#include "ui/DisplayBackend.h"

namespace marlo::app {

// Where the main window was last (its top-left corner), kept in the settings store between
// runs, and where it goes now: there when that place lies wholly on the screen, else in the
// middle of the screen.
class WindowPlace {
  public:
    static constexpr const char* kKey = "SOFTWARE\\Marlo Gear\\Window";

    // The place of a `width` x `height` window on `screen` (the available area of the screen
    // holding the pointer); a window larger than the screen starts at its top-left corner.
    static ui::UiRect Choose(const ui::UiRect& screen, int width, int height,
                             const std::optional<ui::UiRect>& kept);
    // The place kept, if any.
    static std::optional<ui::UiRect> Load();
    static void Save(const ui::UiRect& place);
};

}  // namespace marlo::app
