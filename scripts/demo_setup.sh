#!/usr/bin/env bash
# The installation part of the demonstration: quarnix-setup --unattended installs the suite in
# $1/install (the registry named by QUARNIX_REGISTRY) from an answer file, with the
# administration pages, and the Sentrel off for the first steps; then the registry values, the
# Admin.ini entries, the virtual directories and start-menu entries it wrote. Sourced by
# demo_steps.sh, whose step and show helpers it uses.
demo=$1
install=$demo/install
vendor='HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix'

step "Installing with quarnix-setup --unattended"
printf 'demo-admin-pass\n' > "$demo/admin-password"
chmod 600 "$demo/admin-password"
cat > "$demo/answers.ini" <<INI
[Setup]
InstallationPath=$install
AdminPasswordFile=$demo/admin-password
AdminPages=1
ApplicationsFolder=$demo/applications
EnableSentrel=0
INI
show cat "$demo/answers.ini"
show quarnix-setup --unattended "$demo/answers.ini"

step "What it wrote: the registry values, Admin.ini, the virtual directories, the start menu"
show quarnix-reg query "$vendor"
show quarnix-reg query 'HKEY_CLASSES_ROOT\QelZIP.ZIP\CLSID'
show quarnix-reg query 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quarnix'
show cat "$install/Admin.ini" "$install/WebServer.ini"
show ls "$demo/applications/Quarnix"

step "A bad answer file stops before anything is written"
printf '[Setup]\nAdminPassword=in-the-clear\n' > "$demo/bad-answers.ini"
show quarnix-setup --unattended "$demo/bad-answers.ini"

step "Installing again changes nothing"
cp "$install/Admin.ini" "$demo/Admin.ini.first"
quarnix-setup --unattended "$demo/answers.ini" > /dev/null
show cmp "$demo/Admin.ini.first" "$install/Admin.ini"
