#pragma once

#include <QRect>

#include <cstdint>
#include <unordered_map>
#include <vector>

class QWidget;

namespace marlo::ui {

class CControlUI;
class CPaintManagerUI;
class KeyDrawing;

// The Qt widgets that show one window's controls: one peer per control, made when the tree
// is attached. A peer mirrors its control (text, visibility, enabled, colours, selection,
// value, items) and turns the person's input into the control's own events, so the
// notifications are those of the headless backend.
class ControlPeers {
  public:
    ControlPeers(CPaintManagerUI& manager, QWidget* host);
    ~ControlPeers();
    ControlPeers(const ControlPeers&) = delete;
    ControlPeers& operator=(const ControlPeers&) = delete;

    // Makes the peers of the whole tree (replacing any).
    void Build();
    void Update(CControlUI* control);
    // Only its colours changed: a key cap takes its new look; any other peer is updated.
    void Recolour(CControlUI* control);
    void Remove(CControlUI* control);
    QWidget* PeerOf(CControlUI* control) const;
    // Where a control is shown: its peer and the peer's whole rectangle, or for a key of a
    // drawing the drawing and the key's place on it (nothing when it is not shown).
    struct Place {
        QWidget* widget = nullptr;
        QRect rect;
    };
    Place PlaceOf(CControlUI* control) const;
    // Re-applies sizes for another DPI.
    void Rescale();
    // The window's control tree is going (the widgets go later): nothing reaches the controls
    // or the manager any more, whatever the widgets are still sent.
    void Detach();

  private:
    QWidget* MakePeer(CControlUI* control, QWidget* parent);
    void Mirror(CControlUI* control, QWidget* peer);
    // The skin's colours of a control (background, selected background, text) as its peer's
    // palette.
    void Colour(CControlUI* control, QWidget* peer);
    void ApplyGeometry(CControlUI* control, QWidget* peer);
    // The controls whose peers lie in `area` of `box`, the peer of `container`.
    std::vector<CControlUI*> ControlsInside(CControlUI* container, QWidget* box,
                                            const QRect& area) const;

    // The colour a control is painted over: its own background or its nearest container's.
    static uint32_t BackgroundBehind(const CControlUI* control);

    CPaintManagerUI& manager_;
    QWidget* host_;
    std::unordered_map<CControlUI*, QWidget*> peers_;
    std::unordered_map<CControlUI*, KeyDrawing*> drawingOf_;  // the keys of drawings
    bool mirroring_ = false;
    bool detached_ = false;
};

}  // namespace marlo::ui
