#!/usr/bin/env bash
# Installs what is missing, builds, and starts ProteinSentinel as a demo that is safe
# anywhere: inside a private network namespace (nothing leaves this machine), with its
# own temporary preferences folder and a small sample client folder, under Xvfb when
# no display is set. Ctrl+C quits in order (both files are written); the demo's temporary
# folder is removed at the end, however the demo ends.
#   scripts/demo.sh              a run with the sample client already set up
#   scripts/demo.sh --first-run  a first run: no preference file, the welcome page opens
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --demo
# Only the program: the tests and benchmarks are built by scripts/test.sh.
if [ -x "$root/build/proteinsentinel" ]; then
  echo "Bringing the program in $root/build up to date..."
else
  echo "Building the program into $root/build (the first build takes 2 to 5 minutes, longer on a busy machine)..."
fi
PS_BUILD_TARGET=proteinsentinel "$root/scripts/build.sh" "$root/build"

demo="$(mktemp -d /tmp/proteinsentinel-demo.XXXXXX)"
core="" xvfb="" watcher=""
cleanup() {
  [ -n "$core" ] && kill "$core" 2>/dev/null || true
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "$core" ] && wait "$core" 2>/dev/null || true
  rm -rf "$demo"
}
trap cleanup EXIT
trap 'exit 143' TERM
mkdir -p "$demo/config" "$demo/runtime" "$demo/clients/fah1"
chmod 700 "$demo/runtime"
client="$demo/clients/fah1"

# A sample client folder of our own making: client.cfg and unitinfo.txt as a client writes them.
printf '[settings]\nusername=Demo\nteam=0\nasknet=no\nmachineid=1\n\n[core]\naddr=\n' > "$client/client.cfg"
download="$(LC_ALL=C date -d '-2 days' '+%B %-d %H:%M:%S')"
due="$(LC_ALL=C date -d '+4 days' '+%B %-d %H:%M:%S')"
cat > "$client/unitinfo.txt" <<UNIT
Current Work Unit
-----------------
Name: p2653_IBX in water
Download time: $download
Due time: $due
Progress: 42%  [||||______]
UNIT

if [ "${1:-}" != "--first-run" ]; then
  {
    echo "Version 170"; echo; echo 1; echo; echo; echo 2
    echo DropNilObjects; echo ShowMainOnStart; echo ShowMainOnDeactivate; echo 1; echo 3
    echo DontUseAlternateColours; echo "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
    echo "False,True,False,True,False,False,True,True,True,True,False,True,False,True,"
    for _ in 15 16 17 18 19 20 21 22; do echo 0; done
    echo 60; echo 60; echo 960; echo 320
    echo 1; echo "$client/client.cfg"
  } > "$demo/config/ProteinSentinel.prefs"
fi

# A stand-in for a running folding core: the client starts its cores as ./FahCore_xx.
cp /bin/sleep "$client/FahCore_a4.exe"
(cd "$client" && exec ./FahCore_a4.exe infinity) &
core=$!

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  setsid Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  echo "No display: running under Xvfb on $DISPLAY (screenshot: import -display $DISPLAY -window root /tmp/proteinsentinel-shot.png)"
fi

echo "Starting the ProteinSentinel demo: preferences in $demo/config, sample client in $client..."
export XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/runtime"
# Dates follow the user's locale; a machine without one (C/POSIX) shows them in German,
# like the rest of the program. Set for the program alone: a shell would warn that the
# machine has no such locale (the program does not need it installed).
locale=()
case "${LC_ALL:-${LC_TIME:-${LANG:-C}}}" in C|C.*|POSIX) locale=(LC_TIME=de_DE.UTF-8) ;; esac
# One line once the program's windows are shown (it writes the ready file then).
ready="$demo/ready"
(
  for _ in $(seq 600); do
    if [ -e "$ready" ]; then
      echo "ProteinSentinel is up: its window \"Übersicht\" is shown. Ctrl+C quits in order."
      exit 0
    fi
    sleep 0.1
  done
) &
watcher=$!
set +e
"$root/scripts/netns.sh" env "${locale[@]}" "$root/build/proteinsentinel" --ready-file "$ready"
status=$?
set -e
echo "ProteinSentinel exited with status $status. It wrote, in its preferences folder (removed with the demo):"
ls -l "$demo/config"
