#!/usr/bin/env bash
# Drives the real setup wizard under Xvfb with xdotool, as an administrator would: the
# password page (first a too-short password and its "Severe" message, then a good one), the
# advanced setup page ("Yes, Please"), the virtual directory page (the default names), then
# Next on each of the four mail-service pages.
#   drive_setup_wizard.sh INSTALL SCRATCH PASSWORD [SCREENS]
# INSTALL holds the installed suite whose bin/quarnix-setup runs, with the registry named by
# QUARNIX_REGISTRY; SCRATCH receives the answer file, the start-menu folder and the log;
# SCREENS, when given, receives a PNG of every page. Xvfb runs on a free display for the time
# of the run only.
set -euo pipefail
install=$1
scratch=$2
password=$3
screens=${4:-}

cleanup() {
  [ -n "${setup_pid:-}" ] && kill "$setup_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${display_file:-}" ] && rm -f "$display_file"
}
trap cleanup EXIT
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Xvfb picks a free display number and tells it through the file descriptor.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$display_file")

printf '[Setup]\nApplicationsFolder=%s\n' "$scratch/applications" > "$scratch/wizard-answers.ini"
"$install/bin/quarnix-setup" --answers "$scratch/wizard-answers.ini" > "$scratch/wizard.log" 2>&1 &
setup_pid=$!

# The id of a shown window named $1 other than $2, once there is one.
wait_window() {
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      [ "$id" != "${2:-}" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  echo "no window named $1 appeared" >&2
  return 1
}

shot() {
  [ -n "$screens" ] || return 0
  sleep 0.5  # let the page finish painting
  import -window root "$screens/$1.png"
}

# Dialog units to pixels of the page, as the UI layer converts them: x × 6 / 4, y × 13 / 8.
click() {  # window, x, y in dialog units (the middle of the control)
  xdotool mousemove --window "$1" $(( $2 * 6 / 4 )) $(( $3 * 13 / 8 )) click 1
}

page=$(wait_window "InstallShield Wizard")
xdotool windowfocus --sync "$page"
shot setup-1-password
xdotool type --delay 20 "abc"
xdotool key Tab
xdotool type --delay 20 "abc"
click "$page" 240 204     # Next >
wait_window Severe > /dev/null
shot setup-2-password-too-short
xdotool key Return
sleep 0.3
xdotool windowfocus --sync "$page"
xdotool key ctrl+a
xdotool type --delay 20 "$password"
xdotool key Tab ctrl+a
xdotool type --delay 20 "$password"
click "$page" 240 204     # Next >

advanced=$(wait_window "InstallShield Wizard" "$page")
shot setup-3-advanced
click "$advanced" 22 116  # "Yes, Please"
shot setup-4-advanced-yes
click "$advanced" 240 204

names=$(wait_window "InstallShield Wizard" "$advanced")
shot setup-5-virtual-directories
click "$names" 240 204

# The four mail-service pages follow, each left with what it shows on opening
# (scripts/drive_mail_pages.sh types into them, goes Back and checks what they store).
previous=$names
for _ in 1 2 3 4; do
  mail_page=$(wait_window "InstallShield Wizard" "$previous")
  click "$mail_page" 240 204
  previous=$mail_page
done

wait "$setup_pid"
status=$?
setup_pid=
cat "$scratch/wizard.log"
exit "$status"
