#!/usr/bin/env python3
"""Fails when a source file includes a layer above its own.

check_layers.py SRC_DIR UI_HEADER_DIR...

Each folder of SRC_DIR may include the project folders named for it below; core/ and services/
(the core target) also may not include any header found in the UI_HEADER_DIRs (Qt Gui, Qt
Widgets), whatever the spelling (<QWidget>, <QtWidgets/QWidget>, <QtGui>).
"""
import pathlib
import re
import sys

ALLOWED = {
    "core": {"core", "services"},
    "services": {"core", "services"},
    "kit": {"kit", "core"},
    "boot": {"boot", "kit", "core", "services"},
    "auth": {"auth", "kit", "core", "services"},
    "console": {"console", "kit", "core", "services"},
    "app": {"app", "boot", "auth", "console", "kit", "core", "services"},
}
CORE_FOLDERS = {"core", "services"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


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
