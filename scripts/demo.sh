#!/usr/bin/env bash
# Installs what is missing, builds, and starts ProteinSentinel as a demo that is safe
# anywhere: inside a private network namespace (nothing leaves this machine), with its
# own temporary preferences folder and a small sample client folder, under Xvfb when
# no display is set, on a D-Bus session bus of its own. Ctrl+C, SIGTERM or SIGHUP to this
# script quits the program in order (both files are written); the demo's temporary folder,
# the bus socket in it included, is removed at the end, however the demo ends.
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
core="" xvfb="" watcher="" bus="" program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$core" ] && kill "$core" 2>/dev/null || true
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "$bus" ] && kill "$bus" 2>/dev/null || true
  [ -n "$core" ] && wait "$core" 2>/dev/null || true
  [ -n "$program" ] && wait "$program" 2>/dev/null || true
  rm -rf "$demo"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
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

# A session bus of its own, its socket in the demo's folder: without one, Qt would have
# dbus-launch start a bus that leaves its address in ~/.dbus. It knows no services to start
# on demand, so none of the desktop's (accessibility, settings) runs beside the demo.
cat > "$demo/bus.conf" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$demo/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
bus="$(dbus-daemon --config-file="$demo/bus.conf" --fork --print-pid)"

echo "Starting the ProteinSentinel demo: preferences in $demo/config, sample client in $client..."
export XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$demo/bus"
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
# The program runs in the background so that a signal to this script is passed on at once
# (bash runs a trap only once the foreground command has ended): the program quits in order,
# then the script reports, cleans up and ends as the signal asks. A Ctrl+C reaches the program
# too; a second signal during its quit changes nothing.
signalled=0 signals=0
pass_on() {
  signalled=$2 signals=$((signals + 1))
  kill -s "$1" "$program" 2>/dev/null || true
}
trap 'pass_on HUP 129' HUP
trap 'pass_on INT 130' INT
trap 'pass_on TERM 143' TERM
"$root/scripts/netns.sh" "$root/build/proteinsentinel" --ready-file "$ready" &
program=$!
set +e
while :; do
  # A signal ends the wait early; then the program is waited for again (bash keeps the status
  # of a program that has ended meanwhile).
  before=$signals
  wait "$program"
  status=$?
  [ "$signals" -eq "$before" ] && break
done
set -e
program=""
echo "ProteinSentinel exited with status $status. It wrote, in its preferences folder (removed with the demo):"
ls -l "$demo/config"
[ "$signalled" -eq 0 ] || exit "$signalled"
