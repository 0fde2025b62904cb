#!/usr/bin/env bash
# Checks tools/setup.sh and cmake/AngelScript.cmake in a scratch folder, with
# a home of its own and apt made unreachable, after tools/setup.sh has
# unpacked the AngelScript source package (tools/test.sh runs this next):
# - a folder set-up did not make is refused and kept whole;
# - a source package unpacked by hand is taken without network, and so is a
#   later Debian revision of the same upstream version (not another version);
# - a damaged copy of set-up's is told apart and unpacked again;
# - a configured build dir keeps its source folder in its cache, configures
#   and builds again once the source is gone, and says which revision it
#   compiles; a damaged source or a patch that no longer fits stops it with a
#   line that names the cause;
# - under sudo, set-up and the build look in the calling user's cache.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
start=$(date +%s)

source_dir=$(bash tools/setup.sh --print-angelscript-dir)
[ -f "$source_dir/debian/changelog" ] ||
  {
    echo "check_setup: no AngelScript source in $source_dir: run tools/setup.sh first" >&2
    exit 1
  }
first_patch=$(grep -Ev '^[[:space:]]*(#|$)' cmake/angelscript/patches/series | head -n 1 | tr -d '[:space:]')
patched_file=$(sed -n 's|^+++ b/||p' "cmake/angelscript/patches/$first_patch" | head -n 1 | cut -f 1)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# apt as it is without network: it knows the source package from its lists
# but cannot download it. Every source below comes from the disk, and set-up
# has no cause to touch the machine's apt entries.
mkdir -p "$tmp/bin" "$tmp/home"
version=$(sed -n '1s/^angelscript (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
cat >"$tmp/bin/apt-cache" <<EOF
#!/bin/sh
printf 'Package: angelscript\\nVersion: $version\\n'
EOF
printf '#!/bin/sh\necho "E: Failed to fetch: the archive cannot be reached (check_setup)" >&2\nexit 100\n' >"$tmp/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/bin/sudo"
chmod +x "$tmp/bin"/*

checks=0
out=$tmp/out
fail() {
  echo "check_setup: FAILED: $*" >&2
  [ ! -s "$out" ] || sed 's/^/  | /' "$out" >&2
  exit 1
}
# Runs a command with the scratch home, no XDG_CACHE_HOME or
# BRIVEL_ANGELSCRIPT_SOURCE but those given as NAME=value first, and apt
# unreachable; its output goes to $out.
run() {
  local vars=()
  while [[ $1 == *=* ]]; do
    vars+=("$1")
    shift
  done
  env -u XDG_CACHE_HOME -u BRIVEL_ANGELSCRIPT_SOURCE -u SUDO_USER HOME="$tmp/home" PATH="$tmp/bin:$PATH" \
    "${vars[@]}" "$@" >"$out" 2>&1
}
expect() { # expect TEXT WHAT: the last command's output holds TEXT (CMake's lines wrapped or not)
  # Read whole first: grep -q stops at the first match, and tr, still writing
  # a long output, would end on a broken pipe that pipefail counts as a miss.
  grep -qF -- "$1" <<<"$(tr -s ' \n' '  ' <"$out")" || fail "$2 (no \"$1\" in its output)"
  checks=$((checks + 1))
}
tree() { (cd "$1" && find . -printf '%p %y %s %m\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort); }

# A folder set-up did not make is refused, whatever it holds, and kept whole.
mkdir -p "$tmp/mine/projects" "$tmp/other/debian" "$tmp/emptyish/.git"
echo precious >"$tmp/mine/projects/precious.txt"
echo hidden >"$tmp/mine/.hidden"
printf 'foo (1.0-1) unstable; urgency=medium\n' >"$tmp/other/debian/changelog"
mkdir -p "$tmp/newer/debian" "$tmp/newer/angelscript/include" "$tmp/newer/angelscript/source" "$tmp/newer/add_on"
printf 'angelscript (2.35.10-1) unstable; urgency=medium\n' >"$tmp/newer/debian/changelog"
touch "$tmp/newer/angelscript/include/angelscript.h"
echo note >"$tmp/file"
for dir in mine other emptyish newer file; do
  before=$(tree "$tmp/$dir" 2>/dev/null || sha256sum "$tmp/$dir")
  if run BRIVEL_ANGELSCRIPT_SOURCE="$tmp/$dir" bash tools/setup.sh; then fail "set-up took $dir"; fi
  expect "tools/setup.sh did not make it" "set-up refusing $dir"
  after=$(tree "$tmp/$dir" 2>/dev/null || sha256sum "$tmp/$dir")
  [ "$before" = "$after" ] || fail "set-up changed $dir"
done

# Without network: the source package as unpacked by hand (a copy without
# set-up's marks) goes to the default place, and is then present.
mkdir "$tmp/unpacked"
cp -a "$source_dir/." "$tmp/unpacked"
rm -f "$tmp/unpacked/.brivel-source" "$tmp/unpacked/.brivel-sha256"
cache=$tmp/home/.cache/brivel/angelscript-$(cat cmake/angelscript/version)
run bash tools/setup.sh --angelscript-from "$tmp/unpacked" || fail "set-up did not take the unpacked package"
expect "source $version ready in $cache" "set-up taking the unpacked package"
run bash tools/setup.sh || fail "set-up did not find what it unpacked"
expect "source $version present in $cache" "set-up finding what it unpacked"
# Used in place where BRIVEL_ANGELSCRIPT_SOURCE names it, and left unchanged.
before=$(tree "$tmp/unpacked")
run BRIVEL_ANGELSCRIPT_SOURCE="$tmp/unpacked" bash tools/setup.sh || fail "set-up did not use the package in place"
expect "unpacked in $tmp/unpacked (set-up did not unpack it" "set-up using a hand-unpacked package"
[ "$before" = "$(tree "$tmp/unpacked")" ] || fail "set-up changed a hand-unpacked package"

# A marker written by hand makes no folder set-up's to replace.
cp -a "$tmp/unpacked" "$tmp/marked"
echo "$version" >"$tmp/marked/.brivel-source"
before=$(tree "$tmp/marked")
run BRIVEL_ANGELSCRIPT_SOURCE="$tmp/marked" bash tools/setup.sh --angelscript-from "$tmp/unpacked" &&
  fail "set-up replaced a folder with a hand-written marker"
expect "set-up never replaces it" "set-up refusing to replace a hand-marked folder"
[ "$before" = "$(tree "$tmp/marked")" ] || fail "set-up changed a hand-marked folder"

# A later Debian revision of the same upstream version is taken; another
# upstream version is not.
cp -a "$tmp/unpacked" "$tmp/update"
sed -i "1s/($version)/($version+deb12u1)/" "$tmp/update/debian/changelog"
run BRIVEL_ANGELSCRIPT_SOURCE="$tmp/update-cache" bash tools/setup.sh --angelscript-from "$tmp/update" ||
  fail "set-up did not take revision $version+deb12u1"
expect "source $version+deb12u1 ready" "set-up taking a later revision"
if run BRIVEL_ANGELSCRIPT_SOURCE="$tmp/other-cache" bash tools/setup.sh --angelscript-from "$tmp/newer"; then
  fail "set-up took upstream version 2.35.10"
fi
expect "is not an unpacked angelscript" "set-up refusing another upstream version"

# Each damage to set-up's copy is told; without apt the copy is kept, and a
# run that can reach a source unpacks it again.
damages=(
  "rm angelscript/source/as_atomic.cpp"
  "truncate -s 10 add_on/scriptarray/scriptarray.cpp"
  "rm -r debian"
  "sed -i 1s/^/x/ angelscript/include/angelscript.h"
)
for damage in "${damages[@]}"; do
  rm -rf "$tmp/damaged"
  cp -a "$cache" "$tmp/damaged"
  (cd "$tmp/damaged" && $damage)
  if run BRIVEL_ANGELSCRIPT_SOURCE="$tmp/damaged" bash tools/setup.sh; then fail "set-up called '$damage' present"; fi
  expect "is damaged or outdated" "set-up telling '$damage'"
  expect "--angelscript-from" "set-up's way out without network after '$damage'"
  [ -f "$tmp/damaged/.brivel-source" ] || fail "set-up removed its copy after '$damage' with nothing to replace it"
done
run BRIVEL_ANGELSCRIPT_SOURCE="$tmp/damaged" bash tools/setup.sh --angelscript-from "$tmp/unpacked" ||
  fail "set-up did not replace its damaged copy"
run BRIVEL_ANGELSCRIPT_SOURCE="$tmp/damaged" bash tools/setup.sh || fail "the replaced copy is not present"
expect "present in $tmp/damaged" "set-up finding its replaced copy"

# The location rule under sudo: the calling user's cache, or the
# XDG_CACHE_HOME sudo kept; the build asks set-up, so it agrees.
if [ "$(id -u)" -eq 0 ] && user_home=$(getent passwd nobody | cut -d: -f6); then
  run SUDO_USER=nobody bash tools/setup.sh --print-angelscript-dir
  expect "$user_home/.cache/brivel/angelscript-" "the cache of the user who called sudo"
  run SUDO_USER=nobody XDG_CACHE_HOME="$tmp/xdg" bash tools/setup.sh --print-angelscript-dir
  expect "$tmp/xdg/brivel/angelscript-" "XDG_CACHE_HOME under sudo"
fi

# A throwaway project with only the script library.
mkdir "$tmp/project"
cat >"$tmp/project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(check_setup CXX)
find_package(Threads REQUIRED)
include($root/cmake/AngelScript.cmake)
EOF
object=CMakeFiles/brivel_angelscript.dir/angelscript/angelscript/source/as_atomic.cpp.o
configure() { run "$@" cmake -S "$tmp/project" -B "$tmp/build" -G Ninja; }

# Configured from set-up's default place, the build says what it compiles;
# once that cache is cleared, the build dir configures and builds again.
configure || fail "the first configure"
expect "compiling Debian's angelscript $version with" "the configure naming the revision"
mv "$tmp/home/.cache" "$tmp/cleared"
run cmake --build "$tmp/build" --target "$object" || fail "building after the cache was cleared"
expect "the source package is no longer in $cache" "the re-configure after the cache was cleared"
# BRIVEL_ANGELSCRIPT_SOURCE is kept: the copy is made again from the later
# revision (the same files) in a shell without it.
configure BRIVEL_ANGELSCRIPT_SOURCE="$tmp/update-cache" || fail "configuring with a later revision"
expect "compiling Debian's angelscript $version+deb12u1" "the configure naming the later revision"
rm "$tmp/build/angelscript.stamp"
configure || fail "configuring again without BRIVEL_ANGELSCRIPT_SOURCE"
expect "compiling Debian's angelscript $version+deb12u1" "the configure reading the kept folder"
run cmake --build "$tmp/build" --target "$object" || fail "building from the kept folder"

# A damaged source stops a configure that needs it, saying to unpack again.
rm "$tmp/build/angelscript.stamp"
echo "// changed" >>"$tmp/damaged/$patched_file"
if configure BRIVEL_ANGELSCRIPT_SOURCE="$tmp/damaged"; then fail "the configure took a damaged source"; fi
expect "is damaged" "the configure telling a damaged source"
expect "run tools/setup.sh" "the configure's way out of a damaged source"

# A patch that no longer fits (a new revision changed what it patches) stops
# the configure with a line naming the patch.
: >"$tmp/unpacked/$patched_file"
if configure BRIVEL_ANGELSCRIPT_SOURCE="$tmp/unpacked"; then fail "the configure ignored a patch that does not apply"; fi
expect "patch $first_patch (cmake/angelscript/patches/series) does not apply" "the configure naming the patch"

echo "check_setup: $checks checks passed in $(($(date +%s) - start)) s"
