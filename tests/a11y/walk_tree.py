"""A screen reader's walk through the real client, read only from the accessibility bus.

From the boot screen to the console, on every screen: the actionable nodes that show (push
buttons, links, check boxes, entries, menu items) are exactly the controls the screen shows, each
named by its text as drawn (Cyrillic or Latin, brackets included), icon buttons by what they do.
Nodes without a name fail the walk, listed. The dialog opens from the keyboard (Tab, Return);
other controls are pressed through their accessible actions. Run by run_a11y.sh.
"""
import base64
import hashlib
import hmac
import os
import socket
import sqlite3
import struct
import subprocess
import sys
import threading
import time

import pyatspi

CLIENT = os.environ["A11Y_CLIENT"]
SERVICE = os.environ["A11Y_DEVSERVICE"]
WORK = os.environ["A11Y_WORK"]
PORT = 47800  # the client's built-in service address
# A connection that ended on the port in the last minute holds it still, even one of a client that
# found no service there and was given that same port as its own end; binding waits that out.
PORT_HELD_FOR = 90
LOGIN = "neo_a11y"
KEY = "follow the white rabbit"

ACTIONABLE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LINK, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
}  # and editable text
WINDOW_BUTTONS = {"Свернуть", "Развернуть", "Закрыть"}


class WalkFailed(Exception):
    pass


