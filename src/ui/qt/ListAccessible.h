#pragma once

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

namespace marlo::ui {

// What a screen reader is told of a skin list (the macros, a macro's steps, the update rows):
// a list whose rows are list items, each named by its text (a row of several labels by all of
// them) and selected as the list's choice. ControlPeers marks the widgets; the factory is
// installed once with the Qt backend.
class ListAccessible {
  public:
    static void MarkList(QWidget* peer);
    static void MarkItem(QWidget* peer);
    // The row's selection: kept for the screen reader, and said when it changes.
    static void SetItemSelected(QWidget* peer, bool selected);
    static QAccessibleInterface* Factory(const QString& className, QObject* object);
};

}  // namespace marlo::ui
