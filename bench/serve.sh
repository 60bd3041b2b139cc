#!/usr/bin/env bash
# trainrec serve beside nginx (make bench, or bash bench/serve.sh after building
# build/). On the 10,000-member demo: the first request of / and wrk (10 s, 4
# threads, 32 connections) on /members/ID, /members?q=SMI and / against nginx
# serving the same page bytes as static files, with the server's private memory
# after the runs; on a department of 32,767 members, the first request of every
# page. Both servers listen on loopback only and are stopped at the end.
#
# Targets: requests a second at least half of nginx's, p99 under 20 ms; the first
# / under 0.3 s; a request answered within a second while 200 clients send their
# headers a byte a second; private memory under 32 MB; every first request at
# 32,767 members under 0.5 s.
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
stop_serve() { kill -TERM "$serve_pid"; wait "$serve_pid" || true; serve_pid=; }

# Answers the bench only times go to a file of its own.
seconds_of() { curl --noproxy '*' -s -o "$tmp/discarded" -w '%{time_total}' "http://127.0.0.1:$serve_port$1"; }

# wrk_row NAME URL: requests a second and the 99th percentile in ms.
wrk_row() {
  local out rps p99
  out=$(wrk -t4 -c32 -d"${seconds}s" --latency "$2")
  rps=$(awk '/^Requests\/sec:/ { print $2 }' <<<"$out")
  p99=$(awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 }
                           else if (v ~ /ms$/) sub(/ms$/, "", v);
                           else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } printf "%.2f", v }' <<<"$out")
  echo "$rps $p99"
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
echo "(wrk ${seconds} s, 4 threads, 32 connections; target: half of nginx's requests/s, p99 under 20 ms)"
printf '%-16s %8s %12s %8s %12s %8s %7s\n' page bytes "serve req/s" "p99 ms" "nginx req/s" "p99 ms" ratio
for name in member search glance; do
  read -r s_rps s_p99 < <(wrk_row "$name" "http://127.0.0.1:$serve_port${pages[$name]}")
  read -r n_rps n_p99 < <(wrk_row "$name" "http://127.0.0.1:$nginx_port/$name.html")
  printf '%-16s %8s %12s %8s %12s %8s %7s\n' "${pages[$name]}" "$(wc -c <"$root/$name.html")" \
    "$s_rps" "$s_p99" "$n_rps" "$n_p99" "$(awk -v a="$s_rps" -v b="$n_rps" 'BEGIN { printf "%.2f", a / b }')"
done
# 200 clients sending their headers a byte a second, and a normal request meanwhile.
slow=$(python3 - "$serve_port" <<'PY'
import socket, sys, time, urllib.request
port = int(sys.argv[1])
line = b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % port
clients = [socket.create_connection(("127.0.0.1", port)) for _ in range(200)]
for b in range(2):
    for c in clients:
        c.send(line[b:b + 1])
    time.sleep(1)
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
start = time.monotonic()
opener.open("http://127.0.0.1:%d/members/107" % port, timeout=10).read()
print("%.4f" % (time.monotonic() - start))
for c in clients:
    c.close()
PY
)
echo "a request while 200 clients send a byte a second: $slow s (target under 1 s)"
rss=$(awk '/^RssAnon:/ { printf "%.1f", $2 / 1024 }' "/proc/$serve_pid/status")
echo "first request of / (the whole department taken): $first s (target under 0.3 s)"
echo "private memory of trainrec serve after the runs: $rss MB (target under 32 MB)"
stop_serve

# Every page's first request at the most members the index holds.
big="$tmp/big"
"$bin/trainrec" demo "$big" --members 32767 >/dev/null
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
