# Driverless printers (ippeveprinter) on loopback ports, for the test of
# trainrec print and its benchmark (sourced). ippeveprinter will not start
# without a DNS-SD daemon, so the printers run in a mount namespace of their own
# whose /run is a directory of the caller's, with a message bus and an
# avahi-daemon (on lo only) there.
#
#   printers_init DIR        the printers' files go in DIR; NAMESPACE is "yes" where
#                            a mount namespace can be made, empty where not
#   start_namespace          the namespace, its bus and its daemon
#   start_printer NAME WORD...  the printer NAME with more words for ippeveprinter;
#                            its address in URI[NAME], its process in PID[NAME]
#   ipp_spooled NAME N EXT   the document of job N as printer NAME got it
#   stop_printers            every printer, and the namespace
#
# The caller gives fail MESSAGE.

declare -A URI=() PID=()
PRINTERS=
NS_PID=

printers_init() {
  PRINTERS=$1
  mkdir -p "$PRINTERS/run/dbus"
  cat >"$PRINTERS/dbus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
  printf '[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n' \
    >"$PRINTERS/avahi.conf"
  # Runs in the namespace: /run is the caller's, then the bus and the daemon
  # start there; it ends when they have. The printers join the namespace.
  cat >"$PRINTERS/start.sh" <<'EOF'
dir=$1
mount --bind "$dir/run" /run || exit 1
dbus-daemon --config-file="$dir/dbus.conf" --nofork --nopidfile >>"$dir/log" 2>&1 &
echo $! >"$dir/dbus.pid"
for ((i = 0; i < 100; i++)); do [ -S /run/dbus/system_bus_socket ] && break; sleep 0.05; done
avahi-daemon -f "$dir/avahi.conf" --no-drop-root --no-chroot --no-rlimits >>"$dir/log" 2>&1 &
echo $! >"$dir/avahi.pid"
for ((i = 0; i < 100; i++)); do avahi-daemon -c 2>/dev/null && break; sleep 0.05; done
touch "$dir/ready"
wait  # until both have ended; this shell takes their ends
EOF
  NAMESPACE=yes
  unshare -m --propagation private true 2>/dev/null || NAMESPACE=
}

start_namespace() {
  local i
  unshare -m --propagation private bash "$PRINTERS/start.sh" "$PRINTERS" 2>>"$PRINTERS/log" &
  NS_PID=$!
  for ((i = 0; i < 100; i++)); do
    [ -e "$PRINTERS/ready" ] && return 0
    kill -0 "$NS_PID" 2>/dev/null || break
    sleep 0.05
  done
  fail "the namespace of the driverless printers did not start: $(cat "$PRINTERS/log")"
}

# On a free loopback port; waits until the printer answers.
start_printer() {
  local name=$1 try i pid port
  shift
  mkdir -p "$PRINTERS/spool-$name"
  for ((try = 0; try < 5; try++)); do
    port=$((20000 + (RANDOM * 7 + $$ + try * 103) % 40000))
    nsenter -t "$NS_PID" -m ippeveprinter -p "$port" -d "$PRINTERS/spool-$name" -k -r off "$@" \
      "$name" >>"$PRINTERS/log" 2>&1 &
    pid=$!
    echo "$pid" >"$PRINTERS/$name.pid"
    for ((i = 0; i < 100; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      if ipptool -q -T 2 "ipp://127.0.0.1:$port/ipp/print" get-printer-attributes.test 2>/dev/null; then
        URI[$name]="ipp://127.0.0.1:$port/ipp/print"
        PID[$name]=$pid
        return 0
      fi
      sleep 0.05
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  fail "the driverless printer $name did not start: $(cat "$PRINTERS/log")"
}

ipp_spooled() { ls "$PRINTERS/spool-$1/$2"-*."$3" 2>/dev/null; }

# A stopped printer is let go on first, so that it takes its end.
stop_printers() {
  local pid
  [ -n "$PRINTERS" ] || return 0
  for pid in $(cat "$PRINTERS"/*.pid 2>/dev/null); do
    kill -CONT "$pid" 2>/dev/null
    kill "$pid" 2>/dev/null
  done
  for pid in $(cat "$PRINTERS"/*.pid 2>/dev/null) $NS_PID; do wait "$pid" 2>/dev/null; done
  rm -f "$PRINTERS"/*.pid
  NS_PID=
}
