#pragma once

#include <QPushButton>

namespace marlo::ui {

class CControlUI;
class CPaintManagerUI;

// A button, option or check-box peer drawn as the skin says in each state: disabled,
// pushed, selected, hot (under the pointer), focused (with a visible focus ring), normal.
class SkinButton : public QPushButton {
  public:
    SkinButton(CControlUI* control, CPaintManagerUI& manager, QWidget* parent);

    CControlUI* control() const { return control_; }
    // Where the label is drawn: the button less its padding (and a check box's box).
    QRect TextArea() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // The arrow keys go on to the window (a group of options walks them); a plain button
    // would move the focus as Tab does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    CControlUI* control_;
    CPaintManagerUI& manager_;
};

}  // namespace marlo::ui
