"""Drops a list of file addresses onto a point of the screen as a file manager does, through the
X drag-and-drop protocol (version 5): the source window owns XdndSelection, offers text/uri-list
alone, and hands the addresses over when the target asks for them.

    xdnd_drop.py ROOT_X ROOT_Y URI...

Exits 0 once the target reports the drop finished and accepted, 1 otherwise. Every wait is
bounded; nothing here sleeps to synchronise.
"""
import select
import sys
import time

from Xlib import X, Xatom, display, protocol

PATIENCE = 30.0


def main():
    x, y = int(sys.argv[1]), int(sys.argv[2])
    uris = "".join(u + "\r\n" for u in sys.argv[3:]).encode()
    d = display.Display()
    root = d.screen().root
    atom = lambda name: d.intern_atom(name)
    aware, enter, position, status = atom("XdndAware"), atom("XdndEnter"), atom("XdndPosition"), atom("XdndStatus")
    drop, finished, selection = atom("XdndDrop"), atom("XdndFinished"), atom("XdndSelection")
    copy, uri_list = atom("XdndActionCopy"), atom("text/uri-list")

    source = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
    source.set_selection_owner(selection, X.CurrentTime)
    d.sync()

    # The top-level window under the point that says it takes drops.
    target, child = None, root
    while child:
        found = None
        for w in reversed(child.query_tree().children):
            try:
                g = w.get_geometry()
                attrs = w.get_attributes()
            except Exception:
                continue
            if attrs.map_state != X.IsViewable:
                continue
            origin = w.translate_coords(root, 0, 0)
            ox, oy = -origin.x, -origin.y
            if ox <= x < ox + g.width and oy <= y < oy + g.height:
                found = w
                break
        if found is None:
            break
        if found.get_full_property(aware, Xatom.ATOM):
            target = found
            break
        child = found
    if target is None:
        print("no window that takes drops under the point", file=sys.stderr)
        return 1

    def send(kind, data):
        ev = protocol.event.ClientMessage(window=target, client_type=kind, data=(32, data + [0] * (5 - len(data))))
        target.send_event(ev, event_mask=0)
        d.flush()

    def wait_for(kind):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            while d.pending_events():
                ev = d.next_event()
                if ev.type == X.SelectionRequest:
                    answer(ev)
                elif ev.type == X.ClientMessage and ev.client_type == kind:
                    return ev
            d.flush()
            # Blocks until the X server has something for us or the patience runs out.
            select.select([d.fileno()], [], [], max(0.0, deadline - time.monotonic()))
        return None

    def answer(ev):
        prop = ev.property or ev.target
        if ev.target == uri_list:
            ev.requestor.change_property(prop, uri_list, 8, uris)
        else:
            prop = X.NONE
        notify = protocol.event.SelectionNotify(time=ev.time, requestor=ev.requestor, selection=ev.selection,
                                                target=ev.target, property=prop)
        ev.requestor.send_event(notify)
        d.flush()

    send(enter, [source.id, 5 << 24, uri_list, 0, 0])
    send(position, [source.id, 0, (x << 16) | y, X.CurrentTime, copy])
    ev = wait_for(status)
    if ev is None or not ev.data[1][1] & 1:
        print("the target did not accept the drag", file=sys.stderr)
        return 1
    send(drop, [source.id, 0, X.CurrentTime])
    ev = wait_for(finished)
    if ev is None:
        print("the target never finished the drop", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