def wait_for(what, probe, timeout=60):
    """Polls probe() until it returns something true; the bus may answer late on a busy machine."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        try:
            last = probe()
        except Exception as error:  # a node that went away while we read it
            last = error
        if last and not isinstance(last, Exception):
            return last
        time.sleep(0.1)
    raise WalkFailed(f"timed out waiting for {what}; last seen: {last}")


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing_nodes(root):
    """Every node under root that shows, parents before children."""
    root.clear_cache()
    found, stack = [], [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        if node is not root and not node.getState().contains(pyatspi.STATE_SHOWING):
            continue
        found.append(node)
        stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
    return found


class Screen:
    """What the tree shows now: actionable nodes, enabled or not, and labels."""

    def __init__(self, app):
        self.actionable, self.labels = [], []
        for node in showing_nodes(app):
            role = node.getRole()
            editable = role == pyatspi.ROLE_TEXT and node.getState().contains(
                pyatspi.STATE_EDITABLE)
            if role in ACTIONABLE or editable:
                self.actionable.append(node)
            elif role == pyatspi.ROLE_LABEL:
                self.labels.append(node.name)

    def enabled_names(self):
        return {n.name for n in self.actionable if n.getState().contains(pyatspi.STATE_SENSITIVE)}

    def nameless(self):
        return [f"{n.getRoleName()} at {n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)}"
                for n in self.actionable if not n.name.strip()]

    def node(self, name):
        return next((n for n in self.actionable if n.name == name), None)


def expect_screen(app, title, shown, also_disabled=()):
    """Waits until the enabled actionable nodes are exactly `shown` (the texts on the screen) and
    the disabled ones are among `also_disabled`; fails listing nameless nodes."""
    def settled():
        screen = Screen(app)
        disabled = {n.name for n in screen.actionable} - screen.enabled_names()
        if screen.enabled_names() == shown and disabled <= set(also_disabled):
            return screen
        return None
    try:
        screen = wait_for(title, settled)
    except WalkFailed:
        screen = Screen(app)
        raise WalkFailed(f"{title}: enabled {sorted(screen.enabled_names())}, expected "
                         f"{sorted(shown)}; nameless: {screen.nameless()}")
    if screen.nameless():
        raise WalkFailed(f"{title}: nameless actionable nodes: {screen.nameless()}")
    print(f"ok: {title}: {sorted(screen.enabled_names())}", flush=True)
    return screen


def press(node):
    """The node's own action, as a screen reader's user triggers it."""
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for wanted in ("press", "click", "activate"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    raise WalkFailed(f"{node.name}: no press action among {names}")


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)


def totp(secret_base32, at):
    key_bytes = base64.b32decode(secret_base32.upper() + "=" * (-len(secret_base32) % 8))
    digest = hmac.new(key_bytes, struct.pack(">Q", int(at) // 30), hashlib.sha1).digest()
    offset = digest[-1] & 0x0F
    return "%06d" % ((struct.unpack(">I", digest[offset:offset + 4])[0] & 0x7FFFFFFF) % 1000000)


class SilentService:
    """Takes the client's connections at the service address and never answers, so that the
    boot screen stays while its update check waits."""

    def __init__(self):
        self.server = wait_for(f"port {PORT} to come free",
                               lambda: socket.create_server(("127.0.0.1", PORT)), PORT_HELD_FOR)
        self.held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                self.held.append(self.server.accept()[0])
            except OSError:
                return

    def close(self):
        self.server.close()
        for connection in self.held:
            connection.close()


class DevService:
    """The dev service, started again while it cannot listen. Its readiness is read from its log,
    not probed by connecting, since a probe may take the port as its own end."""

    def __init__(self, processes):
        end = time.monotonic() + PORT_HELD_FOR
        while True:
            self.process = subprocess.Popen([SERVICE, "--db", f"{WORK}/service.sqlite"],
                                            stderr=subprocess.PIPE, text=True)
            processes.append(self.process)
            self.log = []
            self.listening = threading.Event()
            reader = threading.Thread(target=self._forward_log, daemon=True)
            reader.start()
            wait_for("the dev service", lambda: self.listening.is_set() or
                     self.process.poll() is not None, timeout=30)
            if self.listening.is_set():
                return
            reader.join()  # the log's last lines may still be on their way
            if not any("cannot listen" in line for line in self.log):
                raise WalkFailed(f"the dev service ended: {''.join(self.log)}")
            if time.monotonic() > end:
                raise WalkFailed(f"port {PORT} stayed taken for {PORT_HELD_FOR} s")
            time.sleep(1)

    def _forward_log(self):
        for line in self.process.stderr:
            sys.stderr.write(line)
            self.log.append(line)
            if "listening on" in line:
                self.listening.set()


def walk(client, processes):
    app = wait_for("the client on the accessibility bus", lambda: application(client.pid))

    boot = expect_screen(app, "boot screen", WINDOW_BUTTONS)
    if "DROVIK_OS BOOTLOADER" not in boot.labels:
        raise WalkFailed(f"boot screen: labels {boot.labels}")
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    if [w.name for w in windows] != ["Drovik OS"]:
        raise WalkFailed(f"no window on the bus: {[(w.getRoleName(), w.name) for w in windows]}")

    silent.close()
    DevService(processes)

    welcome = expect_screen(app, "welcome screen", {"[ УСТАНОВИТЬ СОЕДИНЕНИЕ ]"} | WINDOW_BUTTONS)

    # The keyboard's path: Tab until the connect button has the focus, then Return.
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                             str(client.pid)], capture_output=True, text=True, check=True)
    subprocess.run(["xdotool", "windowactivate", "--sync", window.stdout.split()[0]], check=False)
    connect_button = welcome.node("[ УСТАНОВИТЬ СОЕДИНЕНИЕ ]")
    for _ in range(8):
        if connect_button.getState().contains(pyatspi.STATE_FOCUSED):
            break
        key("Tab")
        time.sleep(0.3)
        connect_button.clear_cache()
    else:
        raise WalkFailed("Tab never brought the focus to the connect button")
    key("Return")

    # Beneath the open dialog the screen is there but disabled.
    covered = {"[ УСТАНОВИТЬ СОЕДИНЕНИЕ ]"} | WINDOW_BUTTONS
    login = {"> IDENTIFIER:", "> SECURITY_KEY:", "[ ИНИЦИАЛИЗАЦИЯ ]", "< CANCEL",
             "НЕТ ДОСТУПА? [ ЗАПРОС ]"}
    dialog = expect_screen(app, "log-in dialog", login, covered)
    press(dialog.node("НЕТ ДОСТУПА? [ ЗАПРОС ]"))
    register = {"> NEW_IDENTIFIER:", "> SECURITY_KEY:", "> NAME:", "> SURNAME:", "> BIRTH_DATE:",
                "> TELEGRAM:", "[ РЕГИСТРАЦИЯ В ЯДРЕ ]", "< CANCEL", "ЕСТЬ ДОСТУП? [ ВХОД ]"}
    form = expect_screen(app, "registration form", register, covered)

    # The first field has the focus; Tab walks the form.
    wait_for("the focus in the first field", lambda: form.node("> NEW_IDENTIFIER:").getState()
             .contains(pyatspi.STATE_FOCUSED))
    for value in (LOGIN, "Thomas", "Anderson", "12031990", "neo_tg"):
        type_text(value)
        key("Tab")
    type_text(KEY)
    key("Return")

    qr = expect_screen(app, "enrolment step", {"TOKEN", "[ ПОДТВЕРДИТЬ И АКТИВИРОВАТЬ ]"}, covered)

    def secret():
        with sqlite3.connect(f"{WORK}/service.sqlite") as db:
            row = db.execute("SELECT totp_secret FROM users WHERE login = ?", (LOGIN,)).fetchone()
            return row[0] if row else None
    code = totp(wait_for("the enrolment in the service", secret), time.time())
    token_field = qr.node("TOKEN")
    token_field.queryComponent().grabFocus()
    wait_for("the focus in the code field",
             lambda: (token_field.clear_cache(), token_field.getState()
                      .contains(pyatspi.STATE_FOCUSED))[1])
    type_text(code)
    press(qr.node("[ ПОДТВЕРДИТЬ И АКТИВИРОВАТЬ ]"))

    # A new operator is at level 0: three entries open, the others shown locked.
    open_entries = {"ДОМАШНЯЯ", "ПРОФИЛЬ", "ДЕКЛАРАЦИЯ ПРАВ"}
    locked = {"ФИНАНСОВЫЙ УЗЕЛ", "КОНТРОЛЬ ДНК", "ЧАТЫ (COMM)", "ГОЛОСОВОЙ УЗЕЛ",
              "МУЗЫКАЛЬНЫЙ УЗЕЛ", "DROVIK AI", "MINECRAFT_УЗЕЛ", "БАНК ДАННЫХ",
              "ОБХОД БЛОКИРОВОК"}
    console = expect_screen(app, "console", open_entries | {"[ TERMINATE_SESSION ]"} |
                            WINDOW_BUTTONS, locked)
    missing_locked = locked - {n.name for n in console.actionable}
    if missing_locked:
        raise WalkFailed(f"console: locked entries not on the bus: {sorted(missing_locked)}")

    press(console.node("[ TERMINATE_SESSION ]"))
    welcome = expect_screen(app, "welcome screen after log-out", {"[ УСТАНОВИТЬ СОЕДИНЕНИЕ ]"} |
                            WINDOW_BUTTONS)

    # The window buttons by their actions: the middle one is renamed with the window's state.
    press(welcome.node("Развернуть"))
    maximised = expect_screen(app, "maximised window",
                              {"[ УСТАНОВИТЬ СОЕДИНЕНИЕ ]", "Свернуть", "Восстановить", "Закрыть"})
    press(maximised.node("Закрыть"))
    try:
        status = client.wait(30)
    except subprocess.TimeoutExpired:
        raise WalkFailed("the close button did not end the client")
    if status != 0:
        raise WalkFailed(f"the client ended with {status} after its close button")


silent = SilentService()


def main():
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    client = subprocess.Popen([CLIENT], env=environment)
    processes = [client]
    try:
        walk(client, processes)
    except WalkFailed as failure:
        subprocess.run(["import", "-window", "root", f"{WORK}/../a11y-failure.png"], check=False)
        print(f"FAIL: {failure}", file=sys.stderr, flush=True)
        return 1
    finally:
        silent.close()
        for process in processes:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
    print("PASS: the accessibility tree follows the screen from boot to console")
    return 0


if __name__ == "__main__":
    sys.exit(main())
