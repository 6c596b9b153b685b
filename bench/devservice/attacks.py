#!/usr/bin/env python3
"""Hostile clients against the dev service, on loopback only, each against a service of its own
started for it (with a soft limit of 1024 descriptors, as a login shell gives). Every loop is
bounded in count and time. Prints one Markdown row per attack with what it cost the service:
CPU time, memory (peak resident over the resident size before), descriptors, and what an
ordinary client saw meanwhile.

Usage: attacks.py BINARY [ATTACK...]   (attacks: pending bare_lf long_ids digest_flood
connections listing logs; default all)
"""
import json
import os
import re
import resource
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True  # no cache folder beside the benchmark's sources
from load_client import totp  # noqa: E402

HOST = "127.0.0.1"  # loopback only, whatever the arguments
KEY = "attack-test-key"


class Service:
    """A dev service on a free loopback port, with a database of its own."""

    def __init__(self, binary, work, threads=2):
        self.log_path = os.path.join(work, f"service-{time.monotonic_ns()}.log")
        self.log = open(self.log_path, "w")

        def few_descriptors():
            soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
            resource.setrlimit(resource.RLIMIT_NOFILE, (min(1024, hard), hard))

        self.process = subprocess.Popen(
            [binary, "--db", os.path.join(work, f"db-{time.monotonic_ns()}.sqlite"),
             "--listen", HOST, "--port", "0", "--verbose", "--digest-threads", str(threads)],
            stderr=self.log, preexec_fn=few_descriptors)
        for _ in range(200):
            match = re.search(r"listening on http://127\.0\.0\.1:(\d+)", self.text())
            if match:
                self.port = int(match.group(1))
                return
            time.sleep(0.05)
        raise SystemExit("the service did not start: " + self.text())

    def text(self):
        with open(self.log_path) as log:
            return log.read()

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def memory_kb(self, field):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def descriptors(self):
        return len(os.listdir(f"/proc/{self.process.pid}/fd"))

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()


def exchange(port, method, path, body=None, headers=None, timeout=10):
    """One request on a connection of its own: (status, seconds, body object, headers)."""
    payload = json.dumps(body).encode() if body is not None else b""
    head = f"{method} {path} HTTP/1.1\r\nHost: {HOST}\r\nContent-Type: application/json\r\n"
    for name, value in (headers or {}).items():
        head += f"{name}: {value}\r\n"
    head += f"Content-Length: {len(payload)}\r\nConnection: close\r\n\r\n"
    return raw_exchange(port, head.encode() + payload, timeout)


def raw_exchange(port, request, timeout=10):
    """Sends bytes on a connection of their own and reads one reply, whole."""
    started = time.perf_counter()
    try:
        with socket.create_connection((HOST, port), timeout=timeout) as connection:
            connection.sendall(request)
            answer = b""
            while True:
                chunk = connection.recv(65536)
                if not chunk:
                    break
                answer += chunk
                head_end = answer.find(b"\r\n\r\n")
                length = re.search(rb"(?i)content-length: *(\d+)", answer[:head_end])
                if head_end >= 0 and length and len(answer) >= head_end + 4 + int(length.group(1)):
                    break
    except OSError:
        return 0, time.perf_counter() - started, {}, ""
    seconds = time.perf_counter() - started
    head_text, _, rest = answer.partition(b"\r\n\r\n")
    status = int(head_text.split(b" ")[1]) if head_text.startswith(b"HTTP/") else 0
    try:
        data = json.loads(rest or b"{}")
    except ValueError:
        data = {}
    return status, seconds, data, head_text.decode("latin-1")


def register(port, login):
    status, _, body, _ = exchange(port, "POST", "/register", {
        "login": login, "password": KEY, "first_name": "Attack", "last_name": "Test",
        "birth_date": "01.01.1990", "telegram": ""}, timeout=30)
    if status != 200:
        raise SystemExit(f"registering {login} answered {status}")
    return urllib.parse.parse_qs(urllib.parse.urlparse(body["totp_uri"]).query)["secret"][0]


def enrol(port, login):
    """Registers and confirms an operator; returns the token the confirmation hands out."""
    secret = register(port, login)
    status, _, body, _ = exchange(port, "POST", "/register/verify",
                                  {"login": login, "code": totp(secret, time.time())})
    if status != 200:
        raise SystemExit(f"confirming {login} answered {status}")
    return body["token"]


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))] if ordered else float("nan")


