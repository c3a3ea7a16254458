# quarnix-web for the demonstration, sourced by demo_steps.sh: start_web serves the installation
# in $install on a free port of 127.0.0.1 and sets $web_url; stop_web stops it again. Started
# as root, the server becomes nobody once it listens; its pages read the installation and write
# the policy files and the registry (whose folder, $demo, also holds SQLite's journal), so those
# are handed to nobody first.
start_web() {
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$demo" "$QUARNIX_REGISTRY"*
    chown -R nobody "$install"
  fi
  web_log=$demo/quarnix-web.log
  quarnix-web --listen 127.0.0.1:0 --installation "$install" > "$web_log.out" 2> "$web_log" &
  web_pid=$!
  for _ in $(seq 1 100); do
    grep -q 'http://' "$web_log.out" 2>/dev/null && break
    sleep 0.1
  done
  cat "$web_log.out"
  web_url=$(grep -o 'http://[^ ]*' "$web_log.out" | head -n 1)
  web_url=${web_url%/}
}

stop_web() {
  kill "$web_pid"
  wait "$web_pid"
  echo "quarnix-web stopped (exit $?)"
}
