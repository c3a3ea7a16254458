#!/usr/bin/env bash
# The demonstration itself, run by demo.sh against an installed suite in $1/install, with the
# registry file named by QUARNIX_REGISTRY. Every command is printed, then its output and exit
# status; refusals are part of the show, so a failing command does not stop it.
set -uo pipefail
demo=$1
install=$demo/install
vendor='HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix'

step() { printf '\n== %s\n' "$*"; }
show() { printf '$ %s\n' "$*"; "$@"; echo "(exit $?)"; }

source "$(dirname "$0")/demo_setup.sh" "$demo"
. "$(dirname "$0")/demo_web_server.sh"

step "Zipping a folder, listing the archive, unzipping it beside a file it already holds"
work=$demo/work
mkdir -p "$work/report/notes" "$work/out"
printf 'Quarterly figures\n' > "$work/report/summary.txt"
printf 'First note\n' > "$work/report/notes/one.txt"
printf 'An older summary\n' > "$work/out/summary.txt"
show qelzip zip --zipfile "$work/report.zip" --add-folder "$work/report" --use-path 0
show qelzip list --zipfile "$work/report.zip"
show qelzip unzip --zipfile "$work/report.zip" --target "$work/out" --name-conflict MAKEUNIQUE
show ls "$work/out"
show cat "$work/out/summary.txt" "$work/out/summary0.txt"

step "A failing call: the archive does not exist"
show qelzip list --zipfile "$work/missing.zip"

. "$(dirname "$0")/demo_mail.sh"

step "The Sentrel: two sites with their own folders and policies"
sites=$demo/sites
mkdir -p "$sites/shop" "$sites/blog/out"
printf 'Catalogue\n' > "$sites/shop/catalogue.txt"
printf 'Post\n' > "$sites/blog/post.txt"
qelzip zip --zipfile "$sites/shop/catalogue.zip" --add "$sites/shop/catalogue.txt" --use-path 0 >/dev/null
qelzip zip --zipfile "$sites/blog/posts.zip" --add "$sites/blog/post.txt" --use-path 0 >/dev/null
cat > "$install/Admin.ini" <<INI
[Settings]
Installed=QelZIP
Applied=QelZIP
INI
cat > "$install/WebSite.ini" <<INI
[Path]
shop=$sites/shop
blog=$sites/blog
[Security]
shop=QelZIP
blog=QelZIP
[shop]
QelZIP=All
[blog]
QelZIP=List,Extract
INI
show cat "$install/Admin.ini" "$install/WebSite.ini"
show quarnix-reg add "$vendor" --value EnableSentrel --type REG_DWORD --data 1

step "Allowed: a page of the shop lists its own archive"
show qelzip --page "$sites/shop/index.asp" list --zipfile "$sites/shop/catalogue.zip"

step "Refused for its method: the blog may only List and Extract"
show qelzip --page "$sites/blog/index.asp" unzip --zipfile "$sites/blog/posts.zip" --target "$sites/blog/out"

step "Refused for its path: the blog reaches into the shop's folder"
show qelzip --page "$sites/blog/index.asp" list --zipfile "$sites/shop/catalogue.zip"

step "Refused for climbing out with /.."
show qelzip --page "$sites/blog/index.asp" list --zipfile "$sites/blog/../shop/catalogue.zip"

step "Refused outside any page while the Sentrel applies"
show qelzip list --zipfile "$sites/shop/catalogue.zip"
. "$(dirname "$0")/demo_asp.sh"
. "$(dirname "$0")/demo_admin.sh"
. "$(dirname "$0")/demo_services.sh"
. "$(dirname "$0")/demo_web.sh"
bash "$(dirname "$0")/demo_uninstall.sh" "$demo"
