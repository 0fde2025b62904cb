# Sourced by the scripts that configure a build dir. BRIVEL_COMPILER_CACHE
# holds the CMake settings that compile through ccache (tools/setup.sh installs
# it; its cache is ~/.cache/ccache), so a later build, in any build dir of this
# clone, compiles only what the cache does not hold yet. It is empty when
# ccache is missing, or when the environment names a launcher of its own
# (CMAKE_CXX_COMPILER_LAUNCHER, which CMake then reads itself). CCACHE_DISABLE=1
# compiles past the cache.
BRIVEL_COMPILER_CACHE=()
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null 2>&1; then
  BRIVEL_COMPILER_CACHE=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
