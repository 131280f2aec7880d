"""A file manager on the session bus for tests: answers org.freedesktop.FileManager1's
ShowItems by appending each URI it is asked to show to LOG, and touches LOG.ready once it
owns its name.

  file_manager_fake.py LOG

Needs Debian's python3-gi."""
import sys

import gi  # noqa: F401
from gi.repository import Gio, GLib

XML = """<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>"""
LOG = sys.argv[1]


def on_call(_conn, _sender, _path, _iface, _method, params, invocation):
    with open(LOG, "a", encoding="utf-8") as f:
        for uri in params.unpack()[0]:
            f.write(uri + "\n")
    invocation.return_value(None)


def on_bus(conn, _name):
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    conn.register_object("/org/freedesktop/FileManager1", info, on_call, None, None)


def on_name(_conn, _name):
    open(LOG + ".ready", "w", encoding="utf-8").close()


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", 0, on_bus, on_name, None)
GLib.MainLoop().run()
