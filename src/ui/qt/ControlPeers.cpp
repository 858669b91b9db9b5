#include "ui/qt/ControlPeers.h"

#include "ui/ListItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ui/ColorPaletteUI.h"
#include "ui/ContainerUI.h"
#include "ui/EditUI.h"
#include "ui/ListElementUI.h"
#include "ui/ListUI.h"
#include "ui/OptionUI.h"
#include "ui/PaintManagerUI.h"
#include "ui/ProgressUI.h"
#include "ui/SkinImage.h"
#include "ui/TabLayoutUI.h"
#include "ui/qt/AreaSelector.h"
#include "ui/qt/ColorField.h"
#include "ui/qt/KeyDrawing.h"
#include "ui/qt/ListAccessible.h"
#include "ui/qt/QtWindow.h"
#include "ui/qt/SkinButton.h"
#include "ui/qt/SkinMetrics.h"
#include "ui/qt/SkinPainter.h"

namespace marlo::ui {
namespace {

// Where a container's children go: the peer itself, or the page of a scrolling one.
QWidget* ContentOf(QWidget* peer) {
    if (auto* scroll = qobject_cast<QScrollArea*>(peer)) {
        return scroll->widget();
    }
    return peer;
}

// On a field that a label before it names: the label (also its buddy).
constexpr const char* kLabel = "marloLabel";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A Windows virtual-key code for the keys the controls act on.
uint32_t VirtualKey(int key) {
    switch (key) {
        case Qt::Key_Backspace:
            return kVkBack;
        case Qt::Key_Tab:
            return kVkTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kVkReturn;
        case Qt::Key_Escape:
            return kVkEscape;
        case Qt::Key_End:
            return kVkEnd;
        case Qt::Key_Home:
            return kVkHome;
        case Qt::Key_Left:
            return kVkLeft;
        case Qt::Key_Up:
            return kVkUp;
        case Qt::Key_Right:
            return kVkRight;
        case Qt::Key_Down:
            return kVkDown;
        case Qt::Key_Delete:
            return kVkDelete;
        default:
            return 0;
    }
}

// Turns the person's input on a peer into the control's own events.
class PeerInput : public QObject {
  public:
    PeerInput(CControlUI* control, QObject* parent) : QObject(parent), control_(control) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                if (control_->IsFocusable()) {
                    control_->SetFocus();
                }
                return false;
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                const uint32_t vk = VirtualKey(key->key());
                if (dynamic_cast<CListUI*>(control_) != nullptr && (vk == kVkUp || vk == kVkDown)) {
                    // A list (or a row of it) with the focus: the arrows choose the row
                    // before or after.
                    TEventUI e{UiEventType::kKeyDown, vk};
                    control_->DoEvent(e);
                    return true;
                }
                if (qobject_cast<QScrollArea*>(watched) != nullptr && vk != 0) {
                    // A scrolling page would scroll on the arrow keys: they are the window's
                    // (an option group's), passed on to it unhandled.
                    key->ignore();
                    return true;
                }
                if (dynamic_cast<CEditUI*>(control_) == nullptr) {
                    return false;
                }
                if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                    key->key() == Qt::Key_Escape) {
                    return false;  // the window's: a field is left with Tab as any control
                }
                if (vk != 0) {
                    TEventUI e{UiEventType::kKeyDown, vk};
                    control_->DoEvent(e);
                    return true;
                }
                for (const char32_t c : key->text().toUcs4()) {
                    TEventUI e{UiEventType::kChar, static_cast<uint32_t>(c)};
                    control_->DoEvent(e);
                }
                return !key->text().isEmpty();
            }
            case QEvent::MouseButtonRelease:
                if (dynamic_cast<IListItemUI*>(control_) != nullptr) {
                    TEventUI e{UiEventType::kButtonUp};
                    control_->DoEvent(e);
                    return true;
                }
                return false;
            case QEvent::MouseButtonDblClick:
                if (dynamic_cast<IListItemUI*>(control_) != nullptr) {
                    TEventUI e{UiEventType::kDoubleClick};
                    control_->DoEvent(e);
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

  private:
    CControlUI* control_;
};

}  // namespace

