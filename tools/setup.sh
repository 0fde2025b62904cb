#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Brivel
# need, then fetches the AngelScript source package the build compiles
# (docs/angelscript.md). Skips what is already present; uses sudo when not root.
#   --angelscript-from PATH    take the source package from PATH instead of
#                              apt: a downloaded .dsc (with its tarballs beside
#                              it), a folder holding one, or a folder where the
#                              package is already unpacked (no network needed)
#   --print-angelscript-dir    print where the source goes and stop (the
#                              build asks this, so both use one place)
#   BRIVEL_ANGELSCRIPT_SOURCE  where the unpacked source goes (default: a
#                              folder of ${XDG_CACHE_HOME:-$HOME/.cache}/brivel,
#                              the calling user's when run through sudo)
set -euo pipefail

usage() {
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit "$1"
}

# Paths given by the caller are read from the caller's folder.
absolute() {
  case $1 in
  /*) printf '%s\n' "$1" ;;
  *) printf '%s\n' "$PWD/$1" ;;
  esac
}

AS_FROM=""
PRINT_DIR=0
while [ $# -gt 0 ]; do
  case $1 in
  --angelscript-from)
    if [ $# -lt 2 ] || [ -z "$2" ]; then usage 2; fi
    AS_FROM=$(absolute "$2")
    shift 2
    ;;
  --angelscript-from=?*)
    AS_FROM=$(absolute "${1#*=}")
    shift
    ;;
  --print-angelscript-dir)
    PRINT_DIR=1
    shift
    ;;
  -h | --help) usage 0 ;;
  *)
    echo "setup: unknown argument $1" >&2
    usage 2
    ;;
  esac
done

# --- Where AngelScript's source goes -----------------------------------------
# cmake/AngelScript.cmake asks this script (--print-angelscript-dir), so
# set-up and every build dir look in the same place, whoever runs them.
AS_PACKAGE=angelscript
AS_VERSION=$(tr -d '[:space:]' <"$(dirname "$0")/../cmake/angelscript/version")
# Run as root through sudo, the source belongs to the user who called sudo and
# goes to that user's cache (or to XDG_CACHE_HOME, when sudo kept it), for the
# builds they run with and without sudo alike.
OWNER=""
CACHE_HOME=${XDG_CACHE_HOME:-}
# A relative XDG_CACHE_HOME is invalid and ignored, as the XDG rules have it.
[[ $CACHE_HOME == /* ]] || CACHE_HOME=""
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  OWNER=$SUDO_USER
  if [ -z "$CACHE_HOME" ]; then
    user_home=$(getent passwd "$SUDO_USER" | cut -d: -f6 || true)
    [ -z "$user_home" ] || CACHE_HOME=$user_home/.cache
  fi
fi
CACHE_HOME=${CACHE_HOME:-$HOME/.cache}
if [ -n "${BRIVEL_ANGELSCRIPT_SOURCE:-}" ]; then
  AS_DIR=$(absolute "$BRIVEL_ANGELSCRIPT_SOURCE")
  AS_DIR_FROM=BRIVEL_ANGELSCRIPT_SOURCE
else
  AS_DIR=$CACHE_HOME/brivel/$AS_PACKAGE-$AS_VERSION
  AS_DIR_FROM="set-up's usual place"
fi
while [ ${#AS_DIR} -gt 1 ] && [[ $AS_DIR == */ ]]; do AS_DIR=${AS_DIR%/}; done
if [ "$PRINT_DIR" -eq 1 ]; then
  printf '%s\n' "$AS_DIR"
  exit 0
fi

cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git clang-format python3
  dpkg-dev patch ccache
  libsdl2-dev libsdl2-mixer-dev libflac-dev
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

# One query for all of them (dpkg names those it does not know on stderr).
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { printf "%s ", $1 }' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  [[ $installed == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
else
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- AngelScript's source package -------------------------------------------
# The build compiles the library from Debian's source package of the upstream
# version in cmake/angelscript/version, whichever Debian revision of it
# (2.35.1+ds-3, a later stable update) the archive offers; the build says
# which one it compiled. Set-up marks what it unpacked with .brivel-source
# (the Debian version) and .brivel-sha256 (every file's checksum); it replaces
# only a folder so marked, and only with a complete new copy.
AS_MARKER=.brivel-source
AS_SUMS=.brivel-sha256
OFFLINE_STEPS="without the archive, get Debian's source package $AS_PACKAGE $AS_VERSION (the .dsc and the two .tar.xz it names) where apt or a browser reaches it, then run: bash tools/setup.sh --angelscript-from <the folder holding them> (docs/angelscript.md, \"Without the archive\")"

fail() {
  echo "setup: $*" >&2
  exit 1
}

# True when the Debian version $1 is a revision of the upstream version
# (2.35.1-1, 2.35.1+ds-3, 2.35.1+ds-3+deb12u1; not 2.35.10 or 2.35.1~rc1).
is_our_version() {
  local v=${1#[0-9]*:}
  case $v in *-*) v=${v%-*} ;; esac
  [ "$v" = "$AS_VERSION" ] || [ "${v#"$AS_VERSION"+}" != "$v" ]
}

