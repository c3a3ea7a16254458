#!/usr/bin/env bash
# Measures what slow clients take from a normal one: wrk's rate (16 connections) for the hello
# page while SLOW connections trickle their requests (scripts/slow_clients.py: a header line
# every 2 s, never the end), as a share of its rate without them, for quarnix-web, for
# quarnix-fcgi behind nginx (slow clients at nginx, and slow FastCGI connections straight at
# quarnix-fcgi), and for PHP-FPM behind the same nginx (the same two ways); the set-up is
# bench_web.sh's.
#   usage: scripts/bench_web_slow_clients.sh [SECONDS] [ROUNDS] [SLOW]   (each wrk run's
#          length, default 10, at most 570; rounds, default 3; slow connections, default 200)
# The slow connections are opened anew before each run with them and closed after it, so that
# for a run of up to about 15 s they stay within the servers' header deadline (20 s); one
# closed anyway is opened again at once, and the count of those is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
rounds=${2:-3}
slow=${3:-200}
source scripts/bench_web_setup.sh

# Each measured setup: its name, wrk's URL, where the slow clients go ("" for none, else
# "PORT" for HTTP or "PORT --fastcgi") and, for a run with them, the run without them it is
# compared with.
names=("hello: quarnix-web" "  with slow HTTP clients at quarnix-web"
       "hello: nginx + quarnix-fcgi" "  with slow HTTP clients at nginx"
       "  with slow FastCGI clients at quarnix-fcgi"
       "hello: nginx + PHP-FPM" "  with slow HTTP clients at nginx"
       "  with slow FastCGI clients at PHP-FPM")
urls=("http://127.0.0.1:$web_port/hello.asp" "http://127.0.0.1:$web_port/hello.asp"
      "http://127.0.0.1:$nginx_fcgi/hello.asp" "http://127.0.0.1:$nginx_fcgi/hello.asp"
      "http://127.0.0.1:$nginx_fcgi/hello.asp"
      "http://127.0.0.1:$nginx_php/hello.php" "http://127.0.0.1:$nginx_php/hello.php"
      "http://127.0.0.1:$nginx_php/hello.php")
slow_at=("" "$web_port" "" "$nginx_fcgi" "$fcgi_port --fastcgi" "" "$nginx_php"
         "$php_port --fastcgi")
without=("" 0 "" 2 2 "" 5 5)
for i in 0 2 5; do
  printf '%-44s answers: %s\n' "${names[$i]}" "$(curl -sS "${urls[$i]}" | head -c 20)"
done

slow_log=$results/slow_clients.log
slow_pid=
stop_slow_clients() {
  if [[ -n $slow_pid ]]; then kill "$slow_pid" 2>/dev/null || true; wait "$slow_pid" || true; fi
  slow_pid=
}
trap 'stop_slow_clients; cleanup' EXIT
start_slow_clients() {  # PORT [--fastcgi]: returns once all are open
  python3 scripts/slow_clients.py "$1" "$slow" $((seconds + 30)) ${2:-} >"$slow_log" &
  slow_pid=$!
  for _ in $(seq 300); do
    if grep -q '^ready' "$slow_log"; then return; fi
    sleep 0.1
  done
  echo "the slow clients did not get their connections open" >&2
  exit 1
}

declare -A rates
for round in $(seq "$rounds"); do
  for i in "${!urls[@]}"; do
    held=
    if [[ -n ${slow_at[$i]} ]]; then
      # shellcheck disable=SC2086  # "PORT --fastcgi" is two words
      start_slow_clients ${slow_at[$i]}
      port=${slow_at[$i]%% *}
      held="; connections to :$port at wrk's start: $(ss -Htn state established "( dport = :$port )" | wc -l)"
    fi
    output=$(wrk -t2 -c16 -d"${seconds}s" "${urls[$i]}")
    stop_slow_clients
    rate=$(echo "$output" | awk '/Requests\/sec/ {print $2}')
    rates[$i]+="$rate "
    errors=$(echo "$output" | grep -E 'Socket errors|Non-2xx' | tr -s ' \n' ' ' || true)
    if [[ -n $held ]]; then held+="; $(tail -n 1 "$slow_log")"; fi
    printf 'round %s, %-44s %9s req/s%s%s\n' "$round" "${names[$i]}" "$rate" "$held" \
      "${errors:+; wrk: $errors}"
  done
done

echo "wrk -t2 -c16 -d${seconds}s, $rounds rounds, $slow slow connections (a header line or" \
  "FastCGI parameter every 2 s), nginx worker_processes $nginx_workers," \
  "load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!urls[@]}"; do
  rate=$(echo "${rates[$i]}" | median)
  if [[ -z ${without[$i]} ]]; then
    printf '%-44s %9s req/s (rounds: %s)\n' "${names[$i]}" "$rate" "${rates[$i]}"
    continue
  fi
  base=$(echo "${rates[${without[$i]}]}" | median)
  per_round=$(paste -d' ' <(echo "${rates[$i]}" | tr ' ' '\n' | grep .) \
    <(echo "${rates[${without[$i]}]}" | tr ' ' '\n' | grep .) |
    awk '{printf "%.2f ", $1 / $2}')
  printf '%-44s %9s req/s, %.2f of the rate without them (per round: %s; rounds: %s)\n' \
    "${names[$i]}" "$rate" "$(awk -v a="$rate" -v b="$base" 'BEGIN { print a / b }')" \
    "$per_round" "${rates[$i]}"
done
