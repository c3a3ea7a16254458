# The administration component's part of the demonstration, sourced by demo_steps.sh after the
# ASP steps: it uses their step and show, the installation in $install, the registry key in
# $vendor, the two sites in $sites (the blog may only List and Extract with QelZIP) and
# start_web/stop_web. The shipped pages of the installation's Admin folder, the only folder whose
# pages QelQuarnixBox serves, are driven as a browser drives them: curl keeps the session's
# cookie and sends each form with the session's request token.
step "The administration component: registered; setup stored the administrator password encrypted"
show regsvr32 "$install/DLLs/QelQuarnixBox.so"
show quarnix-reg query "$vendor" --value LoginPassword

step "The administration pages under quarnix-web: a login, and the password changed on the password page"
start_web
admin=$web_url/QuarnixAdmin
jar=$demo/admin-cookies.txt
# The password setup was given, as a form field without its line end; never printed.
tr -d '\r\n' < "$demo/admin-password" > "$demo/admin-password.field"
chmod 600 "$demo/admin-password.field"
# Posts a form of the administration pages with the session's cookie and request token; prints
# the status and the page the visitor is sent on to.
admin_post() {
  local page=$1
  shift
  curl -sS -b "$jar" -c "$jar" -o /dev/null -w '%{http_code} -> %{redirect_url}\n' \
    --data-urlencode "Token=$token" "$@" "$admin/$page"
}
# The notice an administration page shows after an action.
admin_notice() {
  curl -sS -b "$jar" -c "$jar" "$admin/$1" | sed -n 's/.*<p class="notice" id="notice">\([^<]*\)<.*/\1/p'
}
token=
show admin_post index.asp --data-urlencode "LoginPassword@$demo/admin-password.field"
token=$(curl -sS -b "$jar" -c "$jar" "$admin/dsp_password.asp" |
  sed -n 's/.*name="Token" value="\([0-9a-f]*\)".*/\1/p' | head -n 1)
echo "(the session's request token is ${#token} hexadecimal digits)"
show admin_post act_password.asp --data-urlencode "OldPassword@$demo/admin-password.field" \
  --data-urlencode "NewPassword=Harbour 7" --data-urlencode "ConfirmPassword=Harbour 7"
show admin_notice dsp_password.asp
show quarnix-reg query "$vendor" --value LoginPassword
step "The same form without the session's token is refused"
show curl -sS -b "$jar" -c "$jar" -o /dev/null -w '%{http_code}\n' \
  --data-urlencode "OldPassword=Harbour 7" --data-urlencode "NewPassword=x" \
  --data-urlencode "ConfirmPassword=x" "$admin/act_password.asp"

step "Logging in from the Admin folder's index page: a wrong password, then the right one"
show quarnix-asp "$install/Admin/index.asp" --form "LoginPassword=harbour+7"
show quarnix-asp "$install/Admin/index.asp" --form "LoginPassword=Harbour+7"

step "The same page copied into a site's folder is refused by the administration gate"
cp "$install/Admin/index.asp" "$install/Admin/admin.inc" "$sites/blog/"
show quarnix-asp "$sites/blog/index.asp" --form "LoginPassword=Harbour+7"

step "A policy change on the sites page turns a refused QelZIP call into an allowed one"
show qelzip --page "$sites/blog/index.asp" unzip --zipfile "$sites/blog/posts.zip" --target "$sites/blog/out"
show admin_post act_site.asp --data-urlencode "IsNew=0" --data-urlencode "SiteName=blog" \
  --data-urlencode "SitePath=$sites/blog" --data-urlencode "Components=QelZIP" \
  --data-urlencode "Methods_QelZIP=List" --data-urlencode "Methods_QelZIP=Extract" \
  --data-urlencode "Methods_QelZIP=UnZip"
show admin_notice dsp_sites.asp
show sed -n '/^\[blog\]/,$p' "$install/WebSite.ini"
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
# The servers as the mail page shows them, then its Verify button for each of two servers.
curl -sS -b "$jar" -c "$jar" "$admin/dsp_mail.asp" | grep -o '<tr><th>[^<]*</th><td>[^<]*</td></tr>' |
  sed 's/<tr><th>\([^<]*\)<\/th><td>\([^<]*\)<\/td><\/tr>/\1: \2/'
for server in "127.0.0.1:$port" 127.0.0.1:1; do
  show admin_post act_mail.asp --data-urlencode "Action=VerifySMTP" --data-urlencode "Server=$server"
  show admin_notice dsp_mail.asp
done
kill "$responder"
wait "$responder" 2>/dev/null
echo "(the SMTP responder is stopped)"
show admin_post act_logout.asp
stop_web
