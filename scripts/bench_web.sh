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
seconds=${1:-10}
rounds=${2:-3}

source scripts/bench_web_setup.sh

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
