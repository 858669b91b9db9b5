// What a screen reader hears of the toolkit's controls on the Qt display: grouped options as
// radio buttons or page tabs, check boxes, text fields named by their tooltips rather than
// their values, lights without legends by their place; and a click that leaves the
// keyboard's focus where it clicked.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

#include <gtest/gtest.h>

#include "QtWindowFixture.h"

#include "ui/ListUI.h"
#include "ui/OptionUI.h"
#include "ui/qt/ControlPeers.h"

namespace {

constexpr const char* kLayout = R"(<Window size="300,280">
    <Font id="0" name="Noto Sans" size="12" default="true"/>
    <VerticalLayout bkcolor="#FF16181D">
        <HorizontalLayout height="24">
            <Option name="tab_a" group="tabs" role="tab" text="Lighting" width="80" selected="true"/>
            <Option name="tab_b" group="tabs" role="tab" text="Keys" width="80"/>
        </HorizontalLayout>
        <HorizontalLayout height="24">
            <Option name="left" group="direction" text="Right to left" width="100" selected="true"/>
            <Option name="right" group="direction" text="Left to right" width="100"/>
        </HorizontalLayout>
        <HorizontalLayout height="24">
            <CheckBox name="multi" text="Multicolour" width="120"/>
            <Option name="toggle" text="Game mode" width="100"/>
            <Button name="plain" text="Apply" width="60"/>
        </HorizontalLayout>
        <HorizontalLayout height="28">
            <Label text="R" width="14"/>
            <Edit name="red" width="46" text="255" tooltip="Red, 0 to 255"/>
            <Label text="Name" width="40"/>
            <Edit name="named" width="80" text="preset"/>
        </HorizontalLayout>
        <HorizontalLayout height="22">
            <Label text="31 Hz" width="56"/>
            <Slider name="band" min="-12" max="12" width="120" tooltip="Gain of this band"/>
            <Option name="entry" group="entries" role="listitem" text="Keyboard" width="80"/>
        </HorizontalLayout>
        <HorizontalLayout name="lights" height="24">
            <DeviceKeyButton name="light_0" width="24" height="24" keycolor="#FFFFFFFF"/>
            <DeviceKeyButton name="light_1" width="24" height="24" keycolor="#FFFFFFFF"/>
        </HorizontalLayout>
        <List name="macros" height="72">
            <ListLabelElement name="m1" text="macro 1" height="22"/>
            <ListLabelElement name="m2" text="macro 2" height="22"/>
            <ListContainerElement name="step" height="24">
                <Label text="Press" width="60"/><Label text="A" width="30"/>
            </ListContainerElement>
        </List>
    </VerticalLayout></Window>)";

class PeerAccessibleTest : public marlo::test::QtWindowFixture {
  protected:
    PeerAccessibleTest() : QtWindowFixture(kLayout, 300, 280) {}

    QAccessibleInterface* Of(const char* name) {
        QWidget* peer = widget_->peers()->PeerOf(Find(name));
        return peer != nullptr ? QAccessible::queryAccessibleInterface(peer) : nullptr;
    }
};

TEST_F(PeerAccessibleTest, ButtonsHaveTheRoleOfWhatTheyDo) {
    const struct {
        const char* name;
        QAccessible::Role role;
        bool checked;
    } cases[] = {
        {"tab_a", QAccessible::PageTab, true},    {"tab_b", QAccessible::PageTab, false},
        {"left", QAccessible::RadioButton, true}, {"right", QAccessible::RadioButton, false},
        {"multi", QAccessible::CheckBox, false},  {"toggle", QAccessible::Button, false},
        {"plain", QAccessible::Button, false},    {"entry", QAccessible::ListItem, false},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* button = Of(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->role(), c.role) << c.name;
        EXPECT_EQ(button->state().checked, c.checked) << c.name;
    }
    EXPECT_EQ(Of("left")->text(QAccessible::Name), "Right to left");
    // Pressed through the bus, a radio button is chosen as a click chooses it.
    ASSERT_NE(Of("right")->actionInterface(), nullptr);
    Of("right")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Settle();  // pressed after the screen reader's call returns
    backend_.loop().RunFor(20);
    EXPECT_TRUE(static_cast<marlo::ui::COptionUI*>(Find("right"))->IsSelected());
    EXPECT_TRUE(Of("right")->state().checked);
    EXPECT_FALSE(Of("left")->state().checked);
}

