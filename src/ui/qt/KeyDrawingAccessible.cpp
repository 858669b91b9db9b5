#include "ui/qt/KeyDrawingAccessible.h"

#include <QAccessibleWidget>
#include <QColor>
#include <QPointer>

#include <algorithm>
#include <vector>

#include "ui/ControlUI.h"
#include "ui/ResourceManager.h"
#include "ui/qt/KeyDrawing.h"

namespace marlo::ui {

namespace {

// One key of a drawing: it has no widget of its own, so it is known by its drawing and place.
class KeyAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    KeyAccessible(KeyDrawing* drawing, size_t index) : drawing_(drawing), index_(index) {}

    bool isValid() const override {
        return drawing_ != nullptr && index_ < drawing_->keys().size();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return drawing_ != nullptr ? drawing_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(drawing_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return {};
        }
        const CControlUI& key = *drawing_->keys()[index_];
        const QString legend = QString::fromStdString(key.GetShownText());
        const QString tip = QString::fromStdString(key.GetShownToolTip());
        if (t == QAccessible::Name) {
            return !legend.isEmpty() ? legend : !tip.isEmpty() ? tip : NumberedName();
        }
        if (t == QAccessible::Description) {
            // What the key does when it is not its own, and its light's colour.
            QStringList parts;
            if (!legend.isEmpty() && !tip.isEmpty()) {
                parts << tip;
            }
            if (const auto marked = key.GetAttribute("marked"); marked && *marked == "true") {
                parts << QString::fromStdString(CResourceManager::GetInstance()
                                                    .FindText("drawing_key_remapped")
                                                    .value_or("Does something else"));
            }
            if (const auto fill = key.GetAttribute("bkcolor"); fill && !fill->empty()) {
                parts << QColor::fromRgb(key.GetColorAttribute("bkcolor") & 0xFFFFFF).name();
            }
            return parts.join(", ");
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect place = drawing_->PlaceOf(drawing_->keys()[index_]);
        return QRect(drawing_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const CControlUI& key = *drawing_->keys()[index_];
        s.invisible = !drawing_->isVisible() || !key.IsVisible();
        s.disabled = !key.IsEnabled();
        s.focusable = true;
        s.focused = drawing_->FocusedIndex() == static_cast<int>(index_);
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) {
            // After the answer: a key may open a menu, whose loop would hold it.
            QMetaObject::invokeMethod(
                drawing_.data(),
                [drawing = drawing_, index = index_] {
                    if (drawing != nullptr && index < drawing->keys().size()) {
                        drawing->Click(drawing->keys()[index]);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // A light with neither legend nor tip (a headset's): named by its place in the drawing.
    QString NumberedName() const {
        const QString form = QString::fromStdString(
            CResourceManager::GetInstance().FindText("drawing_light").value_or("Light %d"));
        QString name = form;
        return name.replace("%d", QString::number(index_ + 1));
    }

    QPointer<KeyDrawing> drawing_;
    size_t index_;
};

class DrawingAccessible : public QAccessibleWidget {
  public:
    explicit DrawingAccessible(KeyDrawing* drawing)
        : QAccessibleWidget(drawing, QAccessible::Grouping), drawing_(drawing) {}
    ~DrawingAccessible() override {
        // The keys' interfaces go with the drawing's (unless Qt's cache, ending, took them).
        for (const QAccessible::Id id : keys_) {
            if (id != 0 && QAccessible::accessibleInterface(id) != nullptr) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

    // Named by what it holds: a keyboard's keys (with legends) or a device's lights.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty()) {
            return QAccessibleWidget::text(t);
        }
        const auto& keys = drawing_->keys();
        const bool legends = std::any_of(keys.begin(), keys.end(), [](const CControlUI* key) {
            return !key->GetShownText().empty();
        });
        const char* id = legends ? "drawing_keys" : "drawing_lights";
        return QString::fromStdString(
            CResourceManager::GetInstance().FindText(id).value_or(legends ? "Keys" : "Lights"));
    }
    int childCount() const override { return static_cast<int>(drawing_->keys().size()); }
    QAccessibleInterface* focusChild() const override {
        const int focused = drawing_->FocusedIndex();
        return focused >= 0 ? child(focused) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        keys_.resize(drawing_->keys().size(), 0);
        QAccessible::Id& id = keys_[static_cast<size_t>(index)];
        if (id == 0) {
            id = QAccessible::registerAccessibleInterface(
                new KeyAccessible(drawing_, static_cast<size_t>(index)));
        }
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (i < static_cast<int>(keys_.size()) && keys_[static_cast<size_t>(i)] != 0 &&
                QAccessible::accessibleInterface(keys_[static_cast<size_t>(i)]) == child) {
                return i;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const CControlUI* key = drawing_->KeyAt(drawing_->mapFromGlobal(QPoint(x, y)));
        const auto& keys = drawing_->keys();
        for (size_t i = 0; key != nullptr && i < keys.size(); ++i) {
            if (keys[i] == key) {
                return child(static_cast<int>(i));
            }
        }
        return nullptr;
    }

  private:
    KeyDrawing* drawing_;
    mutable std::vector<QAccessible::Id> keys_;  // registered on first request
};

}  // namespace

QAccessibleInterface* KeyDrawingAccessibleFactory(const QString&, QObject* object) {
    auto* drawing = dynamic_cast<KeyDrawing*>(object);
    return drawing != nullptr ? new DrawingAccessible(drawing) : nullptr;
}

}  // namespace marlo::ui
