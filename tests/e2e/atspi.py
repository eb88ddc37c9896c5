"""Reads the running Glimt over AT-SPI, as a screen reader does, for the end-to-end tests.

usage: atspi.py COMMAND [ARGS]
  text           the editor's text (line breaks as "\\n")
  marks          the runs of the editor's text announced as misspelt, "FROM-TO" each on one line
  extents N      "X Y WIDTH HEIGHT" of the editor's character N on the screen
  tooltip        the text of the tooltip on the screen, nothing when there is none
  menu           the entries of the context menu on the screen, "-" for a separator, one a line
Exits 1 when Glimt or the part asked about is not there (yet).
"""
import sys

import pyatspi


def glimt():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "glimt":
            return app
    sys.exit(1)


def showing(o):
    return o.getState().contains(pyatspi.STATE_SHOWING)


def find(pred):
    found = pyatspi.findDescendant(glimt(), pred)
    if found is None:
        sys.exit(1)
    return found


def editor():
    return find(lambda o: o.getRoleName() == "text").queryText()


def main():
    command = sys.argv[1]
    if command == "text":
        t = editor()
        sys.stdout.write(t.getText(0, t.characterCount))
    elif command == "marks":
        t = editor()
        offset, runs = 0, []
        while offset < t.characterCount:
            attributes, start, end = t.getAttributeRun(offset, False)
            if "invalid:spelling" in attributes:
                runs.append(f"{start}-{end}")
            offset = max(end, offset + 1)
        print(" ".join(runs))
    elif command == "extents":
        x, y, w, h = editor().getCharacterExtents(int(sys.argv[2]), pyatspi.DESKTOP_COORDS)
        print(x, y, w, h)
    elif command == "tooltip":
        tip = pyatspi.findDescendant(
            glimt(), lambda o: o.getRoleName() == "tool tip" and showing(o))
        if tip is None:
            sys.exit(1)
        print(tip.name)
    elif command == "menu":
        menu = find(lambda o: o.getRoleName() == "popup menu" and showing(o)
                    and o.parent is not None and o.parent.getRoleName() != "menu item")
        for item in menu:
            print("-" if item.getRoleName() == "separator" else item.name)
    else:
        sys.exit(f"unknown command {command}")


main()
