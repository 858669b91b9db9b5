#include "ui/qt/KeyDrawing.h"

#include <QAccessible>
#include <QEvent>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <utility>

#include "ui/ContainerUI.h"
#include "ui/ControlUI.h"
#include "ui/PaintManagerUI.h"
#include "ui/TabLayoutUI.h"
#include "ui/qt/KeyWalk.h"
#include "ui/qt/SkinMetrics.h"

namespace marlo::ui {

namespace {

constexpr QRgb kHotLight = 0x18FFFFFF;
constexpr QRgb kMark = 0xFFF5B942;  // the corner of a remapped key
// The focus ring: light on the dark background between the keys, apart from the blue ring of
// a selected key.
constexpr QRgb kFocusRing = 0xFFF2F4F8;

bool IsKey(const CControlUI& control) {
    return control.GetClass() == "DeviceKeyButtonUI";
}

// A container a drawing may hold: laid out in a row or a column, never scrolled or paged.
bool IsPlainContainer(const CControlUI& control) {
    const auto* container = dynamic_cast<const CContainerUI*>(&control);
    return container != nullptr && dynamic_cast<const CTabLayoutUI*>(&control) == nullptr &&
           !container->IsScrollable();
}

// A row or column inside a drawing: a plain layout, none with a behaviour of its own (a panel
// that selects keys is a drawing of its own).
bool IsPlainLayout(const CControlUI& control) {
    const std::string_view kind = control.GetClass();
    return (kind == "HorizontalLayoutUI" || kind == "VerticalLayoutUI" || kind == "ContainerUI") &&
           IsPlainContainer(control) && !control.GetAttribute("areaselect");
}

// Whether every control under a container is a key, a spacer or a plain layout of them; counts
// the keys.
bool OnlyKeysAndSpacers(const CContainerUI& container, int& keys) {
    for (int i = 0; i < container.GetCount(); ++i) {
        const CControlUI* child = container.GetItemAt(i);
        if (IsKey(*child)) {
            ++keys;
        } else if (IsPlainLayout(*child)) {
            if (!OnlyKeysAndSpacers(static_cast<const CContainerUI&>(*child), keys)) {
                return false;
            }
        } else if (child->GetClass() != "ControlUI" || !child->GetText().empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool KeyDrawing::Holds(const CControlUI& control) {
    int keys = 0;
    return IsPlainContainer(control) &&
           OnlyKeysAndSpacers(static_cast<const CContainerUI&>(control), keys) && keys > 0;
}

KeyDrawing::KeyDrawing(CContainerUI* container, CPaintManagerUI& manager, QColor behind,
                       Clicked clicked, QWidget* parent)
    : QWidget(parent),
      container_(container),
      manager_(manager),
      behind_(behind),
      clicked_(std::move(clicked)) {
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The keys in the skin's order (depth first), which is also the order they are read in.
    const std::function<void(const CContainerUI&)> collect = [&](const CContainerUI& c) {
        for (int i = 0; i < c.GetCount(); ++i) {
            CControlUI* child = c.GetItemAt(i);
            if (IsKey(*child)) {
                Key key;
                key.control = child;
                indexOf_[child] = static_cast<int>(keys_.size());
                keys_.push_back(std::move(key));
                controls_.push_back(child);
            } else if (const auto* inner = dynamic_cast<const CContainerUI*>(child)) {
                collect(*inner);
            }
        }
    };
    collect(*container);
    Rescale();
}

int KeyDrawing::IndexOf(const CControlUI* control) const {
    const auto found = indexOf_.find(control);
    return found != indexOf_.end() ? found->second : -1;
}

int KeyDrawing::IndexAt(const QPoint& point) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].place.contains(point) && keys_[i].control->GetOwnVisibility()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CControlUI* KeyDrawing::KeyAt(const QPoint& point) const {
    const int index = IndexAt(point);
    return index >= 0 ? keys_[static_cast<size_t>(index)].control : nullptr;
}

QRect KeyDrawing::PlaceOf(const CControlUI* key) const {
    const int index = IndexOf(key);
    return index >= 0 ? keys_[static_cast<size_t>(index)].place : QRect();
}

std::vector<CControlUI*> KeyDrawing::KeysInside(const QRect& area) const {
    std::vector<CControlUI*> inside;
    for (const Key& key : keys_) {
        if (key.place.intersects(area) && key.control->GetOwnVisibility()) {
            inside.push_back(key.control);
        }
    }
    return inside;
}

void KeyDrawing::Rescale() {
    const SkinMetrics metrics(manager_);
    radius_ = manager_.Scale(4);
    ringWidthSet_ = manager_.Scale(2);
    for (Key& key : keys_) {
        key.font = metrics.Font(*key.control).value_or(font());
        key.read = false;  // the legend drawn again in the new size
        key.otherPicture = QPixmap();
        Read(key);
    }
    // The size the skin's rows take: fixed rows summed, as a box layout would ask for them.
    Lay(*container_, rect());
    DrawCorners();
    update();
}

QSize KeyDrawing::Natural(const CControlUI& control) const {
    const SkinMetrics metrics(manager_);
    QSize size(metrics.Size(control, "width"), metrics.Size(control, "height"));
    const auto* container = dynamic_cast<const CContainerUI*>(&control);
    if (container != nullptr && (size.width() < 0 || size.height() < 0)) {
        // What the children ask for: their lengths along the line, the largest across it.
        const bool row = dynamic_cast<const CHorizontalLayoutUI*>(&control) != nullptr;
        const int gap = metrics.ChildGap(control).value_or(0);
        int along = 0;
        int across = 0;
        int shown = 0;
        for (int i = 0; i < container->GetCount(); ++i) {
            const CControlUI* child = container->GetItemAt(i);
            if (!child->GetOwnVisibility()) {
                continue;
            }
            const QSize own = Natural(*child).expandedTo(QSize(0, 0));
            along += row ? own.width() : own.height();
            across = std::max(across, row ? own.height() : own.width());
            ++shown;
        }
        along += gap * std::max(0, shown - 1);
        const QMargins padding = metrics.Padding(control).value_or(QMargins());
        const QSize natural =
            (row ? QSize(along, across) : QSize(across, along)) +
            QSize(padding.left() + padding.right(), padding.top() + padding.bottom());
        size = QSize(size.width() >= 0 ? size.width() : natural.width(),
                     size.height() >= 0 ? size.height() : natural.height());
    }
    return size;
}

QSize KeyDrawing::sizeHint() const {
    return Natural(*container_).expandedTo(QSize(0, 0));
}

QSize KeyDrawing::minimumSizeHint() const {
    return sizeHint();
}

void KeyDrawing::resizeEvent(QResizeEvent*) {
    Lay(*container_, rect());
}

void KeyDrawing::Lay(const CControlUI& control, const QRect& area) {
    if (IsKey(control)) {
        const int index = IndexOf(&control);
        if (index >= 0) {
            keys_[static_cast<size_t>(index)].place = area;
        }
        return;
    }
    const auto* container = dynamic_cast<const CContainerUI*>(&control);
    if (container == nullptr) {
        return;
    }
    const SkinMetrics metrics(manager_);
    const QRect inner = area.marginsRemoved(metrics.Padding(control).value_or(QMargins()));
    const bool row = dynamic_cast<const CHorizontalLayoutUI*>(&control) != nullptr;
    const char* along = row ? "width" : "height";
    const char* across = row ? "height" : "width";
    const int gap = metrics.ChildGap(control).value_or(0);
    // As a box layout shares a line: fixed sizes first; what is left goes to the spacers
    // without a size, or else to the containers without one; otherwise the children keep to
    // the start.
    std::vector<const CControlUI*> shown;
    for (int i = 0; i < container->GetCount(); ++i) {
        if (container->GetItemAt(i)->GetOwnVisibility()) {
            shown.push_back(container->GetItemAt(i));
        }
    }
    int fixed = gap * std::max(0, static_cast<int>(shown.size()) - 1);
    int spacers = 0;
    int boxes = 0;
    for (const CControlUI* child : shown) {
        if (const int size = metrics.Size(*child, along); size >= 0) {
            fixed += size;
        } else if (dynamic_cast<const CContainerUI*>(child) != nullptr) {
            ++boxes;
        } else {
            ++spacers;
        }
    }
    const int length = row ? inner.width() : inner.height();
    const int left = std::max(0, length - fixed);
    const int sharing = spacers > 0 ? spacers : boxes;
    int position = row ? inner.left() : inner.top();
    int handedOut = 0;
    int flexibleSeen = 0;
    for (const CControlUI* child : shown) {
        int size = metrics.Size(*child, along);
        if (size < 0) {
            const bool takesPart =
                spacers > 0 ? dynamic_cast<const CContainerUI*>(child) == nullptr : true;
            size = 0;
            if (takesPart && sharing > 0) {
                ++flexibleSeen;
                // The last one takes the rounding's rest.
                size = flexibleSeen == sharing ? left - handedOut : left / sharing;
                handedOut += size;
            }
        }
        const int room = row ? inner.height() : inner.width();
        const int own = metrics.Size(*child, across);
        const int thickness = own >= 0 ? std::min(own, room) : room;
        const int offset = (room - thickness) / 2;  // centred across the line
        const QRect place = row ? QRect(position, inner.top() + offset, size, thickness)
                                : QRect(inner.left() + offset, position, thickness, size);
        Lay(*child, place);
        position += size + gap;
    }
}

bool KeyDrawing::Read(Key& key) {
    // A key has no pictures and no states of its own: its three colours, its legend and
    // whether it has a ring are all it takes from the control.
    const CControlUI& control = *key.control;
    const QColor fill = QColor::fromRgba(control.GetColorAttribute("bkcolor"));
    const QColor text = QColor::fromRgba(control.GetColorAttribute("textcolor"));
    const QColor ring = QColor::fromRgba(control.GetColorAttribute("bordercolor"));
    const auto border = control.GetAttribute("bordersize");
    const int width = border && *border != "0" ? ringWidthSet_ : 0;
    const auto markAttribute = control.GetAttribute("marked");
    const bool marked = markAttribute && *markAttribute == "true";
    std::string legend = control.GetShownText();
    if (fill == key.fill && text == key.legendColour && ring == key.ring &&
        width == key.ringWidth && marked == key.marked && legend == key.legendText && key.read) {
        return false;
    }
    key.marked = marked;
    key.fill = fill;
    key.ring = ring;
    key.ringWidth = width;
    if (legend != key.legendText || !key.read) {
        key.read = true;
        key.legend = QString::fromStdString(legend);
        key.legendText = std::move(legend);
        key.legendColour = text;
        key.otherPicture = QPixmap();
        DrawLegend(key);
    } else if (text != key.legendColour) {
        std::swap(key.legendColour, key.otherColour);
        std::swap(key.legendPicture, key.otherPicture);
        if (key.legendColour != text || key.legendPicture.isNull()) {
            key.legendColour = text;
            DrawLegend(key);
        }
    }
    return true;
}

void KeyDrawing::Take(CControlUI* control) {
    const int index = IndexOf(control);
    if (index < 0) {
        return;
    }
    FollowFocus();
    if (!Read(keys_[static_cast<size_t>(index)])) {
        return;
    }
    if (changed_.empty()) {
        QMetaObject::invokeMethod(this, &KeyDrawing::RepaintChanged, Qt::QueuedConnection);
    }
    changed_.push_back(keys_[static_cast<size_t>(index)].place);
}

void KeyDrawing::RepaintChanged() {
    // A few keys: each its own place; many: the area around them, in one piece (cheaper to
    // hand to the window than many small places, and most of it changed anyway).
    constexpr size_t kFewKeys = 8;
    if (changed_.size() <= kFewKeys) {
        for (const QRect& place : changed_) {
            update(place);
        }
    } else {
        QRect around;
        for (const QRect& place : changed_) {
            around |= place;
        }
        update(around);
    }
    changed_.clear();
}

void KeyDrawing::Click(CControlUI* key) {
    if (clicked_ && IndexOf(key) >= 0 && key->IsEnabled()) {
        clicked_(key);
    }
}

void KeyDrawing::Repaint(int index) {
    if (index >= 0) {
        update(keys_[static_cast<size_t>(index)].place);
    }
}

void KeyDrawing::FollowFocus() {
    const int focused = IndexOf(manager_.GetFocus());
    if (focused == focused_) {
        return;
    }
    if (focused_ >= 0) {
        update(RingPlace(keys_[static_cast<size_t>(focused_)].place));
    }
    focused_ = focused;
    if (focused_ < 0) {
        return;
    }
    update(RingPlace(keys_[static_cast<size_t>(focused_)].place));
    if (!hasFocus() && isVisible()) {
        setFocus(Qt::TabFocusReason);
    }
    if (hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(focused_);
        QAccessible::updateAccessibility(&event);
    }
}

void KeyDrawing::keyPressEvent(QKeyEvent* event) {
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    KeyWalk::Step step;
    switch (event->key()) {
        case Qt::Key_Left:
            step = KeyWalk::Step::kLeft;
            break;
        case Qt::Key_Right:
            step = KeyWalk::Step::kRight;
            break;
        case Qt::Key_Up:
            step = KeyWalk::Step::kUp;
            break;
        case Qt::Key_Down:
            step = KeyWalk::Step::kDown;
            break;
        case Qt::Key_Home:
            step = control ? KeyWalk::Step::kFirst : KeyWalk::Step::kRowStart;
            break;
        case Qt::Key_End:
            step = control ? KeyWalk::Step::kLast : KeyWalk::Step::kRowEnd;
            break;
        case Qt::Key_PageUp:
            step = KeyWalk::Step::kTop;
            break;
        case Qt::Key_PageDown:
            step = KeyWalk::Step::kBottom;
            break;
        default:
            event->ignore();
            return;
    }
    std::vector<QRect> places;
    std::vector<bool> reachable;
    for (const Key& key : keys_) {
        places.push_back(key.place);
        reachable.push_back(key.control->IsVisible() && key.control->IsEnabled());
    }
    const int to = KeyWalk(places, reachable).Next(focused_, step);
    if (to >= 0) {
        manager_.SetFocus(keys_[static_cast<size_t>(to)].control);
        FollowFocus();
    }
    event->accept();
}

void KeyDrawing::focusInEvent(QFocusEvent*) {
    FollowFocus();
    if (focused_ >= 0) {
        update(RingPlace(keys_[static_cast<size_t>(focused_)].place));
    }
}

void KeyDrawing::focusOutEvent(QFocusEvent*) {
    if (focused_ >= 0) {
        update(RingPlace(keys_[static_cast<size_t>(focused_)].place));
    }
}

void KeyDrawing::DrawLegend(Key& key) const {
    key.legendPicture = QPixmap();
    if (key.legend.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(key.font);
    const QSize size(metrics.horizontalAdvance(key.legend) + 2, metrics.height());
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(key.legendColour);
    painter.setFont(key.font);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, key.legend);
    key.legendPicture = picture;
}

void KeyDrawing::DrawCorners() {
    const qreal ratio = devicePixelRatioF();
    QImage corner(QSize(radius_, radius_) * ratio, QImage::Format_ARGB32_Premultiplied);
    corner.fill(behind_);
    {
        QPainter painter(&corner);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const qreal r = radius_ * ratio;
        painter.drawEllipse(QRectF(0, 0, 2 * r, 2 * r));  // clear inside: the top left corner
    }
    const QImage flipped[4] = {corner, corner.mirrored(true, false), corner.mirrored(true, true),
                               corner.mirrored(false, true)};
    for (size_t i = 0; i < corners_.size(); ++i) {
        corners_[i] = QPixmap::fromImage(flipped[i]);
        corners_[i].setDevicePixelRatio(ratio);
    }
}

void KeyDrawing::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion& dirty = event->region();
    for (const QRect& part : dirty) {
        painter.fillRect(part, behind_);
    }
    const int r = radius_;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const Key& key = keys_[i];
        if (!key.control->GetOwnVisibility() || !dirty.intersects(key.place)) {
            continue;
        }
        const QRect& area = key.place;
        painter.fillRect(area, key.fill);
        if (static_cast<int>(i) == hovered_ || static_cast<int>(i) == pressed_) {
            painter.fillRect(area, QColor::fromRgba(kHotLight));
        }
        painter.drawPixmap(area.left(), area.top(), corners_[0]);
        painter.drawPixmap(area.right() + 1 - r, area.top(), corners_[1]);
        painter.drawPixmap(area.right() + 1 - r, area.bottom() + 1 - r, corners_[2]);
        painter.drawPixmap(area.left(), area.bottom() + 1 - r, corners_[3]);
        if (key.ringWidth > 0 && key.ring.alpha() != 0) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            const qreal half = key.ringWidth / 2.0;
            painter.setPen(QPen(key.ring, key.ringWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(area).adjusted(half, half, -half, -half), r, r);
            painter.restore();
        }
        if (key.marked) {
            // A remapped key: a small amber corner, as other configurators mark changed buttons.
            const int side = std::max(4, area.height() / 4);
            const QPoint corner = area.topRight() + QPoint(1, 0);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(kMark));
            painter.drawPolygon(
                QPolygon({corner, corner - QPoint(side, 0), corner + QPoint(0, side)}));
            painter.restore();
        }
        if (!key.legendPicture.isNull()) {
            const QSizeF size = key.legendPicture.deviceIndependentSize();
            painter.drawPixmap(QPointF(area.left() + (area.width() - size.width()) / 2,
                                       area.top() + (area.height() - size.height()) / 2),
                               key.legendPicture);
        }
    }
    if (focused_ >= 0 && hasFocus()) {
        const QRect& place = keys_[static_cast<size_t>(focused_)].place;
        if (dirty.intersects(RingPlace(place))) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(QColor::fromRgba(kFocusRing), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(place).adjusted(-1.5, -1.5, 1.5, 1.5), r + 1.5, r + 1.5);
        }
    }
}

