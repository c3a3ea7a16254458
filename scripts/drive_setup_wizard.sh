#!/usr/bin/env bash
# Drives the real setup wizard under Xvfb with xdotool, as an administrator would: the
# password page (first a too-short password and its "Severe" message, then a good one), the
# advanced setup page ("Yes, Please"), the virtual directory page (the default names), then
# Next through the mail-service pages with their defaults.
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
  status=$?
  [ "$status" -ne 0 ] && [ -f "$scratch/wizard.log" ] && { echo "wizard log:"; cat "$scratch/wizard.log"; } >&2
  [ -n "${setup_pid:-}" ] && kill "$setup_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${display_file:-}" ] && rm -f "$display_file"
}
trap cleanup EXIT
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# As in the tests (cmake/QuarnixTest.cmake): LeakSanitizer misreads the thread-local blocks of
# libraries loaded with dlopen at some heap layouts.
export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# Xvfb picks a free display number and tells it through the file descriptor.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$display_file")

printf '[Setup]\nApplicationsFolder=%s\n' "$scratch/applications" > "$scratch/wizard-answers.ini"
# Bounded: a page waiting for a click that never came must not hold the run forever.
timeout 300 "$install/bin/quarnix-setup" --answers "$scratch/wizard-answers.ini" \
  > "$scratch/wizard.log" 2>&1 &
setup_pid=$!

# The id of a shown window named $1 other than $2, once there is one (within $3 tenths of a
# second, 900 by default); the window gets a moment to finish its first painting, as a loaded
# machine may be slow to.
find_window() {
  for _ in $(seq "${3:-900}"); do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      [ "$id" != "${2:-}" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
wait_window() {
  local id
  id=$(find_window "$@") || { echo "no window named $1 appeared" >&2; return 1; }
  sleep 1
  echo "$id"
}

shot() {
  [ -n "$screens" ] || return 0
  sleep 0.5  # let the page finish painting
  import -window root "$screens/$1.png"
}

# Dialog units to pixels of the page, as the UI layer converts them: x × 6 / 4, y × 13 / 8.
# A window that has closed meanwhile is no error: the click it was for has done its work.
click() {  # window, x, y in dialog units (the middle of the control)
  xdotool mousemove --window "$1" $(( $2 * 6 / 4 )) $(( $3 * 13 / 8 )) click 1 2>/dev/null || true
}
shown() { xdotool getwindowname "$1" > /dev/null 2>&1; }

# Clicks Next (240, 204 in dialog units) on page $1 until a window named $2 other than $1
# shows: a click that reaches a window still being mapped is lost on a loaded machine.
next_until() {
  for _ in $(seq 12); do
    click "$1" 240 204
    find_window "$2" "$1" 50 > /dev/null && { sleep 1; return 0; }
  done
  echo "Next on window $1 never led to a window named $2" >&2
  return 1
}

page=$(wait_window "InstallShield Wizard")
timeout 20 xdotool windowfocus --sync "$page"
shot setup-1-password
xdotool type --delay 20 "abc"
xdotool key Tab
xdotool type --delay 20 "abc"
next_until "$page" Severe
shot setup-2-password-too-short
xdotool key Return
for _ in $(seq 100); do find_window Severe "" 1 > /dev/null || break; sleep 0.1; done
timeout 20 xdotool windowfocus --sync "$page"
xdotool key ctrl+a
xdotool type --delay 20 "$password"
xdotool key Tab ctrl+a
xdotool type --delay 20 "$password"
next_until "$page" "InstallShield Wizard"
advanced=$(wait_window "InstallShield Wizard" "$page")
if find_window Severe "" 1 > /dev/null; then
  echo "the password page refused the password typed" >&2
  exit 1
fi

shot setup-3-advanced
click "$advanced" 22 116  # "Yes, Please"; a second click changes nothing
sleep 0.5
click "$advanced" 22 116
shot setup-4-advanced-yes
next_until "$advanced" "InstallShield Wizard"

names=$(wait_window "InstallShield Wizard" "$advanced")
shot setup-5-virtual-directories

# Next on this page and on each mail-service page that follows (their defaults; the mail
# pages' own script drives them in detail), until the wizard has no page left.
current=$names
while :; do
  for _ in $(seq 12); do
    click "$current" 240 204
    for _ in $(seq 50); do shown "$current" || break 2; sleep 0.1; done
  done
  if find_window Severe "" 1 > /dev/null; then
    echo "a page refused its default values" >&2
    exit 1
  fi
  current=$(find_window "InstallShield Wizard" "$current" 100) || break
  sleep 1
done

wait "$setup_pid"
status=$?
setup_pid=
cat "$scratch/wizard.log"
exit "$status"
