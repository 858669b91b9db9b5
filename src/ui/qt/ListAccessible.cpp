#include "ui/qt/ListAccessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace marlo::ui {

namespace {

constexpr const char* kRole = "marloListRole";
constexpr const char* kSelected = "marloSelected";

class ListPartAccessible : public QAccessibleWidget {
  public:
    ListPartAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || role() != QAccessible::ListItem || !isValid()) {
            return QAccessibleWidget::text(t);
        }
        if (const QString own = widget()->accessibleName(); !own.isEmpty()) {
            return own;
        }
        // A row of labels (a step: its action, key and delay; an update: the product, its
        // versions and state) is named by all of them, in their order.
        QStringList parts;
        if (const auto* label = qobject_cast<const QLabel*>(widget())) {
            parts << label->text();
        }
        for (const QWidget* part : widget()->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<const QLabel*>(part);
            const auto* button = qobject_cast<const QAbstractButton*>(part);
            const QString text = label != nullptr    ? label->text()
                                 : button != nullptr ? button->text()
                                                     : QString();
            if (!text.isEmpty() && part->isVisibleTo(widget())) {
                parts << text;
            }
        }
        return parts.join(", ");
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (role() == QAccessible::ListItem && isValid()) {
            s.selectable = true;
            s.selected = widget()->property(kSelected).toBool();
        }
        return s;
    }
};

}  // namespace

void ListAccessible::MarkList(QWidget* peer) {
    peer->setProperty(kRole, static_cast<int>(QAccessible::List));
}

void ListAccessible::MarkItem(QWidget* peer) {
    peer->setProperty(kRole, static_cast<int>(QAccessible::ListItem));
}

void ListAccessible::SetItemSelected(QWidget* peer, bool selected) {
    if (peer->property(kRole).toInt() != QAccessible::ListItem ||
        peer->property(kSelected).toBool() == selected) {
        return;
    }
    peer->setProperty(kSelected, selected);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(peer, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QAccessibleInterface* ListAccessible::Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    const QVariant role = widget->property(kRole);
    return role.isValid()
               ? new ListPartAccessible(widget, static_cast<QAccessible::Role>(role.toInt()))
               : nullptr;
}

}  // namespace marlo::ui
