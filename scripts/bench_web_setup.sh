# The set-up the page-server benchmarks share (sourced by bench_web.sh and
# bench_web_slow_clients.sh, from the repository's root): a Release build installed under
# build-web-release/web-results, a site with hello.asp, hello.php and list.asp, and running
# quarnix-fcgi, quarnix-web (8 workers each), PHP-FPM (8 children) and nginx in front of both
# FastCGI servers, all on 127.0.0.1; they are stopped when the calling script exits.
#   Sets: install_dir, results, the ports fcgi_port php_port nginx_fcgi nginx_php web_port,
#   pids (quarnix-fcgi, quarnix-web, PHP-FPM, nginx), nginx_workers; defines cpu_ticks, median.
#   NGINX_WORKERS: nginx's worker_processes, "auto" (one per core, as Debian's nginx.conf has
#   it) by default; with 1, nginx itself is the limit on a two-core machine.
root=$PWD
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

cpu_ticks() {  # PID: user + system clock ticks of the process and its children
  local total=0 pid fields
  for pid in "$1" $(pgrep -P "$1" || true); do
    read -r -a fields <"/proc/$pid/stat"
    total=$((total + fields[13] + fields[14]))
  done
  echo "$total"
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
