# The page server's part of the demonstration, sourced by demo_steps.sh: quarnix-web serves the
# installation's virtual directories (QuarnixAdmin, QuarnixExamples, added to WebServer.ini by
# the installer) on 127.0.0.1; curl asks for the administration pages and an example page;
# the server is stopped again. Started as root, the server becomes nobody once it listens, so
# the demonstration's folder is opened for reading.
step "The web server: quarnix-web serves the installation's virtual directories on 127.0.0.1"
show cat "$install/WebServer.ini"
[ "$(id -u)" -ne 0 ] || chmod o+rx "$demo"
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
echo "Administration pages: $web_url/QuarnixAdmin/"
echo "An example page:      $web_url/QuarnixExamples/ASP/index.htm"
show curl -sS -i "$web_url/QuarnixAdmin/"
show curl -sS -o /dev/null -w '%{http_code} %{content_type}\n' "$web_url/QuarnixExamples/ASP/index.htm"
step "A page without a login is sent to the login page; a path climbing out of the folder is refused"
show curl -sS -o /dev/null -w '%{http_code} -> %{redirect_url}\n' "$web_url/QuarnixAdmin/dsp_sites.asp"
show curl -sS --path-as-is -o /dev/null -w '%{http_code}\n' "$web_url/QuarnixAdmin/%2e%2e/Admin.ini"
kill "$web_pid"
wait "$web_pid"
echo "quarnix-web stopped (exit $?)"