def pending(service):
    register(service.port, "pending1")
    answers = []
    for code in (None, "000000"):
        status, _, body, _ = exchange(service.port, "POST", "/login",
                                      {"login": "pending1", "password": KEY, "totp_code": code})
        answers.append(f"{status}{' with a token' if 'token' in body else ''}")
    return f"log-in of an unconfirmed registration, code null / \"000000\": {' / '.join(answers)}"


def bare_lf(service):
    """A head ending in bare line feeds, sent in two parts, declares 30 MB, and the body follows."""
    cpu, rss = service.cpu_seconds(), service.memory_kb("VmRSS")
    checks = []

    def version_checks():
        time.sleep(0.5)
        for _ in range(5):
            status, seconds, _, _ = exchange(service.port, "GET", "/system/check_update",
                                             timeout=10)
            checks.append((status, seconds))

    checker = threading.Thread(target=version_checks)
    checker.start()
    sent = 0
    started = time.perf_counter()
    with socket.create_connection((HOST, service.port), timeout=30) as connection:
        connection.sendall(b"POST /register HTTP/1.1\nHost: a\n")
        time.sleep(0.2)
        connection.sendall(b"Content-Length: 30000000\n\n")
        time.sleep(0.2)
        chunk = b"x" * 65536
        try:
            while sent < 30_000_000 and time.perf_counter() - started < 60:
                connection.sendall(chunk)
                sent += len(chunk)
        except OSError:
            pass
    checker.join()
    time.sleep(1)
    worst = max(seconds for _, seconds in checks)
    answered = sum(1 for status, _ in checks if status == 200)
    return (f"30 MB behind a bare-LF head: {sent / 1e6:.1f} MB taken in "
            f"{time.perf_counter() - started:.1f} s; service CPU "
            f"{service.cpu_seconds() - cpu:.2f} s, peak RSS +"
            f"{(service.memory_kb('VmHWM') - rss) / 1024:.1f} MB; version checks meanwhile "
            f"{answered}/5 answered, slowest {worst * 1000:.0f} ms")


def long_ids(service):
    rss = service.memory_kb("VmRSS")
    started = time.perf_counter()
    statuses = {}
    for index in range(2000):
        login = f"{index:05d}" + "a" * 59995
        status, _, _, _ = exchange(service.port, "POST", "/register/verify",
                                   {"login": login, "code": "000000"})
        statuses[status] = statuses.get(status, 0) + 1
    return (f"2 000 confirmations with 60 000-character identifiers in "
            f"{time.perf_counter() - started:.1f} s, answered {statuses}; RSS after +"
            f"{(service.memory_kb('VmRSS') - rss) / 1024:.1f} MB")


def digest_flood(service):
    """300 parallel log-ins for unknown identifiers, then one operator's first log-in step."""
    enrol(service.port, "operator1")
    statuses = {}
    lock = threading.Lock()

    def guess(index):
        status, _, _, _ = exchange(service.port, "POST", "/login",
                                   {"login": f"nobody{index}", "password": "x",
                                    "totp_code": None}, timeout=120)
        with lock:
            statuses[status] = statuses.get(status, 0) + 1

    guesses = [threading.Thread(target=guess, args=(index,)) for index in range(300)]
    for thread in guesses:
        thread.start()
    time.sleep(0.3)
    started = time.perf_counter()
    attempts, first = 0, None
    while time.perf_counter() - started < 120:
        attempts += 1
        status, seconds, body, head = exchange(service.port, "POST", "/login",
                                               {"login": "operator1", "password": KEY,
                                                "totp_code": None}, timeout=120)
        if first is None:
            first = (status, seconds)
        if status != 503:
            break
        wait = re.search(r"(?i)retry-after: *(\d+)", head)
        time.sleep(int(wait.group(1)) if wait else 1)
    total = time.perf_counter() - started
    for thread in guesses:
        thread.join()
    return (f"300 parallel log-ins for unknown identifiers: answered {statuses}; an operator's "
            f"log-in: first answer {first[0]} after {first[1] * 1000:.0f} ms, answered "
            f"({status} {body.get('error', '')}) after {attempts} tries in {total:.2f} s, the "
            f"last try taking {seconds * 1000:.0f} ms")


