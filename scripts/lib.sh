# Sourced, not run (hence no shebang and no run bit), by scripts/run and
# scripts/test, or by hand before calling configure_and_build: installs the
# Debian packages the project needs when they are missing, and configures and
# builds a build tree. It turns on strict mode in the shell that sources it,
# so that a failed step stops the script at that step.

set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building, running and testing the reader needs.
PACKAGES=(
  cmake ninja-build g++ pkg-config
  libncurses-dev libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libzip-dev libxml2-dev libuchardet-dev libutf8proc-dev libicu-dev
  tmux cups-client procps strace zip unzip python3
)

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build DIR [cmake options...] -- [targets...]
configure_and_build() {
  local dir=$1
  shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  targets=("$@")
  cmake -S "$ROOT" -B "$dir" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$dir" ${targets[@]+--target "${targets[@]}"}
}
