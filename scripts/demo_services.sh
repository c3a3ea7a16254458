# The administration component's service control and update notices, sourced by demo_steps.sh
# after the script host's steps: it uses their step and show, $demo, $install and $vendor.
# A stand-in QelSMTP mail service runs under a runit supervisor of the demonstration's own, and
# a small HTTP server on 127.0.0.1 stands in for the update server; both are stopped at the end.
step "Service control: a stand-in QelSMTP mail service under a runit supervisor of its own"
runit=$demo/runit
mkdir -p "$runit/sv/QelSMTP" "$runit/service"
cat > "$runit/sv/QelSMTP/run" <<'RUN'
#!/bin/sh
# The stand-in mail service: it only stays up until it is stopped.
exec sleep 2147483647
RUN
chmod +x "$runit/sv/QelSMTP/run"
ln -s "$runit/sv/QelSMTP" "$runit/service/QelSMTP"
runsvdir "$runit/service" >/dev/null 2>&1 &
runsvdir_pid=$!
stop_demo_supervisor() {
  kill -HUP "$runsvdir_pid" 2>/dev/null  # runsvdir stops every runsv, each its service
  wait "$runsvdir_pid" 2>/dev/null
  for _ in $(seq 100); do sv status "$runit/sv/QelSMTP" >/dev/null 2>&1 || break; sleep 0.1; done
}
trap stop_demo_supervisor EXIT
for _ in $(seq 100); do sv status "$runit/sv/QelSMTP" >/dev/null 2>&1 && break; sleep 0.1; done
show quarnix-reg add "$vendor" --value ServiceDefinitionsFolder --type REG_SZ --data "$runit/sv"
show quarnix-reg add "$vendor" --value SupervisedServicesFolder --type REG_SZ --data "$runit/service"
show regsvr32 "$install/DLLs/QelQuarnixBox.so"

# An administration page of the demonstration's own: ?service=NAME[&action=WORD][&startup=WORD]
cat > "$install/Admin/act_service.asp" <<'ASP'
<%@ Language="JScript" %>
<%
var box = Server.CreateObject("QelQuarnixBox.QuarnixBox");
var name = String(Request.QueryString("service"));
function Report(what) {
  Response.Write(what + ": " + (box.IsError == 0 ? "done" : "failed: " + box.ErrorReason) + "\n");
}
if (Request.QueryString("action").Count > 0) {
  box.SetServiceStatus(name, String(Request.QueryString("action")));
  Report("SetServiceStatus " + Request.QueryString("action"));
}
if (Request.QueryString("startup").Count > 0) {
  box.SetServiceStartup(name, String(Request.QueryString("startup")));
  Report("SetServiceStartup " + Request.QueryString("startup"));
}
var status = box.GetServiceStatus(name);
Response.Write("GetServiceStatus: " + (box.IsError == 0 ? status.Value : box.ErrorReason) + "\n");
var startup = box.GetServiceStartup(name);
Response.Write("GetServiceStartup: " + (box.IsError == 0 ? startup.Value : box.ErrorReason) + "\n");
%>
ASP
show sed -n '8,11p' "$install/Admin/act_service.asp"
page=$install/Admin/act_service.asp
# A process counts as running once it has stayed up for a second; until then it is starting.
for _ in $(seq 100); do
  quarnix-asp "$page" --query "service=QelSMTP" | grep -q "GetServiceStatus: Start" && break
  sleep 0.1
done
show quarnix-asp "$page" --query "service=QelSMTP"
for action in Stop Start Pause Continue; do
  step "Service control: $action QelSMTP"
  show quarnix-asp "$page" --query "service=QelSMTP&action=$action"
  show cat "$runit/sv/QelSMTP/supervise/stat"
done
step "Service control: QelSMTP stopped and switched to manual start (runit's down file)"
show quarnix-asp "$page" --query "service=QelSMTP&startup=Manual&action=Stop"
show ls "$runit/sv/QelSMTP"
step "Service control: a name that leaves the services folder is no service"
show quarnix-asp "$page" --query "service=../sv/QelSMTP"
# The page checks neither a login nor a token: it leaves the Admin folder before a web server
# serves that folder.
rm "$page"
stop_demo_supervisor
trap - EXIT

step "Update notices: a login with a wrong password, refused, still files what the update server sends into Admin.ini"
python3 - "$demo/update-server.port" "$demo/update-server.log" <<'PY' &
import http.server, sys

class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with open(sys.argv[2], "a") as log:
            log.write(self.requestline + "\n")
        body = b"QelZIP=QelZIP 1.1 is out&AMP;QelMX=QelMX finds mail exchangers, try it"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as port:
    port.write(str(server.server_port))
server.serve_forever()
PY
update_server_pid=$!
for _ in $(seq 100); do [ -s "$demo/update-server.port" ] && break; sleep 0.1; done
show quarnix-reg add "$vendor" --value UpdateServer --type REG_SZ --data "127.0.0.1:$(cat "$demo/update-server.port")"
show quarnix-reg add "$vendor" --value UpdateInformation --type REG_DWORD --data 1
show quarnix-reg add "$vendor" --value NewInformation --type REG_DWORD --data 1
printf '[Versions]\nQelZIP=1.0\n' >> "$install/Admin.ini"
show quarnix-asp "$install/Admin/index.asp" --form "LoginPassword=wrong"
show cat "$demo/update-server.log"
show sed -n '/^\[Versions\]/,$p' "$install/Admin.ini"
kill "$update_server_pid"
wait "$update_server_pid" 2>/dev/null
