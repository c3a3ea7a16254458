#!/usr/bin/env bash
# Measures the page server under load and prints the figures docs/benchmarks.md records:
# requests per second (wrk, 16 connections) for a page that writes "hello" and a page that
# lists a one-entry archive through QelZIP, served by quarnix-fcgi behind nginx, by PHP-FPM
# behind the same nginx (the equivalent hello.php), and by quarnix-web alone.
#   usage: scripts/bench_web.sh [SECONDS] [ROUNDS]   (each wrk run's length, default 10;
#                                                     rounds, default 3)
#   NGINX_WORKERS: nginx's worker_processes, "auto" (one per core, as Debian's nginx.conf has
#   it) by default; with 1, nginx itself is the limit on a two-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-10}
rounds=${2:-3}
nginx_workers=${NGINX_WORKERS:-auto}

build=build-web-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF \
  -DQUARNIX_BENCH=OFF >/dev/null
cmake --build "$build" -j2

results=$root/$build/web-results
install_dir=$results/install
rm -rf "$results"
mkdir -p "$results/site" "$results/nginx" "$results/php"
chmod 755 "$results"
cmake --install "$build" --prefix "$install_dir" >/dev/null
export QUARNIX_REGISTRY=$results/registry.db
"$install_dir/bin/regsvr32" -s "$install_dir/DLLs/QelZIP.so"
printf 'one entry\n' >"$results/site/a.txt"
"$install_dir/bin/qelzip" zip --zipfile "$results/site/one.zip" --use-path 0 \
  --add "$results/site/a.txt"
printf '[Sites]\nDefault=%s\n' "$results/site" >"$install_dir/WebServer.ini"
printf 'hello' >"$results/site/hello.asp"
printf '<?php echo "hello";' >"$results/site/hello.php"
cat >"$results/site/list.asp" <<'ASP'
<% var zip = Server.CreateObject("QelZIP.ZIP"); zip.ZipFile = Server.MapPath("one.zip");
var entries = zip.List();
for (var e = new Enumerator(entries); !e.atEnd(); e.moveNext()) Response.Write(e.item().Name + "\n"); %>
ASP
chmod -R o+rX "$results"

port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
fcgi_port=$(port); php_port=$(port); nginx_fcgi=$(port); nginx_php=$(port); web_port=$(port)

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

"$install_dir/bin/quarnix-fcgi" --listen "127.0.0.1:$fcgi_port" --workers 8 >"$results/fcgi.log" 2>&1 &
pids+=($!)
"$install_dir/bin/quarnix-web" --listen "127.0.0.1:$web_port" --workers 8 >"$results/web.log" 2>&1 &
pids+=($!)
cat >"$results/php/php-fpm.conf" <<CONF
[global]
pid = $results/php/php-fpm.pid
error_log = $results/php/error.log
daemonize = no
[www]
user = nobody
group = nogroup
listen = 127.0.0.1:$php_port
pm = static
pm.max_children = 8
CONF
php_fpm=$(ls /usr/sbin/php-fpm* | head -n 1)
"$php_fpm" -R -F -y "$results/php/php-fpm.conf" &
pids+=($!)
cat >"$results/nginx/nginx.conf" <<CONF
daemon off;
worker_processes $nginx_workers;
pid $results/nginx/nginx.pid;
error_log $results/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $results/nginx;
  server {
    listen 127.0.0.1:$nginx_fcgi;
    location / { include /etc/nginx/fastcgi_params; fastcgi_pass 127.0.0.1:$fcgi_port; }
  }
  server {
    listen 127.0.0.1:$nginx_php;
    root $results/site;
    location / {
      include /etc/nginx/fastcgi_params;
      fastcgi_param SCRIPT_FILENAME \$document_root\$fastcgi_script_name;
      fastcgi_pass 127.0.0.1:$php_port;
    }
  }
}
CONF
nginx -c "$results/nginx/nginx.conf" -p "$results/nginx" &
pids+=($!)
sleep 2

# Every setup is measured once per round, the rounds one after another, so that a change in the
# machine's load falls on all of them alike; the median of the rounds is printed.
names=("hello: nginx + quarnix-fcgi" "hello: nginx + PHP-FPM" "hello: quarnix-web"
       "QelZIP list: nginx + quarnix-fcgi" "QelZIP list: quarnix-web")
urls=("http://127.0.0.1:$nginx_fcgi/hello.asp" "http://127.0.0.1:$nginx_php/hello.php"
      "http://127.0.0.1:$web_port/hello.asp" "http://127.0.0.1:$nginx_fcgi/list.asp"
      "http://127.0.0.1:$web_port/list.asp")
for i in "${!urls[@]}"; do
  printf '%-34s answers: %s\n' "${names[$i]}" "$(curl -sS "${urls[$i]}" | head -c 20 | tr '\n' ' ')"
done
# Beside the rate, the CPU time the serving process spends per request (PHP-FPM: its master
# and children), which the other processes' load moves far less.
servers=("${pids[0]}" "${pids[2]}" "${pids[1]}" "${pids[0]}" "${pids[1]}")
cpu_ticks() {  # PID: user + system clock ticks of the process and its children
  local total=0 pid fields
  for pid in "$1" $(pgrep -P "$1" || true); do
    read -r -a fields <"/proc/$pid/stat"
    total=$((total + fields[13] + fields[14]))
  done
  echo "$total"
}
declare -A rates cpus
for round in $(seq "$rounds"); do
  for i in "${!urls[@]}"; do
    before=$(cpu_ticks "${servers[$i]}")
    output=$(wrk -t2 -c16 -d"${seconds}s" "${urls[$i]}")
    after=$(cpu_ticks "${servers[$i]}")
    rates[$i]+="$(echo "$output" | awk '/Requests\/sec/ {print $2}') "
    cpus[$i]+="$(echo "$output" | awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" \
      '/requests in/ {printf "%.1f", t / hz / $1 * 1e6}') "
  done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
php=$(echo "${rates[1]}" | median)
php_cpu=$(echo "${cpus[1]}" | median)
echo "wrk -t2 -c16 -d${seconds}s, $rounds rounds, nginx worker_processes $nginx_workers," \
  "load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!urls[@]}"; do
  rate=$(echo "${rates[$i]}" | median)
  cpu=$(echo "${cpus[$i]}" | median)
  printf '%-34s %9s req/s (%.2f of PHP-FPM hello; rounds: %s)  %6s us CPU/request (%.2f of PHP-FPM; rounds: %s)\n' \
    "${names[$i]}" "$rate" "$(awk -v a="$rate" -v b="$php" 'BEGIN { print a / b }')" "${rates[$i]}" \
    "$cpu" "$(awk -v a="$cpu" -v b="$php_cpu" 'BEGIN { print a / b }')" "${cpus[$i]}"
done
