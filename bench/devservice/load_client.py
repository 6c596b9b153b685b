#!/usr/bin/env python3
"""Load on a running dev service at 127.0.0.1: CLIENTS threads log in over and over, each as its
own user, while another client, a process of its own, asks for the version check every POLL_MS;
before that, the version check is timed alone for as long. Prints one "name value" line per
figure.

Each user is registered and confirmed with its first one-time code; a log-in is the client's
first step (key, no code), which costs the whole digest and is answered "ТРЕБУЕТСЯ КОД 2FA".
A log-in turned away with 503 is counted apart and tried again after its Retry-After, as an
operator would.

The polling client is a process apart so that its timings are its own: in the load's process it
would wait for the interpreter's lock behind the log-in threads, up to its 5 ms switch interval.

With the service's PID it also prints the cores the service used during the load (CPU time over
wall time), which tells a busy machine from a slow service.

Usage: load_client.py PORT CLIENTS SECONDS [SERVICE_PID] [MAX_LOGINS] [POLL_MS]
"""
import base64
import hashlib
import hmac
import http.client
import json
import multiprocessing
import os
import sys
import threading
import time

HOST = "127.0.0.1"  # loopback only, whatever the arguments
KEY = "bench-load-key"
CODE_REQUIRED = "ТРЕБУЕТСЯ КОД 2FA"


def exchange(port, method, path, body=None):
    """One request on a connection of its own, as the client makes them:
    (status, seconds, decoded body, Retry-After in seconds or 0)."""
    started = time.perf_counter()
    connection = http.client.HTTPConnection(HOST, port, timeout=30)
    try:
        payload = json.dumps(body).encode() if body is not None else None
        connection.request(method, path, body=payload, headers={"Content-Type": "application/json"})
        reply = connection.getresponse()
        data = reply.read()
        seconds = time.perf_counter() - started
        retry_after = int(reply.getheader("Retry-After") or 0)
        return reply.status, seconds, json.loads(data or b"{}"), retry_after
    finally:
        connection.close()


def request(port, method, path, body=None):
    status, seconds, _, _ = exchange(port, method, path, body)
    return status, seconds


def totp(secret, at):
    """The RFC 6238 code (SHA-1, 30 s, 6 digits) of a base32 secret at a time."""
    key = base64.b32decode(secret + "=" * (-len(secret) % 8))
    digest = hmac.new(key, int(at // 30).to_bytes(8, "big"), hashlib.sha1).digest()
    offset = digest[-1] & 0x0F
    number = int.from_bytes(digest[offset:offset + 4], "big") & 0x7FFFFFFF
    return f"{number % 1000000:06d}"


def until_admitted(send):
    """Sends again after the Retry-After of each 503."""
    while True:
        answer = send()
        if answer[0] != 503:
            return answer
        time.sleep(max(answer[3], 1))


def enrol(port, user):
    """Registers and confirms a user, unless an earlier run did."""
    status, _, body, _ = until_admitted(lambda: exchange(port, "POST", "/register", {
        "login": user, "password": KEY, "first_name": "Bench", "last_name": "Load",
        "birth_date": "01.01.1990", "telegram": ""}))
    if status == 409:
        return
    if status != 200:
        raise SystemExit(f"registering {user} answered {status}")
    secret = body["totp_uri"].split("secret=")[1].split("&")[0]
    status, _, _, _ = exchange(port, "POST", "/register/verify",
                               {"login": user, "code": totp(secret, time.time())})
    if status != 200:
        raise SystemExit(f"confirming {user} answered {status}")


def cpu_seconds(pid):
    """User and system time of a process so far, or 0 without a pid."""
    if not pid:
        return 0.0
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def percentile(values, share):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def poll_version(port, stop, poll_seconds, results):
    """Runs in a process of its own until STOP is set; sends its timings through RESULTS."""
    times = []
    while not stop.is_set():
        status, seconds = request(port, "GET", "/system/check_update")
        if status != 200:
            raise SystemExit(f"version check answered {status}")
        times.append(seconds)
        time.sleep(poll_seconds)
    results.send(times)


class Poller:
    """The version check's client, polling from start() until stop() yields its timings."""

    def __init__(self, port, poll_seconds):
        self.stop_event = multiprocessing.Event()
        self.receiver, sender = multiprocessing.Pipe(duplex=False)
        self.process = multiprocessing.Process(
            target=poll_version, args=(port, self.stop_event, poll_seconds, sender))

    def start(self):
        self.process.start()

    def stop(self):
        self.stop_event.set()
        times = self.receiver.recv()
        self.process.join()
        if self.process.exitcode != 0:
            raise SystemExit("the version check's client failed")
        return times


def main():
    port, clients, duration = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    service_pid = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    max_logins = int(sys.argv[5]) if len(sys.argv) > 5 else 1000
    poll_seconds = (int(sys.argv[6]) if len(sys.argv) > 6 else 20) / 1000

    users = [f"bench{index}" for index in range(clients)]
    for user in users:
        enrol(port, user)

    alone_poller = Poller(port, poll_seconds)
    alone_poller.start()
    time.sleep(duration)
    alone = alone_poller.stop()

    stop = threading.Event()
    lock = threading.Lock()
    logins, failures, turned_away = [], [], []

    def log_in(user):
        while not stop.is_set():
            with lock:
                if len(logins) >= max_logins:
                    return
            status, seconds, body, retry_after = exchange(
                port, "POST", "/login", {"login": user, "password": KEY, "totp_code": None})
            with lock:
                if status == 503:
                    turned_away.append(seconds)
                elif status == 401 and body.get("error") == CODE_REQUIRED:
                    logins.append(seconds)
                else:
                    failures.append((status, body.get("error")))
            if status == 503:
                stop.wait(max(retry_after, 1))

    poller = Poller(port, poll_seconds)
    workers = [threading.Thread(target=log_in, args=(user,)) for user in users]
    started = time.perf_counter()
    cpu_before = cpu_seconds(service_pid)
    for worker in workers:
        worker.start()
    poller.start()
    while time.perf_counter() - started < duration:
        with lock:
            if len(logins) >= max_logins:
                break
        time.sleep(0.05)
    stop.set()
    # Timed under load only: the log-ins under way finish after this.
    under_load = poller.stop()
    for worker in workers:
        worker.join()
    elapsed = time.perf_counter() - started
    cpu_used = cpu_seconds(service_pid) - cpu_before
    if failures:
        raise SystemExit(f"{len(failures)} log-ins were refused, the first {failures[0]}")

    print(f"logins {len(logins)}")
    print(f"seconds {elapsed:.2f}")
    print(f"logins_per_second {len(logins) / elapsed:.2f}")
    print(f"login_p50_ms {percentile(logins, 0.50) * 1000:.1f}")
    print(f"login_p99_ms {percentile(logins, 0.99) * 1000:.1f}")
    print(f"login_max_ms {max(logins, default=float('nan')) * 1000:.1f}")
    print(f"turned_away {len(turned_away)}")
    print(f"turned_away_p99_ms {percentile(turned_away, 0.99) * 1000:.1f}")
    print(f"check_alone_n {len(alone)}")
    print(f"check_alone_p99_ms {percentile(alone, 0.99) * 1000:.2f}")
    print(f"check_load_n {len(under_load)}")
    print(f"check_load_p99_ms {percentile(under_load, 0.99) * 1000:.2f}")
    print(f"service_cores {cpu_used / elapsed:.2f}")


if __name__ == "__main__":
    main()
