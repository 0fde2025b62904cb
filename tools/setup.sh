#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Brivel
# need, then fetches the AngelScript source package the build compiles
# (docs/angelscript.md). Skips what is already present; uses sudo when not root.
#   BRIVEL_ANGELSCRIPT_SOURCE  where the unpacked source goes (default: a
#                              folder of ${XDG_CACHE_HOME:-$HOME/.cache}/brivel)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git clang-format python3
  dpkg-dev patch
  libsdl2-dev libsdl2-mixer-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libstb-dev
  libboost-serialization-dev libboost-filesystem-dev libboost-system-dev
  juce-modules-source
  libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxcomposite-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  libbox2d-dev
  valgrind
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
else
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- AngelScript's source package -------------------------------------------
# The build compiles the library from Debian's source package of this exact
# version (cmake/AngelScript.cmake reads the same version file and folder).
AS_PACKAGE=angelscript
AS_VERSION=$(tr -d '[:space:]' <cmake/angelscript/version)
AS_MARKER=.brivel-source

# Run as root through sudo, the source belongs to the user who called sudo and
# goes to that user's cache, where their builds look for it.
OWNER=""
USER_HOME=$HOME
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  OWNER=$SUDO_USER
  USER_HOME=$(getent passwd "$SUDO_USER" | cut -d: -f6)
  unset XDG_CACHE_HOME
fi
AS_DIR=${BRIVEL_ANGELSCRIPT_SOURCE:-${XDG_CACHE_HOME:-$USER_HOME/.cache}/brivel/$AS_PACKAGE-$AS_VERSION}

fail() {
  echo "setup: $*" >&2
  exit 1
}

source_present() {
  [ -f "$AS_DIR/$AS_MARKER" ] && [ "$(cat "$AS_DIR/$AS_MARKER")" = "$AS_VERSION" ] &&
    [ "$(dpkg-parsechangelog -l "$AS_DIR/debian/changelog" -S Version 2>/dev/null)" = "$AS_VERSION" ]
}

# True when some apt entry already offers source packages.
has_source_entry() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && grep -Eq '^[[:space:]]*deb-src[[:space:]]' "$f" && return 0
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -Eiq '^Types:.*[[:space:]]deb-src([[:space:]]|$)' "$f" && return 0
  done
  return 1
}

# Writes a source entry beside each of the machine's own Debian binary
# entries: the same archives, suites and keys, so no host is named here.
add_source_entry() {
  local deb822=/etc/apt/sources.list.d/debian.sources classic=/etc/apt/sources.list entry
  if [ -f "$deb822" ]; then
    entry=$(awk '
      function flush() { if (isdeb && !off) printf "%s\n", buf; buf = ""; isdeb = 0; off = 0 }
      /^[[:space:]]*$/ { flush(); next }
      tolower($1) == "types:" {
        for (i = 2; i <= NF; i++) if ($i == "deb") isdeb = 1
        buf = buf "Types: deb-src\n"; next
      }
      tolower($1) == "enabled:" && tolower($2) == "no" { off = 1 }
      { buf = buf $0 "\n" }
      END { flush() }' "$deb822")
    [ -n "$entry" ] || return 1
    printf '# Debian source packages, beside %s (written by Brivel'"'"'s tools/setup.sh)\n%s\n' "$deb822" "$entry" |
      $SUDO tee /etc/apt/sources.list.d/brivel-debian-src.sources >/dev/null
  elif [ -f "$classic" ]; then
    entry=$(sed -nE 's/^([[:space:]]*)deb([[:space:]])/\1deb-src\2/p' "$classic")
    [ -n "$entry" ] || return 1
    printf '# Debian source packages, beside %s (written by Brivel'"'"'s tools/setup.sh)\n%s\n' "$classic" "$entry" |
      $SUDO tee /etc/apt/sources.list.d/brivel-debian-src.list >/dev/null
  else
    return 1
  fi
}

source_known() {
  apt-get source --only-source --print-uris -qq "$AS_PACKAGE=$AS_VERSION" >/dev/null 2>&1
}

fetch_source() {
  local parent tmp unpacked version
  parent=$(dirname "$AS_DIR")
  if [ -n "$OWNER" ]; then
    sudo -u "$OWNER" mkdir -p "$parent"
  else
    mkdir -p "$parent"
  fi
  tmp=$(mktemp -d "$parent/.fetch-XXXXXX")
  # shellcheck disable=SC2064
  trap "rm -rf '$tmp'" EXIT
  if ! (cd "$tmp" && apt-get source --only-source -qq "$AS_PACKAGE=$AS_VERSION" >fetch.log 2>&1); then
    grep -E '^(E|W):|error' "$tmp/fetch.log" >&2 || true
    fail "apt could not download or unpack $AS_PACKAGE=$AS_VERSION (see apt-get source $AS_PACKAGE=$AS_VERSION); unpack that source package into $AS_DIR yourself, or update cmake/angelscript/version and cmake/angelscript/patches/ to the version apt offers"
  fi
  unpacked=$(find "$tmp" -mindepth 3 -maxdepth 3 -path '*/debian/changelog' -printf '%h\n' | head -n 1)
  unpacked=${unpacked%/debian}
  version=$(dpkg-parsechangelog -l "$unpacked/debian/changelog" -S Version 2>/dev/null || true)
  [ -n "$unpacked" ] && [ "$version" = "$AS_VERSION" ] ||
    fail "the unpacked $AS_PACKAGE source is version '${version:-none}', not $AS_VERSION; update cmake/angelscript/version and cmake/angelscript/patches/ together, or unpack $AS_VERSION into $AS_DIR yourself"
  echo "$AS_VERSION" >"$unpacked/$AS_MARKER"
  rm -rf "$AS_DIR"
  mv "$unpacked" "$AS_DIR"
  [ -z "$OWNER" ] || chown -R "$OWNER": "$parent"
}

if source_present; then
  echo "setup: AngelScript source $AS_VERSION present in $AS_DIR"
  exit 0
fi
if ! source_known; then
  if ! has_source_entry; then
    echo "setup: adding a source entry beside the machine's Debian apt entries"
    add_source_entry ||
      fail "found no Debian entry in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list to derive a source entry from; add a deb-src entry for Debian 12 and run tools/setup.sh again"
  fi
  $SUDO apt-get update -qq
  source_known ||
    fail "apt knows no source package $AS_PACKAGE=$AS_VERSION; check the machine's deb-src entries reach Debian 12 (bookworm), or unpack that source package into $AS_DIR yourself"
fi
echo "setup: fetching AngelScript source $AS_VERSION into $AS_DIR"
fetch_source
source_present || fail "the AngelScript source in $AS_DIR does not match $AS_VERSION after unpacking; remove it and run tools/setup.sh again"
echo "setup: AngelScript source $AS_VERSION ready"
