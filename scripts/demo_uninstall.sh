#!/usr/bin/env bash
# The demonstration's ending, run by demo_steps.sh: quarnix-uninstall removes QelZIP, then the
# whole installation, and the registry, Admin.ini and the folder show what went.
set -uo pipefail
demo=$1
install=$demo/install
vendor='HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix'

step() { printf '\n== %s\n' "$*"; }
show() { printf '$ %s\n' "$*"; "$@"; echo "(exit $?)"; }

# What setup leaves for an installed QelZIP besides its library: its vendor subkey, its
# Admin.ini entries, custom tags and examples, and the system's uninstall entry.
quarnix-reg add "$vendor\\QelZIP" >/dev/null
quarnix-reg add 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quarnix' \
  --value DisplayName --type REG_SZ --data Quarnix >/dev/null
cat >> "$install/Admin.ini" <<INI
Default=QelZIP,QelMX
[AllMethods]
QelZIP=Zip,UnZip,List,Extract,Delete
QelMX=Lookup
[Versions]
QelZIP=1.0
QelMX=2.1
INI
mkdir -p "$install/CustomTags" "$install/Examples/ASP/QelZIP"
printf '<cfzip>\n' > "$install/CustomTags/zip.cfm"
printf '<%% ZIP example %%>\n' > "$install/Examples/ASP/QelZIP/zip.asp"

step "Uninstalling the component QelZIP"
show quarnix-reg query "$vendor"
show cat "$install/Admin.ini"
show ls "$install/DLLs" "$install/CustomTags" "$install/Examples/ASP"
show quarnix-uninstall components QelZIP --yes
show quarnix-reg query "$vendor"
show quarnix-reg query 'HKEY_CLASSES_ROOT\QelZIP.ZIP'
show cat "$install/Admin.ini"
show ls "$install/DLLs" "$install/CustomTags" "$install/Examples/ASP"

step "Uninstalling the whole installation"
# The installation's own programs go with it; keep quarnix-reg to look afterwards.
mkdir -p "$demo/kept"
cp "$install/bin/quarnix-reg" "$demo/kept/"
show quarnix-uninstall complete --yes
show "$demo/kept/quarnix-reg" query "$vendor"
show "$demo/kept/quarnix-reg" query 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quarnix'
show ls "$install"