ControlPeers::ControlPeers(CPaintManagerUI& manager, QWidget* host)
    : manager_(manager), host_(host) {
    // A drawing's keys are one stop of the Tab key; the arrow keys walk them.
    manager_.SetFocusGroups([this](const CControlUI* control) -> const CControlUI* {
        const auto drawn = drawingOf_.find(const_cast<CControlUI*>(control));
        return drawn != drawingOf_.end() ? drawn->second->container() : nullptr;
    });
}

ControlPeers::~ControlPeers() {
    if (!detached_) {
        manager_.SetFocusGroups({});
    }
}

void ControlPeers::Detach() {
    if (detached_) {
        return;
    }
    detached_ = true;
    manager_.SetFocusGroups({});
    // A click or an edit still queued for a widget (a screen reader's press is queued) must not
    // reach a control that is gone: the widgets stop answering and signalling.
    host_->setEnabled(false);
    for (const auto& [control, peer] : peers_) {
        QObject::disconnect(peer, nullptr, nullptr, nullptr);
        for (QObject* filter :
             peer->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (dynamic_cast<PeerInput*>(filter) != nullptr) {
                peer->removeEventFilter(filter);
            }
        }
    }
    peers_.clear();
    drawingOf_.clear();
}

void ControlPeers::Build() {
    if (QLayout* old = host_->layout()) {
        while (QLayoutItem* item = old->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    } else {
        auto* layout = new QVBoxLayout(host_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    peers_.clear();
    drawingOf_.clear();
    if (CControlUI* root = manager_.GetRoot()) {
        host_->layout()->addWidget(MakePeer(root, host_));
    }
}

QWidget* ControlPeers::PeerOf(CControlUI* control) const {
    const auto it = peers_.find(control);
    return it == peers_.end() ? nullptr : it->second;
}

QWidget* ControlPeers::MakePeer(CControlUI* control, QWidget* parent) {
    QWidget* peer = nullptr;
    if (auto* combo = dynamic_cast<CComboUI*>(control)) {
        auto* box = new QComboBox(parent);
        QObject::connect(box, &QComboBox::activated, box, [this, combo](int index) {
            if (mirroring_)
                return;
            combo->Activate();
            if (CControlUI* item = combo->GetItemAt(index)) {
                TEventUI up{UiEventType::kButtonUp};
                item->DoEvent(up);
            }
            combo->CloseDropList();
        });
        peer = box;
    } else if (auto* tabs = dynamic_cast<CTabLayoutUI*>(control)) {
        auto* stack = new QStackedWidget(parent);
        for (int i = 0; i < tabs->GetCount(); ++i) {
            stack->addWidget(MakePeer(tabs->GetItemAt(i), stack));
        }
        peer = stack;
    } else if (KeyDrawing::Holds(*control)) {
        // A device's drawing, lit many times a second: its keys painted on one surface.
        auto* container = static_cast<CContainerUI*>(control);
        auto* drawing = new KeyDrawing(
            container, manager_, QColor::fromRgba(BackgroundBehind(control)),
            [this](CControlUI* key) {
                if (!mirroring_)
                    key->Activate();
                Update(key);
            },
            parent);
        for (CControlUI* key : drawing->keys()) {
            drawingOf_[key] = drawing;
        }
        if (const auto select = control->GetAttribute("areaselect"); select && *select == "true") {
            new AreaSelector(
                drawing,
                [container, drawing](const QRect& area) {
                    container->SelectArea(drawing->KeysInside(area));
                },
                [drawing](const QPoint& at) { return drawing->KeyAt(at) == nullptr; });
        }
        peer = drawing;
    } else if (auto* container = dynamic_cast<CContainerUI*>(control)) {
        // A container that scrolls shows its children on a page inside a scroll area.
        QScrollArea* scroll = nullptr;
        if (container->IsScrollable()) {
            scroll = new QScrollArea(parent);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            // Its controls take the focus, not the scroll area (an unnamed stop of its own).
            scroll->setFocusPolicy(Qt::NoFocus);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->viewport()->setAutoFillBackground(false);
        }
        auto* box = new QWidget(scroll != nullptr ? static_cast<QWidget*>(scroll) : parent);
        QBoxLayout* layout = dynamic_cast<CHorizontalLayoutUI*>(control) != nullptr
                                 ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                 : static_cast<QBoxLayout*>(new QVBoxLayout(box));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const bool horizontal = dynamic_cast<CHorizontalLayoutUI*>(control) != nullptr;
        bool anyFlexible = false;
        QLabel* previousLabel = nullptr;
        for (int i = 0; i < container->GetCount(); ++i) {
            CControlUI* child = container->GetItemAt(i);
            QWidget* childPeer = MakePeer(child, box);
            layout->addWidget(childPeer);
            anyFlexible = anyFlexible || !child->GetAttribute(horizontal ? "width" : "height");
            // A label just before a field names it, for a screen reader as on screen.
            if (previousLabel != nullptr && (qobject_cast<QComboBox*>(childPeer) != nullptr ||
                                             qobject_cast<QLineEdit*>(childPeer) != nullptr ||
                                             qobject_cast<QSlider*>(childPeer) != nullptr)) {
                previousLabel->setBuddy(childPeer);
                childPeer->setProperty(kLabel, QVariant::fromValue<QObject*>(previousLabel));
                Mirror(child, childPeer);  // named by it now
            }
            previousLabel = dynamic_cast<CLabelUI*>(child) != nullptr &&
                                    dynamic_cast<CButtonUI*>(child) == nullptr
                                ? qobject_cast<QLabel*>(childPeer)
                                : nullptr;
        }
        if (!anyFlexible || scroll != nullptr) {
            // Children of fixed size sit at the start, as the skin lays them out; the ones
            // added later go before this.
            layout->addStretch();
        }
        if (scroll != nullptr) {
            scroll->setWidget(box);
            scroll->setAttribute(Qt::WA_StyledBackground, true);
            peer = scroll;
        } else {
            box->setAttribute(Qt::WA_StyledBackground, true);
            peer = box;
        }
        if (const auto select = control->GetAttribute("areaselect"); select && *select == "true") {
            new AreaSelector(box, [this, container, box](const QRect& area) {
                container->SelectArea(ControlsInside(container, box, area));
            });
        }
    } else if (dynamic_cast<CButtonUI*>(control) != nullptr) {
        // Buttons, options and check boxes: drawn from the skin, state by state.
        auto* button = new SkinButton(control, manager_, parent);
        button->setCheckable(dynamic_cast<COptionUI*>(control) != nullptr);
        button->setFlat(true);
        button->setFocusPolicy(
            Qt::NoFocus);  // buttons do not take the focus, as in the skin's toolkit
        QObject::connect(button, &QPushButton::clicked, button, [this, control] {
            if (!mirroring_) {
                // A click gives the button the focus, as the keyboard would: the next Tab goes
                // on from there (a tab that showed another page lost it to the window's start).
                if (control->IsFocusable()) {
                    manager_.SetFocus(control);
                }
                control->Activate();
            }
            Update(control);
        });
        peer = button;
    } else if (dynamic_cast<CEditUI*>(control) != nullptr) {
        peer = new QLineEdit(parent);
    } else if (auto* palette = dynamic_cast<CColorPaletteUI*>(control)) {
        peer = new ColorField(palette, parent);
    } else if (auto* slider = dynamic_cast<CSliderUI*>(control)) {
        auto* s = new QSlider(Qt::Horizontal, parent);
        QObject::connect(s, &QSlider::sliderMoved, s, [this, slider](int v) {
            if (!mirroring_)
                slider->MoveThumb(v);
        });
        QObject::connect(s, &QSlider::sliderReleased, s, [this, slider] {
            if (!mirroring_)
                slider->ReleaseThumb();
        });
        QObject::connect(s, &QSlider::valueChanged, s, [this, s, slider](int v) {
            if (!mirroring_ && !s->isSliderDown() && v != slider->GetValue()) {
                slider->MoveThumb(v);  // keys and wheel: a move and a release at once
                slider->ReleaseThumb();
            }
        });
        peer = s;
    } else if (dynamic_cast<CProgressUI*>(control) != nullptr) {
        peer = new QProgressBar(parent);
    } else if (dynamic_cast<CLabelUI*>(control) != nullptr) {
        auto* label = new QLabel(parent);
        label->setAttribute(Qt::WA_StyledBackground, true);
        // A Text control holds running text: it wraps at its width instead of widening the
        // window.
        label->setWordWrap(dynamic_cast<CTextUI*>(control) != nullptr);
        peer = label;
    } else {
        peer = new QWidget(parent);
        peer->setAttribute(Qt::WA_StyledBackground, true);
        peer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    peer->installEventFilter(new PeerInput(control, peer));
    peer->setObjectName(Q(control->GetName()));
    // A skin list, or a container the skin marks as one (the settings' update rows).
    const auto role = control->GetAttribute("role");
    const bool button = dynamic_cast<CButtonUI*>(control) != nullptr;
    if (dynamic_cast<CListUI*>(control) != nullptr || (role && *role == "list")) {
        ListAccessible::MarkList(peer);
    } else if ((dynamic_cast<IListItemUI*>(control) != nullptr &&
                dynamic_cast<CListUI*>(control->GetParent()) != nullptr) ||
               (!button && role && *role == "listitem")) {
        ListAccessible::MarkItem(peer);
    }
    peers_[control] = peer;
    ApplyGeometry(control, peer);
    Mirror(control, peer);
    return peer;
}

void ControlPeers::ApplyGeometry(CControlUI* control, QWidget* peer) {
    const SkinMetrics metrics(manager_);
    if (const int w = metrics.Size(*control, "width"); w >= 0) {
        peer->setFixedWidth(w);
    }
    if (const int h = metrics.Size(*control, "height"); h >= 0) {
        peer->setFixedHeight(h);
    }
    if (QLayout* layout = ContentOf(peer)->layout()) {
        if (const auto padding = metrics.Padding(*control)) {
            layout->setContentsMargins(*padding);
        }
        if (const auto gap = metrics.ChildGap(*control)) {
            layout->setSpacing(*gap);
        }
    }
    if (const auto font = metrics.Font(*control)) {
        peer->setFont(*font);
    }
}

void ControlPeers::Mirror(CControlUI* control, QWidget* peer) {
    if (const auto* item = dynamic_cast<IListItemUI*>(control)) {
        ListAccessible::SetItemSelected(peer, item->IsSelected());
    }
    mirroring_ = true;
    const QSignalBlocker block(peer);
    const QString text = Q(control->GetShownText());
    if (auto* label = qobject_cast<QLabel*>(peer)) {
        label->setText(text);
        // A label without text may be a picture (a state icon): its image, at the window's
        // scale.
        const auto image = control->GetAttribute("bkimage");
        if (const auto parsed = image && text.isEmpty() ? SkinImage::Parse(*image) : std::nullopt) {
            QPixmap pixmap = SkinPainter::Load(parsed->file, manager_.GetDPI() > 96);
            if (!pixmap.isNull()) {
                const QSize size(
                    manager_.Scale(qRound(pixmap.width() / pixmap.devicePixelRatio())),
                    manager_.Scale(qRound(pixmap.height() / pixmap.devicePixelRatio())));
                label->setPixmap(pixmap.scaled(size * pixmap.devicePixelRatio(),
                                               Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
        }
        const auto align = control->GetAttribute("align");
        label->setAlignment(align && *align == "center" ? Qt::AlignCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
    } else if (auto* check = qobject_cast<QCheckBox*>(peer)) {
        check->setText(text);
        check->setChecked(static_cast<COptionUI*>(control)->IsSelected());
    } else if (auto* button = qobject_cast<QPushButton*>(peer)) {
        button->setText(text);
        if (auto* option = dynamic_cast<COptionUI*>(control)) {
            button->setChecked(option->IsSelected());
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(peer)) {
        if (edit->text() != text) {
            edit->setText(text);
        }
        edit->setCursorPosition(static_cast<int>(
            QString::fromStdString(
                control->GetText().substr(0, static_cast<CEditUI*>(control)->GetCaret()))
                .size()));
    } else if (auto* slider = qobject_cast<QSlider*>(peer)) {
        auto* s = static_cast<CSliderUI*>(control);
        slider->setRange(s->GetMinValue(), s->GetMaxValue());
        slider->setValue(s->GetValue());
    } else if (auto* bar = qobject_cast<QProgressBar*>(peer)) {
        auto* p = static_cast<CProgressUI*>(control);
        bar->setRange(p->GetMinValue(), p->GetMaxValue());
        bar->setValue(p->GetValue());
    } else if (auto* box = qobject_cast<QComboBox*>(peer)) {
        auto* combo = static_cast<CComboUI*>(control);
        box->clear();
        for (int i = 0; i < combo->GetCount(); ++i) {
            box->addItem(Q(combo->GetItemAt(i)->GetShownText()));
        }
        // A hidden item keeps its place (the index counts it) but is not offered.
        if (auto* list = qobject_cast<QListView*>(box->view())) {
            for (int i = 0; i < combo->GetCount(); ++i) {
                list->setRowHidden(i, !combo->GetItemAt(i)->GetOwnVisibility());
            }
        }
        box->setCurrentIndex(combo->GetCurSel());
    } else if (auto* stack = qobject_cast<QStackedWidget*>(peer)) {
        const int index = static_cast<CTabLayoutUI*>(control)->GetCurSel();
        if (index >= 0 && index < stack->count()) {
            stack->setCurrentIndex(index);
            // The stack sizes only the page it shows, and only when it is laid out again: a
            // page added while the window shows gets its size here.
            stack->currentWidget()->setGeometry(stack->contentsRect());
        }
    }
    peer->setVisible(control->GetOwnVisibility());
    peer->setEnabled(control->IsEnabled());
    if (manager_.GetFocus() == control && peer->isVisible() && !peer->hasFocus()) {
        peer->setFocus(Qt::TabFocusReason);  // the focus the keyboard moved, shown
    }
    const QString tip = Q(control->GetShownToolTip());
    if (peer->toolTip() != tip) {
        peer->setToolTip(tip);
    }
    // What a screen reader says: the text, or for a control without one (an icon) its tooltip.
    // A text field's text is its value: it is named by its tooltip, else by the label before
    // it (as a combo box is). Said again only when it changed: a control that only changes
    // colour, many times a second, says nothing.
    // A slider with a label before it is named by the label (what it sets: "31 Hz",
    // "Brightness"); its tooltip describes it.
    const bool field = qobject_cast<QLineEdit*>(peer) != nullptr;
    const QLabel* label =
        qobject_cast<QSlider*>(peer) != nullptr
            ? qobject_cast<const QLabel*>(peer->property(kLabel).value<QObject*>())
            : nullptr;
    const bool labelledSlider = label != nullptr && !label->text().isEmpty();
    if (const QString name = labelledSlider            ? label->text()
                             : field || text.isEmpty() ? tip
                                                       : text;
        peer->accessibleName() != name) {
        peer->setAccessibleName(name);
    }
    // A colour field says its colour.
    const auto* palette = dynamic_cast<CColorPaletteUI*>(control);
    if (const QString description = palette != nullptr
                                        ? QColor::fromRgb(palette->GetSelectColor()).name()
                                        : (labelledSlider            ? tip
                                           : field || text.isEmpty() ? QString()
                                                                     : tip);
        peer->accessibleDescription() != description) {
        peer->setAccessibleDescription(description);
    }
    if (dynamic_cast<SkinButton*>(peer) != nullptr || dynamic_cast<ColorField*>(peer) != nullptr) {
        peer->update();  // it draws itself: the skin state by state, or the colour field
        mirroring_ = false;
        return;
    }
    Colour(control, peer);
    mirroring_ = false;
}

void ControlPeers::Colour(CControlUI* control, QWidget* peer) {
    uint32_t background = control->GetColorAttribute("bkcolor");
    const auto* item = dynamic_cast<IListItemUI*>(control);
    if (auto* option = dynamic_cast<COptionUI*>(control);
        (option != nullptr && option->IsSelected()) || (item != nullptr && item->IsSelected())) {
        if (const uint32_t selected = control->GetColorAttribute("selectedbkcolor")) {
            background = selected;
        }
    }
    const uint32_t text = control->GetColorAttribute("textcolor");
    // Set again only when they changed: a palette set reaches every child of the peer.
    const qulonglong key = (qulonglong{background} << 32) | text;
    if (const QVariant shown = peer->property("skinColours");
        shown.isValid() ? shown.toULongLong() == key : key == 0) {
        return;
    }
    peer->setProperty("skinColours", key);
    QPalette colours;  // nothing set: the peer inherits every colour
    bool filled = false;
    if (background != 0) {
        const QColor colour = QColor::fromRgba(background);
        if (qobject_cast<QLineEdit*>(peer) != nullptr) {
            colours.setColor(QPalette::Base, colour);
        } else if (qobject_cast<QComboBox*>(peer) != nullptr) {
            colours.setColor(QPalette::Button, colour);
        } else {
            colours.setColor(QPalette::Window, colour);
            filled = true;
        }
        if (auto* scroll = qobject_cast<QScrollArea*>(peer)) {
            // The page scrolls over the viewport: the viewport shows the background.
            scroll->viewport()->setPalette(colours);
            scroll->viewport()->setAutoFillBackground(true);
        }
    }
    if (text != 0) {
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            colours.setColor(QPalette::Active, role, QColor::fromRgba(text));
            colours.setColor(QPalette::Inactive, role, QColor::fromRgba(text));
        }
    }
    peer->setPalette(colours);
    peer->setAutoFillBackground(filled);
}

void ControlPeers::Recolour(CControlUI* control) {
    Update(control);
}

void ControlPeers::Update(CControlUI* control) {
    if (const auto drawn = drawingOf_.find(control); drawn != drawingOf_.end()) {
        drawn->second->Take(control);  // a key: its place repaints if its look changed
    } else if (QWidget* existing = PeerOf(control)) {
        Mirror(control, existing);
    } else if (CControlUI* parent = control->GetParent();
               parent != nullptr && PeerOf(parent) != nullptr) {
        // A control added after the tree was shown: give it a peer in its parent's layout.
        // (Items of a combo box or list are shown by their owner's peer, not by their own.)
        QWidget* parentPeer = PeerOf(parent);
        if (qobject_cast<QComboBox*>(parentPeer) != nullptr) {
            Mirror(parent,
                   parentPeer);  // an item's text changed (a new language): the box shows it
        } else if (auto* stack = qobject_cast<QStackedWidget*>(parentPeer)) {
            stack->addWidget(MakePeer(control, parentPeer));
        } else if (auto* box = qobject_cast<QBoxLayout*>(ContentOf(parentPeer)->layout())) {
            const auto* container = dynamic_cast<CContainerUI*>(parent);
            box->insertWidget(container != nullptr ? container->GetItemIndex(control) : -1,
                              MakePeer(control, ContentOf(parentPeer)));
        }
    }
}

void ControlPeers::Remove(CControlUI* control) {
    const auto it = peers_.find(control);
    if (it == peers_.end()) {
        return;
    }
    QWidget* peer = it->second;
    peers_.erase(it);
    // Children's peers go with their parent's widget, and the keys of a drawing with it.
    for (auto p = peers_.begin(); p != peers_.end();) {
        p = peer->isAncestorOf(p->second) ? peers_.erase(p) : std::next(p);
    }
    for (auto k = drawingOf_.begin(); k != drawingOf_.end();) {
        k = k->second == peer || peer->isAncestorOf(k->second) ? drawingOf_.erase(k) : std::next(k);
    }
    peer->hide();
    peer->deleteLater();
}

std::vector<CControlUI*> ControlPeers::ControlsInside(CControlUI* container, QWidget* box,
                                                     const QRect& area) const {
    std::vector<CControlUI*> inside;
    for (const auto& [control, peer] : peers_) {
        if (dynamic_cast<CContainerUI*>(control) != nullptr || !peer->isVisible() ||
            !box->isAncestorOf(peer)) {
            continue;
        }
        const QRect shown(peer->mapTo(box, QPoint(0, 0)), peer->size());
        if (shown.intersects(area) && control != container) {
            inside.push_back(control);
        }
    }
    return inside;
}

void ControlPeers::Rescale() {
    for (const auto& [control, peer] : peers_) {
        ApplyGeometry(control, peer);
        if (auto* drawing = dynamic_cast<KeyDrawing*>(peer)) {
            drawing->Rescale();
        }
    }
}

ControlPeers::Place ControlPeers::PlaceOf(CControlUI* control) const {
    if (const auto drawn = drawingOf_.find(control); drawn != drawingOf_.end()) {
        return {drawn->second, drawn->second->PlaceOf(control)};
    }
    QWidget* peer = PeerOf(control);
    return {peer, peer != nullptr ? peer->rect() : QRect()};
}

uint32_t ControlPeers::BackgroundBehind(const CControlUI* control) {
    for (const CControlUI* c = control; c != nullptr; c = c->GetParent()) {
        if (const uint32_t background = c->GetColorAttribute("bkcolor"); (background >> 24) != 0) {
            return background;
        }
    }
    return QtWindow::kBackground;
}

}  // namespace marlo::ui
