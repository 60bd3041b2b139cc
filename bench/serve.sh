#!/usr/bin/env bash
# trainrec serve beside nginx (make bench, or bash bench/serve.sh after building
# build/). On the 10,000-member demo: the first request of / and wrk (10 s, 4
# threads, 32 connections) on /members/ID, /members?q=SMI and / against nginx
# serving the same page bytes as static files with as many workers, with the
# server's private memory after the runs; a normal request timed while 300
# clients send their headers a byte a second, and while 1,000 connections send
# nothing. On a department of 32,767 members: 20 downloads of /department.sqlite
# at once beside 12 clients that ask for it and never read (each download whole:
# its size against its Content-Length, SQLite's integrity_check), /members/ID
# timed meanwhile, the server's peak private memory; and the first request of
# every page. Both servers listen on loopback only and are stopped at the end.
#
# Targets: requests a second at least 0.9 of nginx's, p99 under 2 ms; the first /
# under 0.3 s; a request answered within a second beside the slow clients and
# beside the idle connections; every download whole, /members/ID under 0.5 s
# meanwhile, peak private memory under 64 MB; private memory after the wrk runs
# under 32 MB; every first request at 32,767 members under 0.5 s.
set -euo pipefail

cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
seconds=${SECONDS_EACH:-10}
for tool in nginx wrk curl; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (make bench installs it)" >&2; exit 1; }
done

