#!/usr/bin/env bash
# Proves the layer check bites: plants an upward include in each kind of layer of a copy of the
# sources and expects the check to fail and name every one. UI_HEADER_DIRs go to the check.
set -euo pipefail
src=$1; shift
check="$(dirname "$0")/check_layers.py"
copy=$(mktemp -d); trap 'rm -rf "$copy"' EXIT
cp -r "$src" "$copy/src"

plant() { printf '%s\n' "$2" >> "$copy/src/$1"; }
plant core/age_check.h '#include <QWidget>'
plant services/api_service.cpp '#include <QtGui/QColor>'
plant core/console_menu.cpp '#include "kit/theme.h"'
plant kit/labels.cpp '#include "services/api_service.h"'
plant boot/boot_screen.cpp '#include "auth/welcome_screen.h"'
plant console/legal_screen.cpp '#include "app/drovik_app.h"'
plant app/navigator.cpp '#include <unistd.h>'
plant kit/labels.h '#include <windows.h>'
plant services/secure_storage.cpp '#include <sys/file.h>'
plant kit/title_bar.cpp 'auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();'
plant platform/linux/instance_lock.cpp '#include "app/drovik_app.h"'
plant protocol/service_protocol.h '#include "services/api_result.h"'
plant auth/welcome_screen.cpp '#include "protocol/service_protocol.h"'

if output=$(python3 "$check" "$copy/src" "$@"); then
    echo "the check passed a tree with planted includes:"; echo "$output"; exit 1
fi
echo "$output"
for expected in 'core/age_check.h:.*<QWidget>' 'services/api_service.cpp:.*<QtGui/QColor>' \
    'core/console_menu.cpp:.*kit/theme.h' 'kit/labels.cpp:.*services/api_service.h' \
    'boot/boot_screen.cpp:.*auth/welcome_screen.h' 'console/legal_screen.cpp:.*app/drovik_app.h' \
    'app/navigator.cpp:.*<unistd.h>' 'kit/labels.h:.*<windows.h>' \
    'services/secure_storage.cpp:.*<sys/file.h>' 'kit/title_bar.cpp:.*native interfaces' \
    'platform/linux/instance_lock.cpp:.*app/drovik_app.h' \
    'protocol/service_protocol.h:.*services/api_result.h' \
    'auth/welcome_screen.cpp:.*protocol/service_protocol.h'; do
    grep -q "$expected" <<<"$output" || { echo "not named: $expected"; exit 1; }
done
grep -q '^layer check: 14 finding' <<<"$output" || { echo "expected exactly 14 findings"; exit 1; }
echo "every planted include was named"