# Prints the Debian version of the angelscript source package unpacked in $1;
# fails when $1 holds none, or another upstream version, or lacks the
# library's files.
package_version() {
  local dir=$1 line version
  [ -f "$dir/debian/changelog" ] || return 1
  line=$(head -n 1 "$dir/debian/changelog")
  [[ $line =~ ^$AS_PACKAGE\ \(([^\)]+)\) ]] || return 1
  version=${BASH_REMATCH[1]}
  is_our_version "$version" || return 1
  [ -f "$dir/angelscript/include/angelscript.h" ] && [ -d "$dir/angelscript/source" ] && [ -d "$dir/add_on" ] ||
    return 1
  printf '%s\n' "$version"
}

# What $AS_DIR is: none (missing or an empty folder), ours (set-up unpacked
# it: both marks), unpacked (a source package unpacked by someone else, a
# marker written by hand or not: used, never changed) or foreign (anything
# else: never used, never changed).
dir_state() {
  if [ ! -e "$AS_DIR" ] && [ ! -L "$AS_DIR" ]; then
    echo none
  elif [ ! -d "$AS_DIR" ]; then
    echo foreign
  elif [ -z "$(ls -A "$AS_DIR")" ]; then
    echo none
  elif [ -f "$AS_DIR/$AS_MARKER" ] && [ -f "$AS_DIR/$AS_SUMS" ]; then
    echo ours
  elif package_version "$AS_DIR" >/dev/null; then
    echo unpacked
  else
    echo foreign
  fi
}

# Empty when set-up's copy in $AS_DIR is whole; otherwise what is wrong.
damage() {
  local version bad
  version=$(head -n 1 "$AS_DIR/$AS_MARKER" 2>/dev/null || true)
  if ! is_our_version "$version"; then
    echo "it holds version '${version:-none}', not $AS_VERSION"
  elif [ "$(package_version "$AS_DIR" || true)" != "$version" ]; then
    echo "its debian/changelog or the library's folders are missing or changed"
  elif ! bad=$(cd "$AS_DIR" && LC_ALL=C sha256sum --quiet --strict -c "$AS_SUMS" 2>/dev/null); then
    echo "files missing or changed: $(printf '%s\n' "$bad" | grep -c .), the first $(printf '%s\n' "$bad" | head -n 1)"
  fi
}

# mkdir -p, with every folder it makes given to the user who called sudo.
make_dir() {
  local dir=$1 missing=()
  while [ ! -d "$dir" ]; do
    missing+=("$dir")
    dir=$(dirname "$dir")
  done
  mkdir -p "$1"
  if [ -n "$OWNER" ] && [ ${#missing[@]} -gt 0 ]; then chown "$OWNER": "${missing[@]}"; fi
}

# A scratch folder beside $AS_DIR (so the finished copy moves in at once),
# removed when set-up ends.
WORK=""
work_dir() {
  local parent
  parent=$(dirname "$AS_DIR")
  make_dir "$parent"
  WORK=$(mktemp -d "$parent/.brivel-setup-XXXXXX")
  # shellcheck disable=SC2064
  trap "rm -rf '$WORK'" EXIT
}

# Marks the package unpacked in $1 as set-up's and puts it in place of
# $AS_DIR, which is missing, empty or set-up's own.
install_source() {
  local src=$1 version
  version=$(package_version "$src") ||
    fail "what was unpacked is not Debian's $AS_PACKAGE $AS_VERSION source package (no debian/changelog of a $AS_VERSION revision, or no angelscript/ and add_on/ folders)"
  rm -f "$src/$AS_MARKER" "$src/$AS_SUMS"
  (cd "$src" && find . -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum >"$WORK/sums")
  mv "$WORK/sums" "$src/$AS_SUMS"
  echo "$version" >"$src/$AS_MARKER"
  case $(dir_state) in
  none)
    if [ -d "$AS_DIR" ]; then
      # An empty folder someone made stays that folder.
      find "$src" -mindepth 1 -maxdepth 1 -exec mv -t "$AS_DIR" {} +
    else
      mv "$src" "$AS_DIR"
    fi
    ;;
  ours)
    mv "$AS_DIR" "$WORK/replaced"
    mv "$src" "$AS_DIR"
    ;;
  *) fail "$AS_DIR changed while set-up ran; it is left as it is" ;;
  esac
  [ -z "$OWNER" ] || chown -R "$OWNER": "$AS_DIR"
  echo "setup: AngelScript source $version ready in $AS_DIR"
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

# Prints the newest of the versions read from stdin that is a revision of
# $AS_VERSION; fails when there is none.
newest_of_ours() {
  local v best=""
  while read -r v; do
    is_our_version "$v" || continue
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  [ -n "$best" ] && printf '%s\n' "$best"
}

