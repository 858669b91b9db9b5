#pragma once

#include <functional>

namespace marlo::ui {
class CControlUI;
}
namespace marlo::pages {
class CZentrixKeyboardDevice;
}

namespace marlo::app {

class CDeviceList;

// The title bar's game mode: the connected keyboard's Windows-key lock, switched from the title
// bar so that a stray Windows key does not leave a game. The button shows pressed while the
// keyboard's key is locked, and is unavailable while no keyboard is connected.
class GameMode {
  public:
    GameMode(ui::CControlUI* button, CDeviceList& devices) : button_(button), devices_(devices) {}

    // A click: the lock the other way round; `written` hears whether the keyboard failed to
    // take it. False when no keyboard is connected (nothing changes).
    bool Toggle(std::function<void(bool failed)> written);
    // The button as the keyboard is now (after its work, an arrival or a departure).
    void Refresh();

  private:
    // The keyboard shown, else the first connected one; nothing when none is connected.
    pages::CZentrixKeyboardDevice* Keyboard() const;

    ui::CControlUI* button_;
    CDeviceList& devices_;
};

}  // namespace marlo::app