tmp=$(mktemp -d)
serve_pid= nginx_pid=
stop_all() {
  [ -n "$serve_pid" ] && kill -TERM "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap stop_all EXIT

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# start_serve DIR: trainrec serve on a free port; sets serve_pid and serve_port.
start_serve() {
  "$bin/trainrec" serve "$1" --port 0 --as-of 031585 >"$tmp/serve.out" 2>&1 &
  serve_pid=$!
  for _ in $(seq 200); do grep -q '^serving' "$tmp/serve.out" && break; sleep 0.05; done
  serve_port=$(sed -n 's/^serving .*:\([0-9]*\)\/ - Ctrl+C stops$/\1/p' "$tmp/serve.out")
  [ -n "$serve_port" ] || { echo "bench: trainrec serve said: $(cat "$tmp/serve.out")" >&2; exit 1; }
}
stop_serve() { kill -TERM "$serve_pid" 2>/dev/null || echo "bench: trainrec serve had ended" >&2; wait "$serve_pid" || true; serve_pid=; }

# Answers the bench only times go to a file of its own.
seconds_of() { curl --noproxy '*' -s -m 60 -o "$tmp/discarded" -w '%{time_total}' "http://127.0.0.1:$serve_port$1" || true; }

# The processor time (user and system, in clock ticks) of the processes given and
# their children.
cpu_ticks() {
  local total=0 p
  for p in "$@" $(for q in "$@"; do pgrep -P "$q"; done); do
    total=$((total + $(awk '{ print $14 + $15 }' "/proc/$p/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# wrk_row URL PID: requests a second, the 99th percentile in ms, and the
# microseconds of processor time the server PID (and its children) took a
# request, which the other loads of the machine change less than the rate.
wrk_row() {
  local out rps p99 before after requests
  before=$(cpu_ticks "$2")
  out=$(wrk -t4 -c32 -d"${seconds}s" --latency "$1")
  after=$(cpu_ticks "$2")
  rps=$(awk '/^Requests\/sec:/ { print $2 }' <<<"$out")
  requests=$(awk '/requests in/ { print $1 }' <<<"$out")
  p99=$(awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 }
                           else if (v ~ /ms$/) sub(/ms$/, "", v);
                           else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } printf "%.2f", v }' <<<"$out")
  echo "$rps $p99 $(awk -v t=$((after - before)) -v n="$requests" -v hz="$(getconf CLK_TCK)" \
                      'BEGIN { printf "%.1f", t * 1e6 / hz / n }')"
}

dept="$tmp/dept"
"$bin/trainrec" demo "$dept" --members 10000 >/dev/null
start_serve "$dept"
first=$(seconds_of /)

# The same page bytes as static files, served by nginx with a config of its own.
root="$tmp/root"
mkdir -p "$root" "$tmp/nginx"
chmod 755 "$tmp" "$root"
declare -A pages=([member]="/members/107" [search]="/members?q=SMI" [glance]="/")
for name in "${!pages[@]}"; do
  curl --noproxy '*' -s -o "$root/$name.html" "http://127.0.0.1:$serve_port${pages[$name]}"
done
nginx_port=$(free_port)
cat >"$tmp/nginx.conf" <<CONF
worker_processes 4;
daemon off;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $tmp/nginx/body;
  proxy_temp_path $tmp/nginx/proxy;
  fastcgi_temp_path $tmp/nginx/fastcgi;
  uwsgi_temp_path $tmp/nginx/uwsgi;
  scgi_temp_path $tmp/nginx/scgi;
  default_type text/html;
  server { listen 127.0.0.1:$nginx_port; root $root; }
}
CONF
nginx -c "$tmp/nginx.conf" -p "$tmp/nginx" &
nginx_pid=$!
for _ in $(seq 100); do curl --noproxy '*' -s -o "$tmp/discarded" "http://127.0.0.1:$nginx_port/member.html" && break; sleep 0.05; done

echo
echo "trainrec serve on 10,000 members against nginx serving the same bytes as static files"
echo "(wrk ${seconds} s, 4 threads, 32 connections; target: 0.9 of nginx's requests/s, p99 under 2 ms)"
printf '%-16s %8s %12s %7s %7s %12s %7s %7s %6s\n' page bytes "serve req/s" "p99 ms" "cpu us" \
  "nginx req/s" "p99 ms" "cpu us" ratio
for name in member search glance; do
  read -r s_rps s_p99 s_cpu < <(wrk_row "http://127.0.0.1:$serve_port${pages[$name]}" "$serve_pid")
  read -r n_rps n_p99 n_cpu < <(wrk_row "http://127.0.0.1:$nginx_port/$name.html" "$nginx_pid")
  printf '%-16s %8s %12s %7s %7s %12s %7s %7s %6s\n' "${pages[$name]}" "$(wc -c <"$root/$name.html")" \
    "$s_rps" "$s_p99" "$s_cpu" "$n_rps" "$n_p99" "$n_cpu" \
    "$(awk -v a="$s_rps" -v b="$n_rps" 'BEGIN { printf "%.2f", a / b }')"
done
echo "(cpu us: the server's processor time a request, its threads or nginx's workers)"
# A normal request while 300 clients send their headers a byte a second, and
# while 1,000 connections send nothing.
timed_beside() {
  python3 - "$serve_port" "$1" <<'PY'
import socket, sys, time, urllib.request
port, kind = int(sys.argv[1]), sys.argv[2]
line = b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Slow: %s\r\n\r\n" % (port, b"x" * 64)
count = 300 if kind == "slow" else 1000
clients = [socket.create_connection(("127.0.0.1", port)) for _ in range(count)]
for b in range(2):
    if kind == "slow":
        for c in clients:
            c.send(line[b:b + 1])
    time.sleep(1)
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
start = time.monotonic()
opener.open("http://127.0.0.1:%d/members/107" % port, timeout=30).read()
print("%.4f" % (time.monotonic() - start))
for c in clients:
    c.close()
PY
}
echo "a request while 300 clients send a byte a second: $(timed_beside slow) s (target under 1 s)"
echo "a request while 1,000 connections send nothing: $(timed_beside idle) s (target under 1 s)"
rss=$(awk '/^RssAnon:/ { printf "%.1f", $2 / 1024 }' "/proc/$serve_pid/status")
echo "first request of / (the whole department taken): $first s (target under 0.3 s)"
echo "private memory of trainrec serve after the runs: $rss MB (target under 32 MB)"
stop_serve

# 20 downloads of the department at once beside 12 clients that never read, at
# the most members the index holds.
big="$tmp/big"
"$bin/trainrec" demo "$big" --members 32767 >/dev/null
start_serve "$big"
peak_file="$tmp/peak"
echo 0 >"$peak_file"
(peak=0
 while kill -0 "$serve_pid" 2>/dev/null; do
   v=$(awk '/^RssAnon:/ { print $2 }' "/proc/$serve_pid/status" 2>/dev/null || true)
   if [ -n "$v" ] && [ "$v" -gt "$peak" ]; then peak=$v; echo "$peak" >"$peak_file"; fi
   sleep 0.02
 done) &
watch_pid=$!
python3 - "$serve_port" <<'PY' &
import socket, sys, time
port = int(sys.argv[1])
request = b"GET /department.sqlite HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % port
stalled = []
for _ in range(12):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(("127.0.0.1", port))
    s.sendall(request)
    stalled.append(s)
time.sleep(120)
PY
stalled_pid=$!
sleep 0.3
mkdir -p "$tmp/downloads"
started=$(date +%s.%N)
download_pids=()
for i in $(seq 20); do
  curl --noproxy '*' -s -m 120 -D "$tmp/downloads/$i.head" -o "$tmp/downloads/$i.sqlite" \
    "http://127.0.0.1:$serve_port/department.sqlite" &
  download_pids+=($!)
done
sleep 0.3
member_meanwhile=$(seconds_of /members/100)
wait "${download_pids[@]}" || true
finished=$(date +%s.%N)
whole=0 sizes=
for i in $(seq 20); do
  length=$(awk 'tolower($1) == "content-length:" { print $2 + 0 }' "$tmp/downloads/$i.head" 2>/dev/null || true)
  size=$({ wc -c <"$tmp/downloads/$i.sqlite"; } 2>/dev/null || echo 0)
  sizes="$sizes $size"
  if [ -n "$length" ] && [ "$length" = "$size" ] &&
     [ "$(sqlite3 "$tmp/downloads/$i.sqlite" 'PRAGMA integrity_check' 2>/dev/null)" = ok ]; then
    whole=$((whole + 1))
  fi
done
kill "$stalled_pid" 2>/dev/null || true; wait "$stalled_pid" 2>/dev/null || true
echo
echo "20 downloads of /department.sqlite at once at 32,767 members, 12 clients that never read beside them"
echo "  whole (size = Content-Length, integrity_check ok): $whole of 20, sizes$(tr ' ' '\n' <<<"$sizes" | sort | uniq -c | awk 'NF == 2 { printf " %s x %s", $1, $2 }'), all in $(awk -v a="$started" -v b="$finished" 'BEGIN { printf "%.2f", b - a }') s (target: all whole)"
echo "  /members/100 meanwhile: $member_meanwhile s (target under 0.5 s)"
stop_serve
wait "$watch_pid" 2>/dev/null || true
echo "  peak private memory of trainrec serve: $(awk '{ printf "%.1f", $1 / 1024 }' "$peak_file") MB (target under 64 MB)"
rm -rf "$tmp/downloads"

# Every page's first request at the most members the index holds.
echo
echo "first requests at 32,767 members (target: each under 0.5 s)"
for url in / "/members" "/members?q=SMI" "/members?sort=name&page=300" /members/107 /members/229000 \
           /due "/due?sort=name&order=desc&page=50" /due.json /due.ics /expirations \
           "/expirations?kind=ems&from=" "/hours?month=03" "/hours/shifts?month=03" \
           "/hours/members?month=03&sort=year_hours" /teams /printed /members.csv \
           /expirations.csv /department.sqlite; do
  start_serve "$big"
  printf '  %-28s %s s\n' "$url" "$(seconds_of "$url")"
  stop_serve
done

# The lists too large to keep in memory, asked again: sent from the file made for
# the first request.
echo
echo "the largest lists at 32,767 members, first and asked again (target: again under 0.5 s)"
start_serve "$big"
for url in /due.json /due.ics /members.json /due.csv; do
  first=$(seconds_of "$url")
  printf '  %-28s %s s, again %s s\n' "$url" "$first" "$(seconds_of "$url")"
done
stop_serve
