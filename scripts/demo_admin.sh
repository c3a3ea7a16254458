# The administration component's part of the demonstration, sourced by demo_steps.sh after the
# ASP steps: it uses their step and show, the installation in $install, the registry key in
# $vendor and the two sites in $sites (the blog may only List and Extract with QelZIP).
# The pages of this part are written into the installation's Admin folder, the only folder
# whose pages QelQuarnixBox serves.
step "The administration component: registered, and the administrator password stored encrypted"
show regsvr32 "$install/DLLs/QelQuarnixBox.so"
cat > "$install/Admin/act_password.asp" <<'ASP'
<%@ Language="JScript" %>
<%
var box = Server.CreateObject("QelQuarnixBox.QuarnixBox");
box.ChangePasswordEx(String(Request.Form("NewPassword")));
Response.Write("ChangePasswordEx: IsError " + box.IsError + "\n");
%>
ASP
show quarnix-asp "$install/Admin/act_password.asp" --form "NewPassword=Harbour+7"
show quarnix-reg query "$vendor" --value LoginPassword

step "Logging in from the Admin folder's index page: a wrong password, then the right one"
show quarnix-asp "$install/Admin/index.asp" --form "LoginPassword=harbour+7"
show quarnix-asp "$install/Admin/index.asp" --form "LoginPassword=Harbour+7"

step "The same page copied into a site's folder is refused by the administration gate"
cp "$install/Admin/index.asp" "$install/Admin/admin.inc" "$sites/blog/"
show quarnix-asp "$sites/blog/index.asp" --form "LoginPassword=Harbour+7"

step "A policy change through the component turns a refused QelZIP call into an allowed one"
cat > "$install/Admin/act_policy.asp" <<'ASP'
<%@ Language="JScript" %>
<%
var box = Server.CreateObject("QelQuarnixBox.QuarnixBox");
var site = String(Request.Form("Site"));
box.Write("WebSite.ini", site, "QelZIP", String(Request.Form("Methods")), 0);
Response.Write("Write: IsError " + box.IsError + "\n");
Response.Write(site + " may call QelZIP's " + box.ReturnValue("WebSite.ini", site, "QelZIP").Value + "\n");
%>
ASP
show qelzip --page "$sites/blog/index.asp" unzip --zipfile "$sites/blog/posts.zip" --target "$sites/blog/out"
show quarnix-asp "$install/Admin/act_policy.asp" --form "Site=blog&Methods=List,Extract,UnZip"
show qelzip --page "$sites/blog/index.asp" unzip --zipfile "$sites/blog/posts.zip" --target "$sites/blog/out"
show ls "$sites/blog/out"

step "The mail service's servers: GetSMTP, and VerifySMTP against a local responder"
# A one-connection-at-a-time SMTP responder on 127.0.0.1: greets with 220, answers HELO with 250.
port_file=$demo/smtp-responder.port
rm -f "$port_file"
python3 - "$port_file" <<'PY' &
import os, socket, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
while True:
    connection, _ = listener.accept()
    connection.sendall(b"220 demo.example ESMTP ready\r\n")
    line = b""
    while not line.endswith(b"\n"):
        chunk = connection.recv(1024)
        if not chunk:
            break
        line += chunk
    connection.sendall(b"250 demo.example greets you\r\n")
    connection.close()
PY
responder=$!
for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(cat "$port_file")
echo "(an SMTP responder listens on 127.0.0.1:$port)"
show quarnix-reg add "$vendor" --value MailServersInfo --type REG_SZ \
  --data " mx1.example.org ; 127.0.0.1:$port ; mx3.example.org;mx4.example.org"
cat > "$install/Admin/dsp_mail.asp" <<'ASP'
<%@ Language="JScript" %>
<%
var box = Server.CreateObject("QelQuarnixBox.QuarnixBox");
var parts = ["First", "Second", "Others"];
for (var i = 0; i < parts.length; i++) {
  Response.Write("GetSMTP(" + parts[i] + "): " + box.GetSMTP(parts[i]).Value + "\n");
}
var servers = [box.GetSMTP("Second").Value, "127.0.0.1:1"];
for (var i = 0; i < servers.length; i++) {
  box.VerifySMTP(servers[i]);
  Response.Write("VerifySMTP(" + servers[i] + "): IsError " + box.IsError + ", " + box.ErrorReason + "\n");
}
%>
ASP
show quarnix-asp "$install/Admin/dsp_mail.asp"
kill "$responder"
wait "$responder" 2>/dev/null
echo "(the SMTP responder is stopped)"
