"""A screen reader's walk through the running program over the accessibility bus, with the
simulated keyboard and headset: the main window is a frame named "Marlo Gear", its icon buttons
are named by their tooltips; every tab of both devices' pages, the colour dialog and the
settings dialog have no control without a name and each kind of control has its role (device
entries, page tabs, option groups, sliders, colour fields, lists); pressing "Settings" opens
the settings dialog (its language box named, its Close button closing it), and pressing "Close"
through the bus hides the window. Without a tray (Xvfb has none) a message box first says that
the program goes on: a dialog titled by its heading, whose button is pressed the same way."""
import sys
import time

import pyatspi
from gi.repository import GLib


def wait_for(find, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        try:
            found = find()
        except Exception:  # an object that went while it was asked about: ask again
            found = None
        if found is not None:
            return found
        time.sleep(0.2)
    return None


def app_named(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def descendants(node, keep, gaps):
    """The descendants of `node` that `keep` accepts, depth first, as they are found. A child
    index the toolkit answers with nothing (a row laid out anew between two questions) is
    noted in `gaps` (its parent's role and name, the index) and passed over, as a screen
    reader passes over it."""
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            gaps.append((node.getRoleName(), node.name, index))
            continue
        if keep(child):
            yield child
        yield from descendants(child, keep, gaps)


def first(node, keep, gaps=None):
    """The first descendant of `node` that `keep` accepts, or None."""
    return next(descendants(node, keep, [] if gaps is None else gaps), None)


def find(node, role, name):
    return first(node, lambda n: n.getRoleName() == role and n.name == name)


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


app = wait_for(lambda: app_named("marlo-gear"))
if app is None:
    fail("the program is not on the accessibility bus")
frame = wait_for(lambda: find(app, "frame", "Marlo Gear"))
if frame is None:
    fail("no frame named Marlo Gear")
print("frame: " + frame.name)
for name in ("Settings", "Minimise", "Close", "Previous device", "Next device"):
    if find(frame, "push button", name) is None:
        fail("no push button named " + name)
    print("push button: " + name)


def dialog_named(name):
    for child in app:
        if child is not None and child.getRoleName() == "dialog" and child.name == name:
            return child
    return None


# What a person acts on: each needs a name (its own or a label's).
ACTED_ON = {"push button", "toggle button", "check box", "radio button", "page tab", "combo box",
            "slider", "text", "list", "list item", "spin button", "panel"}


def labelled(node):
    return any(relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
               for relation in node.getRelationSet())


def showing(node):
    """The node and its descendants on the screen, as (node, role) pairs."""
    try:
        state = node.getState()
        role = node.getRoleName()
    except Exception:  # gone while it was asked about
        return []
    if not state.contains(pyatspi.STATE_SHOWING):
        return []
    found = [(node, role)]
    for child in node:
        if child is not None:
            found += showing(child)
    return found


def walk(where, root, census):
    """Fails on a control without a name, or a text field named by its value; counts roles."""
    for node, role in showing(root):
        focusable = node.getState().contains(pyatspi.STATE_FOCUSABLE)
        if role not in ACTED_ON and not focusable:
            continue
        census.setdefault(role, []).append(node.name)
        if not node.name.strip() and not labelled(node):
            fail("%s: a %s without a name" % (where, role))
        if role == "text" and node.name.strip().isdigit():
            fail("%s: a text field named by its value %r" % (where, node.name))


def expect(census, role, name, where):
    names = census.get(role, [])
    if not any(n == name or n.startswith(name + ",") for n in names):
        fail("%s: no %s named %r (%s named %r)" % (where, role, name, role, names[:12]))


def walk_device(entry_name, tabs_at_least):
    entry = wait_for(lambda: find(frame, "list item", entry_name))
    if entry is None:
        fail("no device entry (list item) named " + repr(entry_name))
    entry.queryAction().doAction(0)
    time.sleep(1.0)
    tabs = wait_for(lambda: [n for n, role in showing(frame) if role == "page tab"] or None)
    if tabs is None or len(tabs) < tabs_at_least:
        fail(entry_name + ": its page shows %d page tabs" % (0 if tabs is None else len(tabs)))
    census = {}
    for tab in tabs:
        tab.queryAction().doAction(0)
        time.sleep(0.8)
        walk(entry_name + " / " + tab.name, frame, census)
    print("%s: %d tabs walked, %s" % (entry_name, len(tabs), ", ".join(
        "%d %s" % (len(names), role) for role, names in sorted(census.items()))))
    return census


# What the screen reader is told as values and states change.
heard = []


def listen(event):
    try:
        if event.source is not None and event.source.getApplication() == app:
            heard.append((event.type, event.source.getRoleName(), event.source.name))
    except Exception:  # the source went meanwhile
        pass


pyatspi.Registry.registerEventListener(listen, "object:state-changed:checked",
                                       "object:property-change:accessible-value",
                                       "object:value-changed")


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.05)


keyboard = walk_device("Keyboard, wired, connected", 4)
# Pressing a direction and moving a slider are said: a state change and a value change.
lighting = find(frame, "page tab", "Lighting")
lighting.queryAction().doAction(0)
left_to_right = wait_for(lambda: find(frame, "radio button", "Left to right"))
brightness = wait_for(lambda: find(frame, "slider", "Brightness"))
if left_to_right is None or brightness is None:
    fail("the lighting tab has no Left to right option or Brightness slider")
del heard[:]
left_to_right.queryAction().doAction(0)
value = brightness.queryValue()
value.currentValue = value.minimumValue if value.currentValue > value.minimumValue \
    else value.maximumValue
pump(2.0)
if not any(kind.startswith("object:state-changed:checked") and role == "radio button"
           for kind, role, _ in heard):
    fail("pressing Left to right said no state change: %r" % heard)
if not any(role == "slider" and name == "Brightness" and "value" in kind
           for kind, role, name in heard):
    fail("moving Brightness said no value change: %r" % heard)
print("heard: a direction checked and the brightness moved")
for role, name in (("list item", "Keyboard"), ("list item", "Headset"), ("page tab", "Lighting"),
                   ("radio button", "Right to left"), ("slider", "Brightness"),
                   ("text", "Red"), ("text", "Green"), ("text", "Blue"), ("panel", "Keys"),
                   ("list", "Your macros: pick one to edit it")):
    expect(keyboard, role, name, "the keyboard's page")
headset = walk_device("Headset, wired, connected", 3)
for role, name in (("slider", "1 kHz"), ("slider", "31 Hz"), ("panel", "Lights")):
    expect(headset, role, name, "the headset's page")

# The colour dialog, from the keyboard's colour swatch.
walk_device("Keyboard, wired, connected", 4)
lighting = find(frame, "page tab", "Lighting")
lighting.queryAction().doAction(0)
swatch = wait_for(lambda: find(frame, "push button", "The colour chosen"))
if swatch is None:
    fail("no colour swatch on the lighting tab")
swatch.queryAction().doAction(0)
colour = wait_for(lambda: dialog_named("Choose a colour"), timeout=5.0)
if colour is None:
    fail("the colour swatch opened no dialog named Choose a colour: " + repr([c.name for c in app]))
walk("the colour dialog", colour, {})
find(colour, "push button", "Cancel").queryAction().doAction(0)
if wait_for(lambda: True if dialog_named("Choose a colour") is None else None, timeout=5.0) is None:
    fail("Cancel did not close the colour dialog")
print("dialog: Choose a colour, walked and cancelled")


find(frame, "push button", "Settings").queryAction().doAction(0)
settings = wait_for(lambda: dialog_named("Settings"), timeout=5.0)
if settings is None:
    fail("pressing Settings showed no dialog named Settings")
print("dialog: " + settings.name)
language = wait_for(lambda: first(settings, lambda n: n.getRoleName() == "combo box"),
                   timeout=5.0)
if language is None:
    fail("the settings dialog has no language box")
labels = [target.name for relation in language.getRelationSet()
          if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
          for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
if "Language" not in labels:
    fail("the language box is not labelled Language: " + repr(labels))
print("combo box: " + language.name)
census = {}
walk("the settings dialog", settings, census)
updates = wait_for(lambda: find(settings, "list", "Updates"), timeout=5.0)
if updates is None or updates.childCount < 1:
    fail("the settings dialog has no list named Updates with rows")
rows = [row.name for row in updates if row is not None and row.getRoleName() == "list item"]
if not rows or not all(rows):
    fail("the update list's rows are not named list items: %r" % rows)
print("list: Updates, rows %r" % rows)
# Asked again for a while: the dialog lays itself out anew when the update list's rows come.
gaps = []
close_settings = wait_for(lambda: first(
    settings, lambda n: n.getRoleName() == "push button" and n.name == "Close"
    and n.getState().contains(pyatspi.STATE_SHOWING), gaps), timeout=5.0)
if gaps:
    print("children the toolkit answered with nothing: %r" % sorted(set(gaps)))
if close_settings is None:
    buttons = list(descendants(settings, lambda n: n.getRoleName() == "push button", []))
    fail("the settings dialog has no Close button: %r" % [
        (b.name, b.getState().contains(pyatspi.STATE_SHOWING)) for b in buttons])
close_settings.queryAction().doAction(0)
if wait_for(lambda: True if dialog_named("Settings") is None else None, timeout=5.0) is None:
    fail("Close did not close the settings dialog")
print("pressed Close: the settings dialog is gone")

close = find(frame, "push button", "Close")
actions = close.queryAction()
if actions.nActions < 1:
    fail("the close button has no action")
actions.doAction(0)


def notice():
    for child in app:
        if child is not None and child.getRoleName() == "dialog":
            return child
    return None


dialog = wait_for(notice, timeout=5.0)
if dialog is None:
    fail("no dialog says that the program goes on")
print("dialog: " + dialog.name)
# Titled by its heading, as on screen, not by the window's inner name.
if dialog.name in ("", "msgwnd"):
    fail("the dialog is titled " + repr(dialog.name))
ok = wait_for(lambda: first(
    dialog, lambda n: n.getRoleName() == "push button" and n.name != "Close"
    and n.getState().contains(pyatspi.STATE_SHOWING)), timeout=5.0)
if ok is None:
    fail("the dialog has no button to answer it")
print("pressed: " + ok.name)
ok.queryAction().doAction(0)
hidden = wait_for(lambda: True if not frame.getState().contains(pyatspi.STATE_SHOWING)
                  else None, timeout=5.0)
if hidden is None:
    fail("pressing Close did not hide the window")
print("pressed Close: the window is hidden")
