#pragma once

#include <sys/types.h>

#include <string>

struct xcb_connection_t;

namespace marlo::bench {

// A real X server for a bench: Xvfb on a display of its own, and a connection to it for what a
// person's desktop would do (move the pointer, offer a notification area). Ends the server
// when it goes.
class XvfbDisplay {
  public:
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Whether the server runs and this connection reaches it.
    bool ok() const { return connection_ != nullptr; }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }
    // Moves the pointer to a place on the screen, as a person's hand would.
    void PointerTo(int x, int y);
    // Asks the top-level window of that title to close, as a desktop's close button does;
    // false when no such window is shown.
    bool CloseWindow(const std::string& title);
    // Owns the notification area's selection (_NET_SYSTEM_TRAY_S0), so that a program sees a
    // tray and may start hidden in it; false when it could not be had.
    bool OfferTray();

  private:
    pid_t server_ = -1;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    unsigned int root_ = 0;
    unsigned int trayOwner_ = 0;
};

}  // namespace marlo::bench
