#!/usr/bin/env bash
# Builds SDL2 and SDL2_image for the browser from Debian's own source packages,
# once, into a cache folder outside the clone. The folder's name is a key of the compiler's and the sources'
# versions and of this script itself, so a new version (or a changed recipe) builds anew and an old build is
# never half-reused. Prints the install prefix on its last line.
#
#   DOLLCAKE_WEB_CACHE   the cache folder (default: ~/.cache/dollcake-web)
#   JOBS                 parallel build jobs (default: nproc, at most 6)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${DOLLCAKE_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/dollcake-web}"
jobs="${JOBS:-$(n=$(nproc); echo $((n < 6 ? n : 6)))}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emcc's JavaScript passes need Debian's node modules

# Source package -> the installed binary package whose version it has (setup.sh installs these).
declare -A binOf=(
  [libsdl2]=libsdl2-dev [libsdl2-image]=libsdl2-image-dev
)
order=(libsdl2 libsdl2-image)

installed() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null; }
declare -A ver
for src in "${order[@]}"; do
  v="$(installed "${binOf[$src]}")"
  [ -n "$v" ] || { echo "build-libs: ${binOf[$src]} is not installed (bash tools/setup.sh)" >&2; exit 1; }
  ver[$src]="${v%+b[0-9]*}"  # a binary-only rebuild keeps its source's version
done
emver="$(installed emscripten)"
[ -n "$emver" ] || { echo "build-libs: emscripten is not installed" >&2; exit 1; }

keytext="emscripten=$emver"
for src in "${order[@]}"; do keytext+=" $src=${ver[$src]}"; done
recipe="$(sha256sum "$0" | cut -c1-12)"
key="$(printf '%s recipe=%s' "$keytext" "$recipe" | sha256sum | cut -c1-16)"
prefix="$cache/libs-$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
work="$(mktemp -d "$cache/build-XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo "build-libs: building the web libraries into $prefix ($keytext)" >&2

# Debian's source packages, through a private apt configuration with deb-src lines made from the system's own
# sources. Nothing of the system's apt state is written.
apt="$work/apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/preferences.d"
: >"$apt/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" >>"$apt/sources.list"
done
cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::Etc::Preferences "$apt/preferences";
Dir::Etc::PreferencesParts "$apt/preferences.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
Debug::NoLocking "true";
APT::Sandbox::User "root";
EOF
export APT_CONFIG="$apt/apt.conf"
apt-get update -qq -o APT::Update::Error-Mode=any >&2
src="$work/src"
mkdir -p "$src"
for s in "${order[@]}"; do
  (cd "$src" && apt-get source -qq "$s=${ver[$s]}" >"$work/source-$s.log" 2>&1) ||
    { cat "$work/source-$s.log" >&2; echo "build-libs: cannot fetch the source of $s" >&2; exit 1; }
done
unset APT_CONFIG

dir_of() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1; }
stage="$work/prefix"
mkdir -p "$stage"
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage"
        -DCMAKE_FIND_ROOT_PATH="$stage" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0077=NEW)
build() {  # build NAME SOURCE-DIR cmake-options...
  local name="$1" dir="$2"
  shift 2
  echo "build-libs: $name" >&2
  emcmake cmake -S "$dir" -B "$work/b-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/b-$name" -j"$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/b-$name" >>"$work/$name.log" 2>&1 ||
    { tail -n 60 "$work/$name.log" >&2; echo "build-libs: $name failed" >&2; exit 1; }
}

# SDL2, then SDL2_image on it. No threads: the page must run on any plain web host, without cross-origin
# isolation.
build sdl2 "$(dir_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
# Built-in decoders only: SVG (the art), PNG.
build sdl2-image "$(dir_of libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

printf '%s\n' "$keytext" >"$stage/.versions"
# CMake and pkg-config files name the folder they were installed into: point them at where they will stay.
grep -rlF "$stage" "$stage" 2>/dev/null | while read -r f; do sed -i "s|$stage|$prefix|g" "$f"; done
rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/.complete"
echo "build-libs: done" >&2
echo "$prefix"
