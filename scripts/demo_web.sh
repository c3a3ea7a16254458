# The page server's part of the demonstration, sourced by demo_steps.sh: quarnix-web serves the
# installation's virtual directories (QuarnixAdmin, QuarnixExamples, added to WebServer.ini by
# the installer) on 127.0.0.1; curl asks for the administration pages and an example page;
# the server is stopped again.
step "The web server: quarnix-web serves the installation's virtual directories on 127.0.0.1"
show cat "$install/WebServer.ini"
start_web
echo "Administration pages: $web_url/QuarnixAdmin/"
echo "An example page:      $web_url/QuarnixExamples/ASP/index.htm"
show curl -sS -i "$web_url/QuarnixAdmin/"
show curl -sS -o /dev/null -w '%{http_code} %{content_type}\n' "$web_url/QuarnixExamples/ASP/index.htm"
step "A page without a login is sent to the login page; a path climbing out of the folder is refused"
show curl -sS -o /dev/null -w '%{http_code} -> %{redirect_url}\n' "$web_url/QuarnixAdmin/dsp_sites.asp"
show curl -sS --path-as-is -o /dev/null -w '%{http_code}\n' "$web_url/QuarnixAdmin/%2e%2e/Admin.ini"
stop_web
