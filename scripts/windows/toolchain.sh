#!/usr/bin/env bash
# Builds the third-party libraries the Windows client needs (Qt, QtHttpServer, QCoro, QtKeychain,
# qrencode), cross-compiled with MinGW-w64 from Debian's own source packages, into one prefix that
# is cached: a second run with the same versions, compiler and flags only prints the prefix.
#
#   scripts/windows/toolchain.sh                 install what is missing, build unless cached
#   scripts/windows/toolchain.sh --print-prefix  print the prefix for this recipe, build nothing
#
# The prefix is the only line on stdout (logs and timings go to stderr), so
# `prefix=$(scripts/windows/toolchain.sh)` and `... | tail -1` both work.
# DROVIK_WINDOWS_CACHE picks the cache folder (default ~/.cache/drovik-windows).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

print_only=0
case "${1:-}" in
  --print-prefix) print_only=1 ;;
  "") ;;
  *) echo "usage: $0 [--print-prefix]" >&2; exit 2 ;;
esac

cache_root=${DROVIK_WINDOWS_CACHE:-$HOME/.cache/drovik-windows}

# Debian source packages, pinned so that the cache key is known without asking the network.
# bookworm's qcoro 0.8.0 tarball answers 404 on the mirror and its qrencode 4.1.1-1 Debian
# tarball too: both come from trixie (qcoro 0.12.0 builds against Qt 6.4.2; qrencode is the same
# upstream 4.1.1).
qtbase_src=qt6-base=6.4.2+dfsg-10
httpserver_src=qt6-httpserver=6.4.2-1
qcoro_src=qcoro=0.12.0-1+deb13u1
keychain_src=qtkeychain=0.13.2-5
qrencode_src=qrencode=4.1.1-2

win_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis osslsigncode dpkg-dev zstd
  ninja-build)