# The newest revision of $AS_VERSION among the source packages apt knows.
offered_version() {
  apt-cache showsrc --only-source "$AS_PACKAGE" 2>/dev/null |
    awk -v p="$AS_PACKAGE" '/^Package:/ { ours = ($2 == p) } ours && /^Version:/ { print $2 }' | newest_of_ours
}

fetch_with_apt() {
  local version unpacked
  if ! version=$(offered_version); then
    if ! has_source_entry; then
      echo "setup: adding a source entry beside the machine's Debian apt entries"
      add_source_entry ||
        fail "found no Debian entry in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list to derive a source entry from; add a deb-src entry for Debian 12 and run tools/setup.sh again, or $OFFLINE_STEPS"
    fi
    $SUDO apt-get update -qq || true
    version=$(offered_version) ||
      fail "apt knows no source package $AS_PACKAGE $AS_VERSION (any Debian revision); check that the machine's deb-src entries reach Debian 12 (bookworm), or $OFFLINE_STEPS"
  fi
  echo "setup: fetching AngelScript source $version with apt into $AS_DIR"
  work_dir
  if ! (cd "$WORK" && apt-get source --only-source -qq "$AS_PACKAGE=$version" >fetch.log 2>&1); then
    grep -E '^(E|W):|error' "$WORK/fetch.log" >&2 || true
    fail "apt could not download or unpack $AS_PACKAGE=$version (see apt-get source $AS_PACKAGE=$version); $OFFLINE_STEPS"
  fi
  unpacked=$(find "$WORK" -mindepth 3 -maxdepth 3 -path '*/debian/changelog' -printf '%h\n' | head -n 1)
  [ -n "$unpacked" ] || fail "apt-get source $AS_PACKAGE=$version unpacked no source package; $OFFLINE_STEPS"
  install_source "${unpacked%/debian}"
}

# Unpacks (a .dsc) or copies (an unpacked package) what --angelscript-from names.
take_from() {
  local from=$AS_FROM dsc version
  if [ -d "$from" ] && [ -f "$from/debian/changelog" ]; then
    package_version "$from" >/dev/null ||
      fail "$from is not an unpacked $AS_PACKAGE $AS_VERSION source package: its debian/changelog names another package or version, or its angelscript/ or add_on/ folder is missing"
    echo "setup: copying the AngelScript source unpacked in $from into $AS_DIR"
    work_dir
    cp -a "$from/." "$WORK/src"
    install_source "$WORK/src"
    return
  fi
  if [ -d "$from" ]; then
    version=$(find "$from" -maxdepth 1 -name "${AS_PACKAGE}_*.dsc" -printf '%f\n' |
      sed -E "s/^${AS_PACKAGE}_(.*)\.dsc\$/\1/" | newest_of_ours) ||
      fail "$from holds neither an unpacked $AS_PACKAGE source package (debian/changelog) nor a .dsc of $AS_PACKAGE $AS_VERSION (${AS_PACKAGE}_$AS_VERSION*.dsc)"
    dsc=$from/${AS_PACKAGE}_$version.dsc
  elif [ -f "$from" ] && [[ $from == *.dsc ]]; then
    dsc=$from
  else
    fail "--angelscript-from $from: no such folder or .dsc file"
  fi
  echo "setup: unpacking $dsc into $AS_DIR"
  work_dir
  # dpkg-source checks the tarballs against the checksums the .dsc holds.
  dpkg-source --no-copy -x "$dsc" "$WORK/src" >"$WORK/unpack.log" 2>&1 || {
    cat "$WORK/unpack.log" >&2
    fail "dpkg-source could not unpack $dsc (it needs the .tar.xz files the .dsc names beside it, whole)"
  }
  install_source "$WORK/src"
}

state=$(dir_state)
case $state in
foreign)
  fail "$AS_DIR ($AS_DIR_FROM) is neither missing nor an empty folder, and tools/setup.sh did not make it: it holds no $AS_MARKER and no unpacked $AS_PACKAGE $AS_VERSION source package, so set-up leaves it as it is and uses nothing in it; name a new or empty folder, or leave BRIVEL_ANGELSCRIPT_SOURCE unset"
  ;;
unpacked)
  [ -z "$AS_FROM" ] ||
    fail "$AS_DIR holds a source package that tools/setup.sh did not unpack; set-up never replaces it: name a new or empty folder in BRIVEL_ANGELSCRIPT_SOURCE, or leave it unset, to take --angelscript-from $AS_FROM"
  echo "setup: using the AngelScript source $(package_version "$AS_DIR") unpacked in $AS_DIR (set-up did not unpack it and never changes it)"
  exit 0
  ;;
ours)
  problem=$(damage)
  if [ -z "$problem" ] && [ -z "$AS_FROM" ]; then
    echo "setup: AngelScript source $(head -n 1 "$AS_DIR/$AS_MARKER") present in $AS_DIR"
    exit 0
  fi
  [ -z "$problem" ] || echo "setup: the AngelScript source in $AS_DIR is damaged or outdated ($problem); unpacking it again" >&2
  ;;
esac
if [ -n "$AS_FROM" ]; then
  take_from
else
  fetch_with_apt
fi
