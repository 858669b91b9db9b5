#pragma once

#include <string_view>

#include "KeyCapture.h"
#include "ui/UIDefs.h"

namespace marlo::pages {
class CZentrixKeyboardDevice;
}  // namespace marlo::pages

namespace marlo::panels {
class CKeySetControlUI;
}  // namespace marlo::panels

namespace marlo::app {

class CMainWnd;

// The key assignment panel's rows on the keyboard's page: a key of the drawing ("key_" and
// its position) opens in the panel, the category combo turns its pages, and the panel's
// buttons apply the edited code (into the key list and the profile, and written to the
// keyboard), show the key's default, or go back to what it was (Cancel). Opening another key
// while a choice is not applied asks whether to apply it.
class CKeyPanelRouter {
  public:
    explicit CKeyPanelRouter(CMainWnd& window) : window_(window) {}

    // False for a control that is not one of the panel's.
    bool OnClick(pages::CZentrixKeyboardDevice& keyboard, ui::CControlUI* sender);
    bool OnItemSelect(pages::CZentrixKeyboardDevice& keyboard, ui::CControlUI* sender);
    // A modifier toggle turned (None clears the others). False for another control.
    bool OnSelectChanged(pages::CZentrixKeyboardDevice& keyboard, ui::CControlUI* sender);
    // An edit field of the panel lost the focus: a number outside its range is set to the
    // nearest one it takes (never stored as typed). False for another control.
    bool OnKillFocus(pages::CZentrixKeyboardDevice& keyboard, ui::CControlUI* sender);
    // The key field took the focus: a new combination is captured, and the status line says
    // how to leave; `false` when it lost it.
    void OnCaptureFocus(bool focused);
    // A key going down or up while the key field captures: one combination is taken (then the
    // focus moves to Apply), Escape cancels and Tab leaves.
    void OnCapturedKey(pages::CZentrixKeyboardDevice& keyboard, uint32_t virtualKey, bool down);
    // The key open in the panel, -1 for none.
    int keyPosition() const { return position_; }

  private:
    static panels::CKeySetControlUI* Panel(pages::CZentrixKeyboardDevice& keyboard);
    void OpenKey(pages::CZentrixKeyboardDevice& keyboard, panels::CKeySetControlUI& panel,
                 int position);
    void ApplyOpenKey(pages::CZentrixKeyboardDevice& keyboard, panels::CKeySetControlUI& panel);

    CMainWnd& window_;
    int position_ = -1;
    KeyCapture capture_;
};

}  // namespace marlo::app
