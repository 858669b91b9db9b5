#pragma once

#include <QRect>

#include <vector>

namespace marlo::ui {

// Where the arrow and page keys lead on a drawing of keys, by the keys' places: left and
// right along the row, up and down to the nearest key of the row above or below, Home and End
// to the ends of the row, Page Up and Page Down to the top and bottom rows, and the first and
// last key of all. Keys that cannot be reached (hidden, disabled) are passed over.
class KeyWalk {
  public:
    enum class Step { kLeft, kRight, kUp, kDown, kRowStart, kRowEnd, kTop, kBottom, kFirst, kLast };

    // `places[i]` of key i, `reachable[i]` whether it may take the focus.
    KeyWalk(const std::vector<QRect>& places, const std::vector<bool>& reachable)
        : places_(places), reachable_(reachable) {}

    // The key a step from key `from` leads to: `from` itself when there is none that way, and
    // the first reachable key for a `from` that is none (-1).
    int Next(int from, Step step) const;

  private:
    bool SameRow(int a, int b) const;
    // The reachable key of the row nearest `from` in a direction (-1 above, +1 below), or of
    // the farthest row that way with `farthest`, nearest to `from` along the row; -1 for none.
    int Vertical(int from, int direction, bool farthest) const;
    // The reachable key of `from`'s row nearest it to the left or right (`direction` -1 or +1),
    // or the row's end that way with `end`; -1 for none.
    int Horizontal(int from, int direction, bool end) const;

    const std::vector<QRect>& places_;
    const std::vector<bool>& reachable_;
};

}  // namespace marlo::ui