def connections(service):
    """1 100 connections held open, half idle, half in the middle of a head."""
    cpu = service.cpu_seconds()
    held = []
    refused = 0
    for index in range(1100):
        try:
            connection = socket.create_connection((HOST, service.port), timeout=1)
            if index % 2:
                connection.sendall(b"GET /system/check_update HTTP/1.1\r\nHost: a\r\n")
            held.append(connection)
        except OSError:
            refused += 1
            if refused >= 20:
                break
    time.sleep(1)
    fds = service.descriptors()
    times = []
    for _ in range(20):
        status, seconds, _, _ = exchange(service.port, "GET", "/system/check_update", timeout=10)
        times.append((status, seconds))
    cpu_before_idle = service.cpu_seconds()
    time.sleep(3)
    spin = (service.cpu_seconds() - cpu_before_idle) / 3
    still_open = 0
    for connection in held:
        connection.setblocking(False)
        try:
            still_open += connection.recv(1) != b""
        except BlockingIOError:
            still_open += 1
        except OSError:
            pass
        connection.close()
    answered = [seconds for status, seconds in times if status == 200]
    # A reply to a request that asked to close: is the connection closed after it?
    with socket.create_connection((HOST, service.port), timeout=5) as connection:
        connection.sendall(b"GET /system/check_update HTTP/1.1\r\nHost: a\r\n"
                           b"Connection: close\r\n\r\n")
        connection.settimeout(3)
        closed = False
        try:
            while True:
                if not connection.recv(65536):
                    closed = True
                    break
        except OSError:
            pass
    return (f"{len(held)} connections held (half idle, half half-sent; {refused} more not "
            f"accepted): "
            f"service descriptors {fds}, {len(held) - still_open} of them closed by the service "
            f"after 4 s; version checks meanwhile {len(answered)}/20 answered, p99 "
            f"{percentile(answered, 0.99) * 1000:.1f} ms; CPU while held {spin:.2f} cores "
            f"(all told {service.cpu_seconds() - cpu:.2f} s); Connection: close "
            f"{'honoured' if closed else 'not honoured'}")


def listing(service):
    token = enrol(service.port, "confirmed1")
    enrol(service.port, "confirmed2")
    register(service.port, "pending2")
    verify = [exchange(service.port, "POST", "/register/verify",
                       {"login": login, "code": "000000"})[0]
              for login in ("unknown9", "pending2", "confirmed1")]
    accept = {}
    for signer, headers in (("no token", {}),
                            ("confirmed1's token", {"Authorization": f"Bearer {token}"})):
        accept[signer] = [exchange(service.port, "POST", "/legal/accept", {"username": login},
                                   headers)[0]
                          for login in ("unknown9", "pending2", "confirmed2")]
    return (f"register/verify with a wrong code for unknown / unconfirmed / confirmed: "
            f"{' / '.join(map(str, verify))}; legal/accept for unknown / unconfirmed / another "
            f"confirmed, " + "; ".join(f"{signer}: {' / '.join(map(str, statuses))}"
                                       for signer, statuses in accept.items()))


def logs(service):
    exchange(service.port, "GET", "/x%0a12:00:00%20FORGED%20admin%20logged%20in")
    time.sleep(0.5)
    forged = any(line.startswith("12:00:00 FORGED") for line in service.text().splitlines())
    _, _, body, _ = raw_exchange(service.port, b"GET /system/check_update HTTP/1.1\r\n"
                                 b"Host: evil.example:80\r\n\r\n")
    url = body.get("download_url", "")
    return (f"a path with %0a: {'forged a log line' if forged else 'one escaped log line'}; "
            f"Host: evil.example gives download_url {url}")


ATTACKS = {"pending": pending, "bare_lf": bare_lf, "long_ids": long_ids,
           "digest_flood": digest_flood, "connections": connections, "listing": listing,
           "logs": logs}


def main():
    binary = sys.argv[1]
    chosen = sys.argv[2:] or list(ATTACKS)
    with tempfile.TemporaryDirectory() as work:
        for name in chosen:
            service = Service(binary, work)
            try:
                print(f"| {name} | {ATTACKS[name](service)} |", flush=True)
            finally:
                service.stop()


if __name__ == "__main__":
    main()