TEST_F(PeerAccessibleTest, FieldsAreNamedByWhatTheySetNotByTheirValues) {
    ASSERT_NE(Of("red"), nullptr);
    EXPECT_EQ(Of("red")->text(QAccessible::Name), "Red, 0 to 255");
    EXPECT_EQ(Of("red")->text(QAccessible::Value), "255");
    ASSERT_NE(Of("named"), nullptr);
    EXPECT_EQ(Of("named")->text(QAccessible::Name), "Name") << "the label before it";
    // A slider by the label before it, described by its tooltip.
    ASSERT_NE(Of("band"), nullptr);
    EXPECT_EQ(Of("band")->text(QAccessible::Name), "31 Hz");
    EXPECT_EQ(Of("band")->text(QAccessible::Description), "Gain of this band");
    // Lights with neither legend nor tip: by their place.
    ASSERT_NE(Of("lights"), nullptr);
    ASSERT_EQ(Of("lights")->childCount(), 2);
    EXPECT_EQ(Of("lights")->child(1)->text(QAccessible::Name), "Light 2");
}

TEST_F(PeerAccessibleTest, AListIsAListOfNamedRowsItsChoiceSelected) {
    ASSERT_NE(Of("macros"), nullptr);
    EXPECT_EQ(Of("macros")->role(), QAccessible::List);
    for (const char* row : {"m1", "m2", "step"}) {
        ASSERT_NE(Of(row), nullptr) << row;
        EXPECT_EQ(Of(row)->role(), QAccessible::ListItem) << row;
        EXPECT_TRUE(Of(row)->state().selectable) << row;
    }
    EXPECT_EQ(Of("m1")->text(QAccessible::Name), "macro 1");
    EXPECT_EQ(Of("step")->text(QAccessible::Name), "Press, A") << "a row of labels by all";
    EXPECT_FALSE(Of("m2")->state().selected);
    ASSERT_TRUE(dynamic_cast<marlo::ui::CListUI*>(Find("macros"))->SelectItem(1, false));
    Settle();
    EXPECT_TRUE(Of("m2")->state().selected) << "the choice follows";
    EXPECT_FALSE(Of("m1")->state().selected);
    // The arrow keys on the list choose the row before or after (its scroll area took them).
    auto* list = dynamic_cast<marlo::ui::CListUI*>(Find("macros"));
    QWidget* peer = widget_->peers()->PeerOf(list);
    ASSERT_NE(peer, nullptr);
    for (const auto& [key, row] :
         {std::pair{Qt::Key_Up, 0}, std::pair{Qt::Key_Up, 0}, std::pair{Qt::Key_Down, 1}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(peer, &press);
        EXPECT_EQ(list->GetCurSel(), row) << key;
    }
}

TEST_F(PeerAccessibleTest, AClickLeavesTheFocusOnTheButtonClicked) {
    widget_->activateWindow();
    QApplication::processEvents();
    QWidget* tab = widget_->peers()->PeerOf(Find("tab_b"));
    ASSERT_NE(tab, nullptr);
    const QPoint middle = tab->rect().center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, middle, tab->mapToGlobal(middle), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tab, &event);
    }
    backend_.loop().RunFor(20);
    EXPECT_EQ(Focused(), "tab_b");
    EXPECT_TRUE(static_cast<marlo::ui::COptionUI*>(Find("tab_b"))->IsSelected());
    // The next Tab goes on from the clicked tab's group to the next stop.
    wnd_->GetPaintManager().MoveFocus(true);
    EXPECT_EQ(Focused(), "left");
}

}  // namespace
