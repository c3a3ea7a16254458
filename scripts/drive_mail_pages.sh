#!/usr/bin/env bash
# Drives the mail-service pages on a real display, as an administrator would, and checks what
# they stored: advanced mode through all four pages with a refused value, a Verify and one
# Back, and (with the driver) simple mode's mail root page first.
#   drive_mail_pages.sh DRIVER [SCREENS]
#   drive_mail_pages.sh INSTALLATION
# DRIVER shows the pages as GetQelSMTPSettings does (setup_helper/mail_pages/
# mail_pages_view_driver) and prints the stored settings; SCREENS, when given, receives a PNG of
# every page. INSTALLATION is an installed suite: a copy of it is installed with its
# bin/quarnix-setup wizard (the password page, the advanced setup page, then the mail-service
# pages through Quarnix.so's GetQelSMTPSettings). Xvfb runs on a free display, with a scratch
# registry, for the time of the run only. Exit status 77 when Xvfb, xdotool or ImageMagick is
# missing.
set -euo pipefail
target=$1
screens=${2:-}
for tool in Xvfb xdotool import; do
  command -v "$tool" > /dev/null || { echo "drive_mail_pages.sh: $tool is missing" >&2; exit 77; }
done

scratch=$(mktemp -d)
cleanup() {
  [ -n "${driver_pid:-}" ] && kill "$driver_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export QUARNIX_REGISTRY=$scratch/registry.db
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# As in the tests (cmake/QuarnixTest.cmake): LeakSanitizer misreads the thread-local blocks of
# libraries loaded with dlopen at some heap layouts.
export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export HOME=$scratch  # FLTK's folder chooser keeps its preferences there

# Xvfb picks a free display number and tells it through the file descriptor; -noreset keeps it
# serving while one program has ended and the next is starting.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$scratch/display")

# The id of a shown window named $1 other than $2, once there is one.
wait_window() {
  for _ in $(seq 600); do  # a minute: a loaded machine may start a sanitizer build slowly
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      [ "$id" != "${2:-}" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  echo "no window named $1 appeared" >&2
  cat "$scratch"/*.log >&2 || true
  return 1
}

shot() {  # name, window (the whole screen without one)
  [ -n "$screens" ] || return 0
  sleep 0.5  # let the page finish painting
  import -window "${2:-root}" "$screens/$1.png"
}

# Dialog units to pixels of the page, as the UI layer converts them: x × 6 / 4, y × 13 / 8.
click() {  # window, x, y in dialog units (inside the control)
  xdotool mousemove --window "$1" $(( $2 * 6 / 4 )) $(( $3 * 13 / 8 )) click 1
  sleep 0.2
}
type_into() {  # window, x, y, text: replaces the edit box's text
  click "$1" "$2" "$3"
  xdotool key ctrl+a
  xdotool type --delay 10 "$4"
}
open_list() {  # window, x, y: clicks a drop-down list open and waits for the list's window
  local before
  before=$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)
  click "$1" "$2" "$3"
  for _ in $(seq 600); do
    [ "$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)" -gt "$before" ] && return 0
    sleep 0.1
  done
  echo "the list did not open" >&2
  return 1
}
severe() {  # dismisses the "Severe" message box, after a screenshot when asked
  wait_window Severe > /dev/null
  shot "$1"
  xdotool key Return
  sleep 0.3
}
next_page() {  # clicks Next > (or Back with "back") on $1 and waits for the page after it
  if [ "${2:-}" = back ]; then click "$1" 190 204; else click "$1" 240 204; fi
  wait_window "InstallShield Wizard" "$1"
}
finish() {  # waits for the driver, whose output is in $1
  wait "$driver_pid" || { echo "the driver failed:" >&2; cat "$1" >&2; exit 1; }
  driver_pid=
}
expect() {  # log, line
  grep -qxF -- "$2" "$1" || { echo "expected \"$2\" in:" >&2; cat "$1" >&2; exit 1; }
}

# The stored mail-service settings as NAME=VALUE lines (binary values in hexadecimal).
stored_settings() {  # quarnix-reg program
  "$1" query 'HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix' |
    awk 'NF >= 3 { v = $3; for (i = 4; i <= NF; i++) v = v " " $i; print $1 "=" v } NF == 2 { print $1 "=" }'
}

if [ -x "$target/bin/quarnix-setup" ]; then
  # The installer's wizard: the administrator password, no administration pages, then the
  # mail-service pages.
  cp -a "$target" "$scratch/install"
  rm -f "$scratch/install/Admin.ini" "$scratch/install/WebSite.ini" "$scratch/install/WebServer.ini"
  printf '[Setup]\nApplicationsFolder=%s\n' "$scratch/applications" > "$scratch/answers.ini"
  "$scratch/install/bin/quarnix-setup" --answers "$scratch/answers.ini" > "$scratch/advanced.log" 2>&1 &
  driver_pid=$!
  password=$(wait_window "InstallShield Wizard")
  type_into "$password" 120 89 "admin-pass"
  type_into "$password" 120 112 "admin-pass"
  advanced=$(next_page "$password")
  first_mail_page=$(next_page "$advanced")  # "No, Thanks"
else
# Simple mode, Back disabled: the mail root page.
mkdir -p "$scratch/inst"
"$target" simple 0 "$scratch/inst" > "$scratch/simple.log" 2>&1 &
driver_pid=$!
root=$(wait_window "InstallShield Wizard")
shot mail-1-root "$root"
type_into "$root" 189 59 "$scratch/mail/"
click "$root" 240 204
finish "$scratch/simple.log"
expect "$scratch/simple.log" "result 0"
expect "$scratch/simple.log" "MailPath=$scratch/mail/QelSMTP/Spool"
expect "$scratch/simple.log" "MailRecycleBin=$scratch/mail/QelSMTP/RecycleBin"
expect "$scratch/simple.log" "MailThreads=40"
expect "$scratch/simple.log" "HostLoggingFields=0,1,2,3,4,5,6,7,8,9"
expect "$scratch/simple.log" "UserName="
[ -d "$scratch/mail/QelSMTP/Log" ] || { echo "the log folder was not made" >&2; exit 1; }

# Advanced mode, Back enabled.
"$target" advanced 1 > "$scratch/advanced.log" 2>&1 &
driver_pid=$!
first_mail_page=$(wait_window "InstallShield Wizard")
fi

folders=$first_mail_page
type_into "$folders" 189 59 "$scratch/spool"
type_into "$folders" 125 158 "mailer"
type_into "$folders" 279 158 "s3cret"
shot mail-2-folders "$folders"
delivery=$(next_page "$folders")

type_into "$delivery" 90 60 "2"
type_into "$delivery" 90 94 "20"      # out of range
type_into "$delivery" 90 128 "12"
shot mail-3-delivery "$delivery"
click "$delivery" 240 204
severe mail-3-delivery-refused
type_into "$delivery" 90 94 "10"
open_list "$delivery" 153 161          # the host logging list, below its box
click "$delivery" 185 197              # its third item, "Complete Logging"
servers=$(next_page "$delivery")

click "$servers" 21 59                 # External SMTP Servers
type_into "$servers" 104 71 "127.0.0.1:1"
click "$servers" 154 71                # Verify: nothing listens there
wait_window "InstallShield Wizard" "$servers" > /dev/null
shot mail-4-servers-verify
xdotool key Return
sleep 0.3
# Back: the delivery page again, made afresh from what its Next stored.
delivery=$(next_page "$servers" back)
shot mail-3-delivery-after-back "$delivery"
servers=$(next_page "$delivery")
click "$servers" 21 59
type_into "$servers" 104 71 "relay.example.net:2525"
type_into "$servers" 210 86 "c.example.net;d.example.net"
shot mail-4-servers "$servers"
hostlog=$(next_page "$servers")

click "$hostlog" 21 118                # untick "Server (SMTP server)"
type_into "$hostlog" 161 144 "14"
shot mail-5-host-log "$hostlog"
click "$hostlog" 240 204
log=$scratch/advanced.log
finish "$log"
if [ -x "$target/bin/quarnix-setup" ]; then
  stored_settings "$scratch/install/bin/quarnix-reg" >> "$log"
  expect "$log" "Quarnix is installed in $scratch/install."
else
  expect "$log" "result 0"
fi
expect "$log" "MailPath=$scratch/spool"
expect "$log" "MailRetries=2"
expect "$log" "MailTimer=10"
expect "$log" "MailThreads=12"
expect "$log" "HostLogging=2"
expect "$log" "DNSLookup=0"
expect "$log" "MailServersInfo=relay.example.net:2525;c.example.net;d.example.net"
expect "$log" "HostLoggingFields=0,1,2,3,5,6,7,8,9"
expect "$log" "DeleteHostLogDays=14"
# The account is stored encrypted: six bytes each, not the typed text.
grep -qE '^UserName=[0-9a-f]{12}$' "$log" || { cat "$log" >&2; exit 1; }
grep -qE '^Password=[0-9a-f]{12}$' "$log" || { cat "$log" >&2; exit 1; }
! grep -q "mailer\|s3cret" "$log"
cat "$log"
