#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace marlo::ui {

// What a screen reader is told a device's drawing is: a group of keys, each a button named by
// its legend (or its tip; a light with neither "Light <n>") that can be pressed, at its place
// on the screen. Installed once with
// the Qt backend.
QAccessibleInterface* KeyDrawingAccessibleFactory(const QString& className, QObject* object);

}  // namespace marlo::ui
