#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace marlo::ui {

// What a screen reader is told a skin button is, by what it does: an option of a group a
// radio button (a page tab when the skin says role="tab", a list item for role="listitem"), a
// check box a check box, an option of no group a toggle button, any other a push button; each
// can be pressed. Installed once with the Qt backend.
QAccessibleInterface* SkinButtonAccessibleFactory(const QString& className, QObject* object);

}  // namespace marlo::ui