void KeyDrawing::mousePressEvent(QMouseEvent* event) {
    const int index = event->button() == Qt::LeftButton ? IndexAt(event->position().toPoint()) : -1;
    if (index < 0 || !keys_[static_cast<size_t>(index)].control->IsEnabled()) {
        event->ignore();
        return;
    }
    pressed_ = index;
    Repaint(index);
}

void KeyDrawing::mouseMoveEvent(QMouseEvent* event) {
    const int index = IndexAt(event->position().toPoint());
    if (index != hovered_) {
        Repaint(hovered_);
        hovered_ = index;
        Repaint(hovered_);
    }
}

void KeyDrawing::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = std::exchange(pressed_, -1);
    if (pressed < 0) {
        event->ignore();
        return;
    }
    Repaint(pressed);
    if (event->button() == Qt::LeftButton && IndexAt(event->position().toPoint()) == pressed) {
        Click(keys_[static_cast<size_t>(pressed)].control);
    }
}

void KeyDrawing::leaveEvent(QEvent*) {
    Repaint(std::exchange(hovered_, -1));
}

bool KeyDrawing::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = IndexAt(help->pos());
        const QString tip = index >= 0
                                ? QString::fromStdString(
                                      keys_[static_cast<size_t>(index)].control->GetShownToolTip())
                                : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this,
                               keys_[static_cast<size_t>(index)].place);
        }
        return true;
    }
    if (event->type() == QEvent::ScreenChangeInternal) {
        Rescale();
    }
    return QWidget::event(event);
}

}  // namespace marlo::ui
