#include "GameMode.h"

#include <utility>

#include "DeviceList.h"
#include "pages/ZentrixKeyboardDevice.h"
#include "ui/OptionUI.h"

namespace marlo::app {

pages::CZentrixKeyboardDevice* GameMode::Keyboard() const {
    if (auto* shown = dynamic_cast<pages::CZentrixKeyboardDevice*>(devices_.CurrentDevice());
        shown != nullptr && shown->IsConnected()) {
        return shown;
    }
    for (pages::CZentrixUSBDevice* device : devices_.Devices(CDeviceList::kKeyboard)) {
        if (auto* keyboard = dynamic_cast<pages::CZentrixKeyboardDevice*>(device);
            keyboard != nullptr && keyboard->IsConnected()) {
            return keyboard;
        }
    }
    return nullptr;
}

bool GameMode::Toggle(std::function<void(bool failed)> written) {
    pages::CZentrixKeyboardDevice* keyboard = Keyboard();
    if (keyboard == nullptr) {
        Refresh();
        return false;
    }
    keyboard->SetWindowsKeyLock(!keyboard->windowsKeyLocked(),
                                [this, written = std::move(written)](int, bool failed) {
                                    Refresh();
                                    written(failed);
                                });
    Refresh();
    return true;
}

void GameMode::Refresh() {
    if (button_ == nullptr) {
        return;
    }
    const pages::CZentrixKeyboardDevice* keyboard = Keyboard();
    button_->SetEnabled(keyboard != nullptr);
    if (auto* option = dynamic_cast<ui::COptionUI*>(button_)) {
        const bool locked = keyboard != nullptr && keyboard->windowsKeyLocked();
        if (option->IsSelected() != locked) {
            option->Selected(locked, false);
        }
    }
}

}  // namespace marlo::app
