#!/usr/bin/python3
"""A Secret Service that keeps the client waiting, as a locked keyring does until it is unlocked.

Owns org.freedesktop.secrets on the session bus and answers just enough of the protocol for
libsecret to look up, store and clear a password over a plain session. Commands on standard input,
one a line: "hold" holds the next search or store; "answer" answers the call held. Every other
call is answered at once. It reports on standard output, one word a line: "ready" once it owns the
name, "armed" after "hold", "holding" when a call is held, "answered" when the held call got its
answer. It ends when its standard input closes.
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.Secret.Service"
COLLECTION = "org.freedesktop.Secret.Collection"
PROPERTIES = "org.freedesktop.DBus.Properties"
ROOT = "/org/freedesktop/secrets"
DEFAULT = ROOT + "/aliases/default"
NO_PATHS = dbus.Array([], signature="o")


def say(word):
    print(word, flush=True)


class Hold:
    def __init__(self):
        self.armed = False
        self.answer = None

    def arm(self):
        self.armed = True
        say("armed")

    def hold_or_answer(self, answer):
        if not self.armed:
            answer()
            return
        self.armed = False
        self.answer = answer
        say("holding")

    def release(self):
        if self.answer:
            self.answer()
            self.answer = None
            say("answered")


hold = Hold()


class Service(dbus.service.Object):
    sessions = 0

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, _argument):
        if algorithm != "plain":
            raise dbus.exceptions.DBusException(
                "only plain sessions", name="org.freedesktop.DBus.Error.NotSupported")
        Service.sessions += 1
        return (dbus.String("", variant_level=1),
                dbus.ObjectPath(f"{ROOT}/session/s{Service.sessions}"))

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao",
                         async_callbacks=("reply", "error"))
    def SearchItems(self, _attributes, reply, error):
        hold.hold_or_answer(lambda: reply(NO_PATHS, NO_PATHS))

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, _interface):
        return {"Collections": dbus.Array([dbus.ObjectPath(DEFAULT)], signature="o")}


class Collection(dbus.service.Object):
    @dbus.service.method(COLLECTION, in_signature="a{sv}(oayays)b", out_signature="oo",
                         async_callbacks=("reply", "error"))
    def CreateItem(self, _properties, _secret, _replace, reply, error):
        hold.hold_or_answer(lambda: reply(dbus.ObjectPath(DEFAULT + "/1"), dbus.ObjectPath("/")))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    objects = [Service(bus, ROOT), Collection(bus, DEFAULT)]
    name = dbus.service.BusName("org.freedesktop.secrets", bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def command(source, _condition):
        line = source.readline().strip()
        if not line:
            loop.quit()
            return False
        {"hold": hold.arm, "answer": hold.release}[line]()
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    say("ready")
    loop.run()
    del name, objects


if __name__ == "__main__":
    main()
