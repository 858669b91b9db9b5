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
    }
    return option->GetGroup().empty() ? QAccessible::Button : QAccessible::RadioButton;
}

class SkinButtonAccessible : public QAccessibleWidget {
  public:
    explicit SkinButtonAccessible(SkinButton* button)
        : QAccessibleWidget(button, RoleOf(*button->control())), button_(button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (button_->isCheckable()) {
            s.checkable = true;
            s.checked = button_->isChecked();
            // A selected tab or option of a group is its group's choice.
            s.selected = button_->isChecked() && role() != QAccessible::Button;
            s.pressed = button_->isChecked() && role() == QAccessible::Button;
        }
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            // After the answer: the button may open a modal window, whose loop would hold it.
            QMetaObject::invokeMethod(button_, &QAbstractButton::click, Qt::QueuedConnection);
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

  private:
    SkinButton* button_;
};

}  // namespace

QAccessibleInterface* SkinButtonAccessibleFactory(const QString&, QObject* object) {
    auto* button = dynamic_cast<SkinButton*>(object);
    return button != nullptr ? new SkinButtonAccessible(button) : nullptr;
}

}  // namespace marlo::ui
