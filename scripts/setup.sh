#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only when missing.
# Usage: scripts/setup.sh [--demo]   (--demo adds ImageMagick for the demo's screenshots)
# Installing needs root: an ordinary user's missing packages are installed through sudo, and
# where there is no sudo the script names them in one line and ends with status 1, before
# anything is built.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
          clang-format xvfb xauth x11-utils iproute2 util-linux dbus dbus-bin dbus-daemon fonts-dejavu-core)
[ "${1:-}" = "--demo" ] && packages+=(imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}. Installing them needs root, and there is no sudo here: as root, run apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
