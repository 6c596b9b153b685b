#!/usr/bin/env python3
"""Fails when a source file includes a layer above its own.

check_layers.py SRC_DIR UI_HEADER_DIR...

Each folder of SRC_DIR may include the project folders named for it below; core/, services/ and
protocol/ (the core target and the wire names below it) also may not include any header found in
the UI_HEADER_DIRs (Qt Gui, Qt Widgets), whatever the spelling (<QWidget>, <QtWidgets/QWidget>,
<QtGui>). Only platform/ may include an operating system's headers or reach Qt's native
interfaces.
"""
import pathlib
import re
import sys

ALLOWED = {
    "protocol": {"protocol"},
    "core": {"core", "services", "protocol"},
    "services": {"core", "services", "protocol"},
    "kit": {"kit", "core"},
    "boot": {"boot", "kit", "core", "services"},
    "auth": {"auth", "kit", "core", "services"},
    "console": {"console", "kit", "core", "services"},
    "platform": {"platform", "kit", "core", "services"},
    "app": {"app", "platform", "boot", "auth", "console", "kit", "core", "services"},
}
CORE_FOLDERS = {"core", "services", "protocol"}
PLATFORM_FOLDER = "platform"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
# POSIX, X11, fontconfig and Linux headers, the Windows API's, and Qt's platform headers.
OS_HEADER = re.compile(
    r"^(sys|arpa|netinet|linux|xcb|X11|fontconfig|qpa|QtGui/qpa|wayland-[\w-]+)/"
    r"|^(unistd|fcntl|malloc|dlfcn|pwd|grp|poll|termios|signal|spawn|syslog|execinfo)\.h$"
    r"|^(windows|winbase|winnt|winuser|wintrust|softpub|wincrypt|mscat|shellapi|shlobj|"
    r"knownfolders|aclapi|accctrl|sddl|processthreadsapi|dwmapi|winreg|lmcons)\.h$",
    re.IGNORECASE)
NATIVE_INTERFACE = re.compile(r"\bQNativeInterface\b|\bnativeInterface\s*<|\bwinId\s*\(")


def ui_headers(directories):
    names = set()
    for directory in map(pathlib.Path, directories):
        names.add(directory.name)  # the module header itself, e.g. <QtWidgets>
        for header in directory.iterdir():
            names.add(header.name)
            names.add(f"{directory.name}/{header.name}")
    return names


def findings(src, forbidden_headers):
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in ALLOWED:
            yield f"{path.relative_to(src)}: folder {folder}/ has no place among the layers"
            continue
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            quote, name = match.groups()
            line = text.count("\n", 0, match.start()) + 1
            where = f"{path.relative_to(src)}:{line}"
            head = name.split("/")[0]
            if quote == '"' and head in ALLOWED and head not in ALLOWED[folder]:
                yield f"{where}: {folder}/ may not include {name} ({head}/ is not below it)"
            if folder in CORE_FOLDERS and name in forbidden_headers:
                yield f"{where}: {folder}/ is in the core target and may not include <{name}>"
            if folder != PLATFORM_FOLDER and OS_HEADER.search(name):
                yield f"{where}: {folder}/ may not include the system header <{name}> (platform/ only)"
        if folder != PLATFORM_FOLDER:
            for match in NATIVE_INTERFACE.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                yield (f"{path.relative_to(src)}:{line}: {folder}/ may not reach Qt's native "
                       f"interfaces ({match.group(0)}; platform/ only)")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    src = pathlib.Path(sys.argv[1])
    problems = list(findings(src, ui_headers(sys.argv[2:])))
    for problem in problems:
        print(problem)
    print(f"layer check: {len(problems)} finding(s) under {src}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
