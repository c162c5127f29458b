#!/usr/bin/env bash
# Runs the discovery tests that need a real avahi-daemon against one of their own: inside a
# private network namespace (so its multicast never leaves this test and the machine's own
# daemon, if any, is not touched), on a private bus, with a pair of virtual interfaces as its
# only network. Exits 77 (skipped) with the reason when such a daemon cannot be started here.
# Usage: with-avahi-daemon.sh TEST-PROGRAM
set -u
program=$1
# The daemons live in the system folders, which a plain user's PATH may leave out.
export PATH="$PATH:/usr/sbin:/sbin"

skip() {
  echo "Skipped: $*"
  exit 77
}

if [ "${BREVASTOL_AVAHI_NAMESPACE:-}" != 1 ]; then
  command -v avahi-daemon >/dev/null || skip "avahi-daemon is not installed"
  command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
  command -v ip >/dev/null || skip "the ip command is not installed"
  command -v unshare >/dev/null || skip "unshare is not installed"
  unshare --net --mount --pid --fork true 2>/dev/null || skip "this machine does not allow private network namespaces"
  # A process namespace too: whatever the test leaves running ends, and is reaped, with it.
  BREVASTOL_AVAHI_NAMESPACE=1 exec unshare --net --mount --pid --fork --mount-proc --propagation private \
    -- bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  [ -f "$work/avahi.pid" ] && kill "$(cat "$work/avahi.pid")" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The daemon keeps its pid file and socket here; a private copy keeps runs apart.
mkdir -p /run/avahi-daemon 2>/dev/null
mount -t tmpfs tmpfs /run/avahi-daemon || skip "cannot give the daemon a private run folder"

ip link set lo up
ip link add brv0 type veth peer name brv1 2>/dev/null || skip "cannot make virtual network interfaces"
ip addr add 10.77.0.1/24 dev brv0
ip link set brv0 up
ip link set brv1 up

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF

cat >"$work/avahi-daemon.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=brv0
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF

dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -S "$work/bus" ] && break; sleep 0.05; done
[ -S "$work/bus" ] || skip "the private bus did not start: $(cat "$work/bus.log")"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus"

# Started the same way at first and when the test restarts it, to see that services are
# found and registered again once the daemon is back.
cat >"$work/start-daemon.sh" <<SCRIPT
avahi-daemon --no-drop-root --no-chroot --no-proc-title --no-rlimits -f "$work/avahi-daemon.conf" \\
  >"$work/avahi.log" 2>&1 &
echo \$! >"$work/avahi.pid"
for _ in \$(seq 1 200); do grep -q "Server startup complete" "$work/avahi.log" && exit 0; sleep 0.05; done
exit 1
SCRIPT
cat >"$work/restart-daemon.sh" <<SCRIPT
pid=\$(cat "$work/avahi.pid")
kill "\$pid"
# The daemon removes its pid file as it ends; a zombie would still answer kill -0.
for _ in \$(seq 1 100); do [ -e /run/avahi-daemon/pid ] || break; sleep 0.05; done
exec bash "$work/start-daemon.sh"
SCRIPT
bash "$work/start-daemon.sh" || skip "avahi-daemon did not start: $(cat "$work/avahi.log")"

BREVASTOL_AVAHI_TEST_DAEMON=1 BREVASTOL_AVAHI_RESTART="$work/restart-daemon.sh" "$program" --gtest_filter='RealAvahiDaemonTest.*'
status=$?
[ "$status" = 0 ] || { echo "--- avahi-daemon log"; cat "$work/avahi.log"; }
exit "$status"