# The toolchain every component is configured with; qtbase's qt.toolchain.cmake chain-loads it,
# so it lives inside the prefix (the repository may move, the prefix may not).
bootstrap_toolchain='set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
list(APPEND CMAKE_FIND_ROOT_PATH "@PREFIX@" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
# without these, pkg_check_modules silently finds the Linux .pc files
set(PKG_CONFIG_EXECUTABLE x86_64-w64-mingw32-pkg-config CACHE FILEPATH "")
set(ENV{PKG_CONFIG_LIBDIR} "@PREFIX@/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
# the host rcc compresses with zstd, which this Qt is built without
set(CMAKE_AUTORCC_OPTIONS --no-zstd)
'

common_flags=(-G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev)

qtbase_flags=(
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  # the +dfsg tarball keeps these third-party copies; the MinGW sysroot's zlib must not be used
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_textmarkdownreader=OFF
  -DFEATURE_system_libb2=OFF -DFEATURE_system_sqlite=OFF
  # the tarball drops wintab and sqlite
  -DFEATURE_tabletevent=OFF -DFEATURE_sql=OFF
  -DFEATURE_pkg_config=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_zstd=OFF
  -DFEATURE_openssl=OFF -DFEATURE_schannel=ON
  # Debian's cross patch turns it on; it does not build for Windows
  -DFEATURE_androiddeployqt=OFF
  # opengl stays on: without it the windows platform plugin does not build in 6.4.2
)
httpserver_flags=(-DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6WebSockets=ON)
qcoro_flags=(-DUSE_QT_VERSION=6 -DBUILD_TESTING=OFF -DQCORO_BUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF
  -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTQUICK=OFF -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTWEBSOCKETS=OFF
  -DQCORO_WITH_QTNETWORK=ON -DQCORO_WITH_QTTEST=ON)
keychain_flags=(-DBUILD_WITH_QT6=ON -DBUILD_TRANSLATIONS=OFF -DBUILD_TEST_APPLICATION=OFF
  -DUSE_CREDENTIAL_STORE=ON)
# a DLL keeps its pthread use inside it, so consumers need only -lqrencode from the .pc file
qrencode_flags=(-DBUILD_SHARED_LIBS=ON -DWITH_TOOLS=OFF -DWITH_TESTS=OFF -DWITHOUT_PNG=ON)

pkg_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }

ensure_packages() {
  # the Linux build's own packages, and the host Qt the cross build uses for moc, rcc and uic
  "$repo/scripts/setup"
  local missing=() p
  for p in "${win_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "toolchain: installing ${missing[*]}" >&2
    "${sudo_cmd[@]}" apt-get update -qq
    # --no-upgrade: installing wine must not also move packages that are already there
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
      --no-upgrade "${missing[@]}" >&2
  fi
}

compute_key() {
  local gcc_ver host_qt
  gcc_ver=$(pkg_version g++-mingw-w64-x86-64-posix)
  host_qt=$(pkg_version qt6-base-dev-tools)
  if [ -z "$gcc_ver" ] || [ -z "$host_qt" ]; then
    echo "toolchain: g++-mingw-w64-x86-64-posix or qt6-base-dev-tools is not installed;" \
      "run scripts/windows/toolchain.sh once without --print-prefix" >&2
    exit 1
  fi
  local recipe
  recipe=$(printf '%s\n' "$qtbase_src" "$httpserver_src" "$qcoro_src" "$keychain_src" "$qrencode_src" \
    "gcc=$gcc_ver" "hostqt=$host_qt" "$bootstrap_toolchain" \
    "${common_flags[*]}" "${qtbase_flags[*]}" "${httpserver_flags[*]}" "${qcoro_flags[*]}" \
    "${keychain_flags[*]}" "${qrencode_flags[*]}")
  local hash qt_up gcc_up
  hash=$(printf '%s' "$recipe" | sha256sum | cut -c1-12)
  qt_up=${qtbase_src#*=}; qt_up=${qt_up%%+*}
  gcc_up=${gcc_ver%%-*}
  echo "qt${qt_up}-gcc${gcc_up}-${hash}"
}

fmt_time() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

if ((print_only)); then
  echo "$cache_root/$(compute_key)"
  exit 0
fi

# Everything but the prefix goes to stderr.
exec 3>&1 1>&2

ensure_packages
key=$(compute_key)
prefix=$cache_root/$key
marker=$prefix/.toolchain-complete

mkdir -p "$cache_root"
# Two runs at once (say, two CI jobs on one machine) must not build into the same prefix.
exec 9>"$cache_root/$key.lock"
flock 9

if [ -f "$marker" ]; then
  echo "toolchain: cached at $prefix" >&2
  echo "$prefix" >&3
  exit 0
fi

total_start=$SECONDS
# A prefix without the marker is a half-finished build: start it over. Qt bakes the prefix path
# into its CMake files, so the build installs in place rather than into a folder moved later.
rm -rf "$prefix"
mkdir -p "$prefix/share/drovik-windows"
bootstrap=$prefix/share/drovik-windows/bootstrap.cmake
printf '%s' "${bootstrap_toolchain//@PREFIX@/$prefix}" >"$bootstrap"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/drovik-windows-build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A private apt configuration: source lists, indexes and archives all live in the scratch
# folder, so the system's apt state is neither read for sources nor changed.
mirror=$(grep -hoE '^(URIs:|deb) *(\[[^]]*\] *)?https?://[^ ]+' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
  /etc/apt/sources.list.d/*.list 2>/dev/null | grep -oE 'https?://[^ ]+' | grep -v -- '-security' | head -1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
apt_dir=$scratch/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] $mirror bookworm main
deb-src [signed-by=$keyring] $mirror trixie main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
# _apt cannot write into a private folder of root's; downloading as root is what it falls back to
[ "$(id -u)" -ne 0 ] || apt_opts+=(-o APT::Sandbox::User=root)

step_start=$SECONDS
apt-get "${apt_opts[@]}" update -qq
mkdir -p "$scratch/src"
(cd "$scratch/src" && apt-get "${apt_opts[@]}" source -qq \
  "$qtbase_src" "$httpserver_src" "$qcoro_src" "$keychain_src" "$qrencode_src" >/dev/null)
echo "toolchain: sources fetched in $(fmt_time $((SECONDS - step_start)))" >&2

srcdir() { find "$scratch/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -1; }

build() { # name source-dir toolchain-file flags...
  local name=$1 src=$2 tc=$3
  shift 3
  local start=$SECONDS
  echo "toolchain: building $name" >&2
  cmake -S "$src" -B "$scratch/build/$name" "${common_flags[@]}" -DCMAKE_TOOLCHAIN_FILE="$tc" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  cmake --build "$scratch/build/$name" --parallel "$(nproc)"
  cmake --install "$scratch/build/$name"
  # the qtbase tree is 2 GB: drop each tree once installed
  rm -rf "$scratch/build/$name"
  echo "toolchain: $name built in $(fmt_time $((SECONDS - start)))" >&2
}

build qtbase "$(srcdir qt6-base)" "$bootstrap" "${qtbase_flags[@]}"
qt_toolchain=$prefix/lib/cmake/Qt6/qt.toolchain.cmake
build qthttpserver "$(srcdir qt6-httpserver)" "$qt_toolchain" "${httpserver_flags[@]}"
build qcoro "$(srcdir qcoro)" "$qt_toolchain" "${qcoro_flags[@]}"
build qtkeychain "$(srcdir qtkeychain)" "$qt_toolchain" "${keychain_flags[@]}"
build qrencode "$(srcdir qrencode)" "$bootstrap" "${qrencode_flags[@]}"

# CMake installs a DLL next to its import library when the project names only one destination;
# Windows finds DLLs beside the exe or on PATH, so gather them all in bin/.
find "$prefix/lib" -maxdepth 1 -name '*.dll' -exec mv -t "$prefix/bin" {} +

touch "$marker"
echo "toolchain: total $(fmt_time $((SECONDS - total_start))) on $(nproc) cores" >&2
echo "$prefix" >&3
