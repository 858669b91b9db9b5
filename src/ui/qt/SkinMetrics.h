#pragma once

#include <QFont>
#include <QMargins>

#include <optional>

namespace marlo::ui {

class CControlUI;
class CPaintManagerUI;

// A control's sizes and font as the skin gives them, at the window's scale: what a peer widget
// and a painted drawing both lay out by.
class SkinMetrics {
  public:
    explicit SkinMetrics(const CPaintManagerUI& manager) : manager_(manager) {}

    // The first number of an attribute ("width", "height", "childpadding", "font"), unscaled;
    // -1 when the control has none.
    static int Number(const CControlUI& control, const char* name);
    // "width" or "height" scaled; -1 when the control has none (it takes what is left).
    int Size(const CControlUI& control, const char* name) const;
    // "padding" (left, top, right, bottom) scaled, when the control has all four.
    std::optional<QMargins> Padding(const CControlUI& control) const;
    // The gap between children ("childpadding") scaled, when the control has one.
    std::optional<int> ChildGap(const CControlUI& control) const;
    // Its font ("font", or the window's default), at the window's scale.
    std::optional<QFont> Font(const CControlUI& control) const;

  private:
    const CPaintManagerUI& manager_;
};

}  // namespace marlo::ui
