#!/usr/bin/env bash
# The mail-service part of the demonstration: quarnix-setup --unattended sets the QelSMTP mail
# service up in simple mode below the demonstration's folder (section QelSMTP, MailRoot), then
# again with the network-share account given, and the settings it stored are shown, the account
# as the encrypted bytes the registry holds. Sourced by demo_steps.sh, whose step and show
# helpers it uses; $demo is the demonstration's folder.
install=$demo/install
vendor='HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix'

step "The mail service in simple mode: its folders below one root, every other setting by default"
printf 'demo-admin-pass\n' > "$demo/admin-password"
chmod 600 "$demo/admin-password"
# An answer file $1 with the installation's answers and the section QelSMTP of the rest.
mail_answers() {
  local file=$1
  shift
  printf '[Setup]\nInstallationPath=%s\nAdminPasswordFile=%s\nApplicationsFolder=%s\n' \
    "$install" "$demo/admin-password" "$demo/applications" > "$file"
  printf 'EnableSentrel=0\n[QelSMTP]\n' >> "$file"
  printf '%s\n' "$@" >> "$file"
}
mail_answers "$demo/mail-answers.ini" "MailRoot=$demo/mail"
show cat "$demo/mail-answers.ini"
show quarnix-setup --unattended "$demo/mail-answers.ini"
show find "$demo/mail" -type d
show quarnix-reg query "$vendor"

step "A mail root that cannot be made stops the installation with the page's message"
printf 'in the way\n' > "$demo/not-a-folder"
mail_answers "$demo/bad-mail-answers.ini" "MailRoot=$demo/not-a-folder"
show quarnix-setup --unattended "$demo/bad-mail-answers.ini"

step "The advanced values instead: the network-share account is stored encrypted"
mail_answers "$demo/account-answers.ini" UserName=mailer Password=share-pass \
  "MailServersInfo=relay.example.net:2525;backup.example.net"
show cat "$demo/account-answers.ini"
show quarnix-setup --unattended "$demo/account-answers.ini"
show quarnix-reg query "$vendor" --value UserName
show quarnix-reg query "$vendor" --value Password
show quarnix-reg query "$vendor" --value MailServersInfo
