#!/usr/bin/env bash
# Runs a command inside a private network namespace that has only a loopback
# interface with a multicast route, so nothing the program sends leaves this machine.
# Usage: scripts/netns.sh COMMAND [ARGS...]
set -euo pipefail
if [ "${PS_IN_NETNS:-}" = 1 ]; then exec "$@"; fi
flags=(-n -m)
[ "$(id -u)" -eq 0 ] || flags=(-r -n -m)
exec unshare "${flags[@]}" -- env PS_IN_NETNS=1 bash -c '
  mount -t sysfs sysfs /sys 2>/dev/null || true  # so /sys/class/net shows this namespace
  ip link set lo up
  ip link set lo multicast on
  ip route add 224.0.0.0/4 dev lo src 127.0.0.1
  exec "$@"' netns "$@"
