#include "ui/qt/KeyWalk.h"

#include <cstdlib>
#include <limits>

namespace marlo::ui {

namespace {

size_t At(int index) {
    return static_cast<size_t>(index);
}

}  // namespace

bool KeyWalk::SameRow(int a, int b) const {
    // Keys of a row share their middle line: each one's middle lies within the other's height.
    const QRect& p = places_[At(a)];
    const QRect& q = places_[At(b)];
    return (p.center().y() >= q.top() && p.center().y() <= q.bottom()) ||
           (q.center().y() >= p.top() && q.center().y() <= p.bottom());
}

int KeyWalk::Horizontal(int from, int direction, bool end) const {
    const int x = places_[At(from)].center().x();
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < places_.size(); ++i) {
        const int index = static_cast<int>(i);
        if (index == from || !reachable_[i] || !SameRow(from, index)) {
            continue;
        }
        const int distance = (places_[i].center().x() - x) * direction;
        if (distance <= 0) {
            continue;
        }
        if (best < 0 || (end ? distance > bestDistance : distance < bestDistance)) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

int KeyWalk::Vertical(int from, int direction, bool farthest) const {
    const QPoint middle = places_[At(from)].center();
    // First the row: the nearest (or farthest) middle line that way; then the key on it
    // nearest along the row.
    int rowKey = -1;
    int rowDistance = 0;
    for (size_t i = 0; i < places_.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!reachable_[i] || index == from || SameRow(from, index)) {
            continue;
        }
        const int distance = (places_[i].center().y() - middle.y()) * direction;
        if (distance <= 0) {
            continue;
        }
        if (rowKey < 0 || (farthest ? distance > rowDistance : distance < rowDistance)) {
            rowKey = index;
            rowDistance = distance;
        }
    }
    if (rowKey < 0) {
        return -1;
    }
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < places_.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!reachable_[i] || !SameRow(rowKey, index)) {
            continue;
        }
        const int distance = std::abs(places_[i].center().x() - middle.x());
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

int KeyWalk::Next(int from, Step step) const {
    const int count = static_cast<int>(places_.size());
    const auto firstFrom = [&](int start, int by) {
        for (int i = start; i >= 0 && i < count; i += by) {
            if (reachable_[At(i)]) {
                return i;
            }
        }
        return -1;
    };
    if (from < 0 || from >= count) {
        return firstFrom(0, 1);
    }
    int to = -1;
    switch (step) {
        case Step::kLeft:
        case Step::kRight:
            to = Horizontal(from, step == Step::kLeft ? -1 : 1, false);
            break;
        case Step::kRowStart:
        case Step::kRowEnd:
            to = Horizontal(from, step == Step::kRowStart ? -1 : 1, true);
            break;
        case Step::kUp:
        case Step::kDown:
            to = Vertical(from, step == Step::kUp ? -1 : 1, false);
            break;
        case Step::kTop:
        case Step::kBottom:
            to = Vertical(from, step == Step::kTop ? -1 : 1, true);
            break;
        case Step::kFirst:
            to = firstFrom(0, 1);
            break;
        case Step::kLast:
            to = firstFrom(count - 1, -1);
            break;
    }
    return to >= 0 ? to : from;
}

}  // namespace marlo::ui
