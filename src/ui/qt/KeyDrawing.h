#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace marlo::ui {

class CContainerUI;
class CControlUI;
class CPaintManagerUI;

// The peer of a device's drawing: a container of keys (DeviceKeyButton) and spacers, in rows as
// the skin lays them out, painted as one surface. The lighting changes many keys many times a
// second: a key that changed repaints only its place, all of them in one pass, and nothing
// behind them is painted again. The pointer's hover, presses and clicks reach the key under it.
class KeyDrawing : public QWidget {
  public:
    using Clicked = std::function<void(CControlUI* key)>;

    // Whether a control is such a drawing: a container holding at least one key and, besides
    // its keys, only containers and spacers.
    static bool Holds(const CControlUI& control);

    KeyDrawing(CContainerUI* container, CPaintManagerUI& manager, QColor behind, Clicked clicked,
               QWidget* parent);

    const std::vector<CControlUI*>& keys() const { return controls_; }
    CContainerUI* container() const { return container_; }
    // The key that has the keyboard's focus (the drawing has it, and the window's focus is on
    // the key), or -1.
    int FocusedIndex() const { return hasFocus() ? focused_ : -1; }
    // Clicks a key, as the person's click on it does.
    void Click(CControlUI* key);
    // A key's look again (colours, ring, legend): its place repaints when it changed.
    void Take(CControlUI* key);
    // Where a key is drawn, in the drawing's coordinates (empty for a control not its own).
    QRect PlaceOf(const CControlUI* key) const;
    // The keys whose places meet an area of the drawing.
    std::vector<CControlUI*> KeysInside(const QRect& area) const;
    // The key at a point of the drawing, or nullptr.
    CControlUI* KeyAt(const QPoint& point) const;
    // Places, fonts, legends and corners again, for the window's scale.
    void Rescale();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The arrow, Home, End and page keys move the focus from key to key (Space and Enter go
    // on to the window, which presses the focused key; Tab leaves the drawing).
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct Key {
        CControlUI* control = nullptr;
        QRect place;
        QFont font;
        QColor fill;
        QColor legendColour;
        QColor ring;
        int ringWidth = 0;       // drawn: 0 while the key has no border
        bool marked = false;     // "marked": the key does something else than its own
        std::string legendText;  // as the control gives it, compared on every look
        bool read = false;       // false until the look is read (again after a new scale)
        QString legend;
        // The legend drawn once in its colour and font, so that a repaint only copies it; the
        // legends of the last two colours are kept (a lit key's legend turns dark and back).
        QPixmap legendPicture;
        QColor otherColour;
        QPixmap otherPicture;
    };

    // Lays out a control of the drawing in `area` (a container's children by the skin's sizes,
    // gaps and padding); a key's place is kept.
    void Lay(const CControlUI& control, const QRect& area);
    // The size a control of the drawing asks for: its own, or its children's.
    QSize Natural(const CControlUI& control) const;
    void DrawLegend(Key& key) const;
    // The rounded corners: the colour behind the keys outside a quarter circle, clear inside,
    // laid over a plain fill (cheaper than filling a rounded shape on every frame).
    void DrawCorners();
    // Reads a key's look from its control; true when it changed.
    bool Read(Key& key);
    // A key's index, or -1.
    int IndexOf(const CControlUI* control) const;
    int IndexAt(const QPoint& point) const;
    void Repaint(int index);
    // The ring around a key with the focus: just outside its place, in the gap to the others.
    static QRect RingPlace(const QRect& place) { return place.adjusted(-3, -3, 3, 3); }
    // Follows the window's focus: the ring moves, the drawing takes the keyboard's focus when
    // one of its keys gets it, and a screen reader hears which key has it.
    void FollowFocus();
    // The places of keys whose look changed since the last turn of the event loop, repainted
    // together: a frame of the lighting changes most keys at once.
    void RepaintChanged();

    CContainerUI* container_;
    CPaintManagerUI& manager_;
    QColor behind_;
    Clicked clicked_;
    std::vector<Key> keys_;
    std::vector<CControlUI*> controls_;
    std::unordered_map<const CControlUI*, int> indexOf_;
    std::array<QPixmap, 4> corners_;  // top left, top right, bottom right, bottom left
    int radius_ = 4;
    int ringWidthSet_ = 2;  // the ring's width when a key has one
    std::vector<QRect> changed_;  // waiting for RepaintChanged
    int hovered_ = -1;      // the key under the pointer
    int pressed_ = -1;      // the key a press began on
    int focused_ = -1;      // the key the window's focus is on
};

}  // namespace marlo::ui
