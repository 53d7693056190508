#!/usr/bin/env bash
# Measures tillora against peers on this machine, in one run, and prints one
# line per figure: ours, the peer's, and our figure as a share of the peer's
# (above 1: ours is better). Run it in a network namespace of its own, as
# /work/tools/isolate gives, since it serves on port 55239:
#   scripts/bench.sh [seconds per HTTP figure, default 5]
# It installs nginx, wrk and curl, builds the plain flavour, and takes a
# framework's production bundle and a WebSocket server (the peer) from the
# npm registry into build/bench-cache. A namespace without a network can
# still run it once those are there: `scripts/bench.sh --prepare` (with the
# network) installs and fetches only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
prepare_only=false
[ "${1:-}" = --prepare ] && prepare_only=true && shift
duration="${1:-5}"

"$root/scripts/setup.sh"
# The browser needs a display; without one the whole run gets a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && ! $prepare_only; then
  exec "$root/scripts/with_display.sh" "$0" "$duration"
fi
missing=()
for tool in nginx:nginx wrk:wrk curl:curl python3:python3 node:nodejs npm:npm; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
fi
cache="$root/build/bench-cache"
mkdir -p "$cache"
# name: npm package and version range
for package in vue:vue@3 ws:ws@8; do
  name="${package%%:*}"
  [ -d "$cache/$name" ] && continue
  fetch="$(mktemp -d)"
  (cd "$fetch" && npm pack --silent "${package#*:}" >/dev/null && tar xzf ./*.tgz && mv package "$cache/$name")
  rm -rf "$fetch"
done
$prepare_only && exit 0
"$root/scripts/build.sh" plain >/dev/null

work="$(mktemp -d)"
# nginx's workers run as another user.
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=55239
peer_port=8089
ip link set lo up 2>/dev/null || true

# --- files ---------------------------------------------------------------
site="$work/site"
mkdir -p "$site"
head -c 4096 /dev/urandom | base64 -w 0 | head -c 4096 >"$site/small.js"
cp "$cache/vue/dist/vue.global.prod.js" "$site/vue.global.prod.js"

# A copy of the bundle whose web application is `$2`; its main executable
# path is printed.
copy_bundle() {
  local name="$1" app="$2"
  mkdir -p "$work/$name"
  cp -a "$root/build/tillora.app" "$work/$name/tillora.app"
  rm -rf "$work/$name/tillora.app/Contents/Resources/app"
  cp -a "$app" "$work/$name/tillora.app/Contents/Resources/app"
  mkdir -p "$work/$name/home/data" "$work/$name/home/Library"
  echo "$work/$name/tillora.app/Contents/MacOS/tillora"
}

# Starts a bundle copy in the background with its own home; `$2` is the hot
# update's base address (empty: none). The pid is left in $started.
start_bundle() {
  local executable="$1" update="${2:-}"
  local home
  home="$(dirname "$(dirname "$(dirname "$(dirname "$executable")")")")/home"
  HOME="$home" XDG_DATA_HOME="$home/data" TILLORA_LOCAL_LIBRARY="$home/Library" \
    TILLORA_HOT_UPDATE_BASE_ADDRESS="$update" "$executable" >"$home/out.log" 2>"$home/err.log" &
  started=$!
  pids+=("$started")
}

wait_listening() {
  for _ in $(seq 400); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.025
  done
  return 1
}

stop_pid() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

line() { # name unit ours peer better(higher|lower)
  python3 - "$@" <<'EOF'
import sys
name, unit, ours, peer, better = sys.argv[1:6]
def num(v):
    try: return float(v)
    except ValueError: return None
o, p = num(ours), num(peer)
if o is None:
    print(f"{name:<48} ours: {ours}")
    sys.exit()
ratio = "-" if p is None or o == 0 or p == 0 else f"{(o / p if better == 'higher' else p / o):.2f}x"
peer_text = f"{p:.1f} {unit}" if p is not None else peer
print(f"{name:<48} ours: {o:.1f} {unit:<8} peer: {peer_text:<20} ratio: {ratio}")
EOF
}

# --- HTTP: the local server against nginx --------------------------------
cat >"$work/nginx.conf" <<EOF
worker_processes 10;
daemon off;
pid $work/nginx.pid;
error_log stderr error;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_timeout 0;
  client_body_temp_path $work/nginx-body;
  proxy_temp_path $work/nginx-proxy;
  fastcgi_temp_path $work/nginx-fastcgi;
  uwsgi_temp_path $work/nginx-uwsgi;
  scgi_temp_path $work/nginx-scgi;
  server { listen 127.0.0.1:$peer_port; root $site; }
}
EOF
nginx -c "$work/nginx.conf" -e stderr &
nginx_pid=$!
pids+=("$nginx_pid")
served="$(copy_bundle served "$site")"
start_bundle "$served"
tillora_pid=$started
wait_listening "$port"
wait_listening "$peer_port"

# Requests a second and p99 in ms of one wrk run, every connection closed
# after one response.
wrk_run() { # port path connections
  local threads=$(($3 < 4 ? $3 : 4))
  wrk -t "$threads" -c "$3" -d "${duration}s" -H "Connection: close" --latency "http://127.0.0.1:$1$2" |
    python3 -c '
import re, sys
text = sys.stdin.read()
rate = re.search(r"Requests/sec:\s+([\d.]+)", text).group(1)
p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)\b", text)
scale = {"us": 0.001, "ms": 1, "s": 1000}[p99.group(2)]
errors = re.search(r"Socket errors: (.*)", text)
print(rate, float(p99.group(1)) * scale, "errors" if errors else "")'
}

for file in small.js vue.global.prod.js; do
  for connections in 1 16; do
    read -r ours_rate ours_p99 _ < <(wrk_run "$port" "/$file" "$connections")
    read -r peer_rate peer_p99 _ < <(wrk_run "$peer_port" "/$file" "$connections")
    label="$file ($(stat -c %s "$site/$file") B), $connections conn"
    line "http $label: requests/s (nginx)" "req/s" "$ours_rate" "$peer_rate" higher
    line "http $label: p99 (nginx)" "ms" "$ours_p99" "$peer_p99" lower
  done
done
stop_pid "$nginx_pid"

# --- WebSocket echo: the local server against the ws package -------------
cat >"$work/echo_peer.js" <<EOF
const { WebSocketServer } = require('$cache/ws');
const server = new WebSocketServer({ host: '127.0.0.1', port: $peer_port });
server.on('connection', (socket) => socket.on('message', (data, binary) => socket.send(data, { binary })));
EOF
cat >"$work/echo_clients.js" <<EOF
// 16 clients, each sending its next message when the last has come back.
const WebSocket = require('$cache/ws');
const [port, seconds] = process.argv.slice(2).map(Number);
const latencies = [];
let open = 0;
const end = Date.now() + seconds * 1000;
for (let i = 0; i < 16; i++) {
  const socket = new WebSocket('ws://127.0.0.1:' + port + '/');
  let sentAt;
  const send = () => { sentAt = process.hrtime.bigint(); socket.send('hello from the till ' + i); };
  socket.on('open', () => { open++; send(); });
  socket.on('message', () => {
    latencies.push(Number(process.hrtime.bigint() - sentAt) / 1e6);
    if (Date.now() < end) send(); else socket.close();
  });
  socket.on('close', () => {
    if (--open > 0) return;
    latencies.sort((a, b) => a - b);
    console.log((latencies.length / seconds).toFixed(1), latencies[Math.floor(latencies.length * 0.99)].toFixed(3));
  });
}
EOF
node "$work/echo_peer.js" &
echo_pid=$!
pids+=("$echo_pid")
wait_listening "$peer_port"
read -r ours_rate ours_p99 < <(node "$work/echo_clients.js" "$port" "$duration")
read -r peer_rate peer_p99 < <(node "$work/echo_clients.js" "$peer_port" "$duration")
line "websocket echo, 16 clients: round trips/s (ws)" "rt/s" "$ours_rate" "$peer_rate" higher
line "websocket echo, 16 clients: p99 (ws)" "ms" "$ours_p99" "$peer_p99" lower
stop_pid "$echo_pid"

# --- memory at idle ------------------------------------------------------
rss_of() { awk '/VmRSS/ {print $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo 0; }
line "memory at idle: tillora" "MB" "$(rss_of "$tillora_pid")" "-" lower
for child in $(pgrep -P "$tillora_pid" || true); do
  line "memory at idle: child $(tr -d '\0' <"/proc/$child/comm")" "MB" "$(rss_of "$child")" "-" lower
done
stop_pid "$tillora_pid"

# --- start-up ------------------------------------------------------------
# Process start to the port listening, against nginx's start to its port.
startup_ms() { # command...
  local begin pid
  begin=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_listening "$listen_port"
  echo $((($(date +%s%N) - begin) / 1000000))
  stop_pid "$pid"
}
home="$work/served/home"
listen_port=$port
ours_start=$(startup_ms env HOME="$home" XDG_DATA_HOME="$home/data" TILLORA_LOCAL_LIBRARY="$home/Library" \
  TILLORA_HOT_UPDATE_BASE_ADDRESS= "$served")
listen_port=$peer_port
peer_start=$(startup_ms nginx -c "$work/nginx.conf" -e stderr)
line "start-up to the port listening (nginx)" "ms" "$ours_start" "$peer_start" lower

# The page reports what it saw by going to this listener with it in the query.
cat >"$work/listener.py" <<'EOF'
import http.server, sys, time
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(f"{time.time() * 1000:.3f} {self.path}\n")
        self.send_response(200); self.send_header("Content-Length", "0"); self.end_headers()
    def log_message(self, *args): pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
EOF
# A port-9100 printer that notes when its first byte came.
cat >"$work/printer.py" <<'EOF'
import socket, sys, time
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind((sys.argv[1], 9100)); server.listen()
while True:
    connection, _ = server.accept()
    data = connection.recv(65536)
    if data:
        with open(sys.argv[2], "a") as log: log.write(f"{time.time() * 1000:.3f}\n")
    while connection.recv(65536): pass
    connection.close()
EOF
report_port=8090
python3 "$work/listener.py" "$report_port" "$work/reports.log" &
pids+=("$!")
printer_ip=127.0.0.31
python3 "$work/printer.py" "$printer_ip" "$work/printer.log" &
pids+=("$!")
wait_listening "$report_port"

# Waits for a report whose path begins with `$1` and prints its line.
wait_report() {
  for _ in $(seq 1200); do
    grep -m1 " $1" "$work/reports.log" 2>/dev/null && return 0
    sleep 0.025
  done
  return 1
}

# Page Printer() to the printer's first byte and to print_message back in the
# page, against a plain TCP client sending the same bytes.
page="$work/print_page"
mkdir -p "$page"
cat >"$page/index.html" <<EOF
<html><body><script>
var calledAt = Date.now();
function print_message(token, text, scope, ok) {
  location.assign('http://127.0.0.1:$report_port/printed?' + calledAt + '&' + Date.now());
}
Printer({request: JSON.stringify({Printer: {netprintorder: [
    {control: 'VGhhbmsgeW91Cg==', ip: '$printer_ip', tokenid: 'bench', messageScope: 'm'}]}}),
  onSuccess: function () {}, onFailure: function (code, text) {
    location.assign('http://127.0.0.1:$report_port/failed?' + encodeURIComponent(code + ' ' + text)); }});
</script></body></html>
EOF
printing="$(copy_bundle printing "$page")"
: >"$work/printer.log"
start_bundle "$printing"
print_pid=$started
if report="$(wait_report /printed)"; then
  read -r called returned < <(echo "$report" | sed 's#.*/printed?##; s#&# #')
  first_byte="$(head -1 "$work/printer.log")"
  peer_first="$(python3 -c "
import socket, time
begin = time.time()
s = socket.create_connection(('$printer_ip', 9100)); s.sendall(b'Thank you\n'); s.close()
time.sleep(0.2)
print(float(open('$work/printer.log').read().split()[-1]) - begin * 1000)")"
  line "print: Printer() to the first printer byte (tcp)" "ms" \
    "$(python3 -c "print($first_byte - $called)")" "$peer_first" lower
  # The printer here sends no reply, so the job waits out the reply wait
  # (a fixed second) before it reports.
  line "print: Printer() to print_message, less the 1 s reply wait" "ms" "$((returned - called - 1000))" "-" lower
else
  reason="the page's report did not come ($(grep -o 'failed?[^ ]*' "$work/reports.log" | head -1 || true))"
  line "print: Printer() to the first printer byte" "" "not measured: $reason" "-" lower
  line "print: Printer() to print_message" "" "not measured: $reason" "-" lower
fi
stop_pid "$print_pid"

# Process start to a moment the page reports: the report's query is the
# moment's time on the page's clock, which is the machine's.
page_moment_ms() { # app report-path
  local exe begin pid report
  exe="$(copy_bundle "moment${2//\//-}" "$1")"
  : >"$work/reports.log"
  begin=$(python3 -c 'import time; print(time.time() * 1000)')
  start_bundle "$exe"
  pid=$started
  if report="$(wait_report "$2")"; then
    python3 -c "print(${report##*\?} - $begin)"
  else
    echo "not measured: the page's report did not come"
  fi
  stop_pid "$pid"
}
# A frame has been painted once the second animation frame after the first
# comes.
mkdir -p "$work/paint-app"
cat >"$work/paint-app/index.html" <<EOF
<html><body style="background: #2a7"><h1>tillora</h1><script>
requestAnimationFrame(function () { requestAnimationFrame(function () {
  location.assign('http://127.0.0.1:$report_port/painted?' + Date.now()); }); });
</script></body></html>
EOF
line "start-up to the first paint of index.html" "ms" "$(page_moment_ms "$work/paint-app" /painted)" "-" lower
# A single-page application on the framework's production bundle that asks
# for the printer list once it is mounted.
mkdir -p "$work/spa-app"
cp "$cache/vue/dist/vue.global.prod.js" "$work/spa-app/"
cat >"$work/spa-app/index.html" <<EOF
<html><body><div id="app">{{ title }}</div>
<script src="vue.global.prod.js"></script><script>
Vue.createApp({
  data: function () { return { title: 'till' }; },
  mounted: function () {
    var at = Date.now();
    Printer({request: JSON.stringify({Printer: {printlist: 'usb'}}),
      onSuccess: function () {}, onFailure: function () {}});
    location.assign('http://127.0.0.1:$report_port/printer?' + at);
  }
}).mount('#app');
</script></body></html>
EOF
line "start-up to the application's first Printer call" "ms" "$(page_moment_ms "$work/spa-app" /printer)" "-" lower

# --- hot update ----------------------------------------------------------
# Start to the page's load with a list naming `$1` (every digest current, or
# every file changed), less the start with an empty list: the update's own
# time. The peers are md5sum and curl over the same files.
store="$work/store"
mkdir -p "$store/vue" "$work/update-app/big" "$work/update-app/changed"
python3 - "$work/update-app" "$store" <<'EOF'
import hashlib, os, sys
app, store = sys.argv[1:3]
for i in range(1000):
    data = os.urandom(50 * 1024)
    open(f"{app}/big/f{i}.bin", "wb").write(data)
for i in range(200):
    data = os.urandom(16 * 1024)
    open(f"{store}/c{i}.bin", "wb").write(data)
EOF
cat >"$work/update-app/index.html" <<EOF
<html><body><script>location.assign('http://127.0.0.1:$report_port/loaded?' + Date.now());</script></body></html>
EOF
write_list() { # kind
  python3 - "$1" "$work/update-app" "$store" "$peer_port" >"$store/vue/hotupdate.xml" <<'EOF'
import hashlib, os, sys
kind, app, store, port = sys.argv[1:5]
print("<list>")
if kind == "digest":
    for i in range(1000):
        md5 = hashlib.md5(open(f"{app}/big/f{i}.bin", "rb").read()).hexdigest().upper()
        print(f"<updatesection><name>f{i}.bin</name><md5>{md5}</md5><address>http://127.0.0.1:{port}/f{i}.bin</address><path>resources/app/big</path></updatesection>")
elif kind == "download":
    for i in range(200):
        md5 = hashlib.md5(open(f"{store}/c{i}.bin", "rb").read()).hexdigest().upper()
        print(f"<updatesection><name>c{i}.bin</name><md5>{md5}</md5><address>http://127.0.0.1:{port}/c{i}.bin</address><path>resources/app/changed</path></updatesection>")
print("</list>")
EOF
}
sed -i "s#root $site;#root $store;#" "$work/nginx.conf"
nginx -c "$work/nginx.conf" -e stderr &
pids+=("$!")
wait_listening "$peer_port"
update_ms() { # kind
  write_list "$1"
  local exe
  exe="$(copy_bundle "update-$1" "$work/update-app")"
  : >"$work/reports.log"
  local begin
  begin=$(python3 -c 'import time; print(time.time() * 1000)')
  start_bundle "$exe" "http://127.0.0.1:$peer_port"
  local pid=$started report
  if report="$(wait_report /loaded)"; then
    python3 -c "print(${report%% *} - $begin)"
  else
    echo none
  fi
  stop_pid "$pid"
}
empty_ms="$(update_ms empty)"
digest_ms="$(update_ms digest)"
download_ms="$(update_ms download)"
md5_begin=$(date +%s%N)
md5sum "$work/update-app"/big/*.bin >/dev/null
md5_ms=$((($(date +%s%N) - md5_begin) / 1000000))
curl_begin=$(date +%s%N)
(cd "$work" && mkdir -p curl && cd curl && curl -s --remote-name-all $(for i in $(seq 0 199); do printf 'http://127.0.0.1:%s/c%s.bin ' "$peer_port" "$i"; done))
curl_ms=$((($(date +%s%N) - curl_begin) / 1000000))
if [ "$empty_ms" = none ] || [ "$digest_ms" = none ] || [ "$download_ms" = none ]; then
  line "hot update: digest 1,000 files, 50 MB (md5sum)" "" "not measured: the page did not load" "-" lower
  line "hot update: download 200 changed files (curl)" "" "not measured: the page did not load" "-" lower
else
  line "hot update: digest 1,000 files, 50 MB (md5sum)" "ms" \
    "$(python3 -c "print(max($digest_ms - $empty_ms, 0))")" "$md5_ms" lower
  line "hot update: download 200 changed files (curl)" "ms" \
    "$(python3 -c "print(max($download_ms - $empty_ms, 0))")" "$curl_ms" lower
fi
