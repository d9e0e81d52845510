#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only when missing.
# Usage: scripts/setup.sh [--demo]   (--demo adds ImageMagick for the demo's screenshots)
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
          clang-format xvfb xauth x11-utils iproute2 util-linux dbus dbus-bin dbus-daemon fonts-dejavu-core)
[ "${1:-}" = "--demo" ] && packages+=(imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
