#!/usr/bin/env bash
# lint_manuals.sh INSTALL_DIR: every program in the installation's bin/ and Scripts/ has a
# manual page man finds there, the two files an administrator edits have theirs, and every
# page passes groff with all warnings on and prints none. Exit 77 (skipped) without groff.
set -uo pipefail
install=$1
manuals=$install/share/man

if ! command -v groff >/dev/null; then
  echo "groff is not installed; skipped"
  exit 77
fi

failed=0
for program in "$install"/bin/* "$install"/Scripts/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  if ! man -M "$manuals" -w "$name" >/dev/null 2>&1; then
    echo "no manual page for $name"
    failed=1
  fi
done
for page in WebServer.ini quarnix-answers; do
  if ! man -M "$manuals" -w 5 "$page" >/dev/null 2>&1; then
    echo "no manual page for $page"
    failed=1
  fi
done

cd "$manuals" || exit 1
for page in man1/* man5/*; do
  warnings=$(groff -ww -z -t -man "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "every manual page is there and lints clean"
exit "$failed"
