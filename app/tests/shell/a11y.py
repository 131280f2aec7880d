"""Reads and presses what the application's real window shows, through its accessibility
tree (AT-SPI): the texts a screen reader would read are the texts the page shows.

  a11y.py names                  every named element as "role<TAB>name<TAB>description"
  a11y.py press ROLE NAME        presses the first element of that role and name
  a11y.py described DESCRIPTION  the names of the buttons with that description (title),
                                 one per line, in page order
  a11y.py fill TEXT              puts TEXT into the focused text field as a whole, where
                                 typing it key by key would race the field's completion
  a11y.py focused                "role<TAB>name" of the element that has the keyboard focus
  a11y.py radios                 "role<TAB>name<TAB>count" of each element that holds radio
                                 buttons, count being how many it holds

Exits 1 when nothing matches. Needs Debian's python3-gi and gir1.2-atspi-2.0."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The program, or its driven build (the same program with a socket to read its page).
APPS = ("zelto_desktop", "zelto_desktop_driven")


def walk(acc, depth=0):
    if acc is None or depth > 100:
        return
    yield acc
    try:
        count = acc.get_child_count()
    except Exception:  # an element gone while we walk
        return
    for i in range(count):
        yield from walk(acc.get_child_at_index(i), depth + 1)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() in APPS:
            return app
    return None


def facts(acc):
    try:
        return acc.get_role_name(), acc.get_name() or "", acc.get_description() or ""
    except Exception:
        return "", "", ""


def main(argv):
    app = application()
    if app is None:
        return 1
    if argv[1] == "names":
        for acc in walk(app):
            role, name, desc = facts(acc)
            if name:
                print(f"{role}\t{name}\t{desc}")
        return 0
    if argv[1] == "press":
        for acc in walk(app):
            role, name, _ = facts(acc)
            if role == argv[2] and name == argv[3]:
                Atspi.Action.do_action(acc, 0)
                return 0
        return 1
    if argv[1] == "described":
        found = [facts(a)[1] for a in walk(app) if facts(a)[0] == "push button" and facts(a)[2] == argv[2]]
        for name in found:
            print(name)
        return 0 if found else 1
    if argv[1] == "fill":
        for acc in walk(app):
            try:
                focused = acc.get_state_set().contains(Atspi.StateType.FOCUSED)
            except Exception:
                continue
            if focused and facts(acc)[0] == "text":
                try:
                    return 0 if Atspi.EditableText.set_text_contents(acc, argv[2]) else 1
                except Exception:  # not editable
                    continue
        return 1
    if argv[1] == "focused":
        found = None
        for acc in walk(app):
            try:
                if acc.get_state_set().contains(Atspi.StateType.FOCUSED):
                    found = acc  # the deepest one in page order: the element, not its frame
            except Exception:
                continue
        if found is None:
            return 1
        role, name, _ = facts(found)
        print(f"{role}\t{name}")
        return 0
    if argv[1] == "radios":
        holders = 0
        for acc in walk(app):
            try:
                kids = [acc.get_child_at_index(i) for i in range(acc.get_child_count())]
            except Exception:
                continue
            radios = sum(1 for k in kids if k is not None and facts(k)[0] == "radio button")
            if radios:
                role, name, _ = facts(acc)
                print(f"{role}\t{name}\t{radios}")
                holders += 1
        return 0 if holders else 1
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
