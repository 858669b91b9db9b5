#include "ui/qt/SkinButtonAccessible.h"

#include <QAccessibleWidget>

#include "ui/ControlUI.h"
#include "ui/OptionUI.h"
#include "ui/qt/SkinButton.h"

namespace marlo::ui {

namespace {

QAccessible::Role RoleOf(const CControlUI& control) {
    if (dynamic_cast<const CCheckBoxUI*>(&control) != nullptr) {
        return QAccessible::CheckBox;
    }
    const auto* option = dynamic_cast<const COptionUI*>(&control);
    if (option == nullptr) {
        return QAccessible::Button;
    }
    if (const auto role = control.GetAttribute("role"); role && *role == "tab") {
        return QAccessible::PageTab;
    } else if (role && *role == "listitem") {
        return QAccessible::ListItem;  // one of a list to choose from (the device entries)
    }
    return option->GetGroup().empty() ? QAccessible::Button : QAccessible::RadioButton;
}

class SkinButtonAccessible : public QAccessibleWidget {
  public:
    explicit SkinButtonAccessible(SkinButton* button)
        : QAccessibleWidget(button, RoleOf(*button->control())) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const SkinButton* button = Button();
        if (button != nullptr && button->isCheckable()) {
            s.checkable = true;
            s.checked = button->isChecked();
            // A selected tab or option of a group is its group's choice.
            s.selected = button->isChecked() && role() != QAccessible::Button;
            s.pressed = button->isChecked() && role() == QAccessible::Button;
            s.selectable = role() == QAccessible::ListItem;
        }
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
        } else if (SkinButton* button = Button()) {
            // After the answer: the button may open a modal window, whose loop would hold it.
            QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        }
    }

  private:
    // The button while it lives (a screen reader may ask about one that just went).
    SkinButton* Button() const { return isValid() ? static_cast<SkinButton*>(widget()) : nullptr; }
};

}  // namespace

QAccessibleInterface* SkinButtonAccessibleFactory(const QString&, QObject* object) {
    auto* button = dynamic_cast<SkinButton*>(object);
    return button != nullptr ? new SkinButtonAccessible(button) : nullptr;
}

}  // namespace marlo::ui
