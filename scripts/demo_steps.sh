#!/usr/bin/env bash
# The demonstration itself, run by demo.sh against an installed suite in the folder $1.
set -uo pipefail
demo=$1
vendor='HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix'

step() { printf '\n== %s\n' "$*"; }
show() { printf '$ %s\n' "$*"; "$@"; echo "(exit $?)"; }

step "The settings store: the vendor key and its values"
show quarnix-reg add "$vendor" --value InstallationPath --type REG_SZ --data "$demo/install"
show quarnix-reg add "$vendor" --value EnableSentrel --type REG_DWORD --data 1
show quarnix-reg query "$vendor" --value InstallationPath
show quarnix-reg query "hkey_local_machine\\software\\halvorn\\quarnix" --value EnableSentrel
show quarnix-reg query "$vendor"
