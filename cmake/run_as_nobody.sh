#!/usr/bin/env bash
# run_as_nobody.sh BUILD_DIR INSTALL_DIR TEST_PROGRAM
# Runs a test program as the unprivileged user nobody, the way a web server runs a hosted
# site's pages, from a scratch copy that nobody owns: the installation, the program and the
# build-tree libraries it loads. Exit 77 (skipped) when not root.
set -euo pipefail
build=$(realpath "$1")
install=$2
program=$3

if [ "$(id -u)" -ne 0 ]; then
  echo "only root can run the tests as nobody; skipped"
  exit 77
fi

scratch=$(mktemp -d /tmp/quarnix-nobody.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp -a "$install" "$scratch/install"
mkdir "$scratch/bin" "$scratch/lib" "$scratch/tmp"
cp "$program" "$scratch/bin/"
ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | while read -r library; do
  case "$(realpath "$library")" in
    "$build"/*) cp "$library" "$scratch/lib/" ;;
  esac
done
chown -R nobody:"$(id -g nobody)" "$scratch"

cd "$scratch/tmp"
setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --reset-env \
  env TMPDIR="$scratch/tmp" QUARNIX_TEST_INSTALL_DIR="$scratch/install" \
      LD_LIBRARY_PATH="$scratch/lib" "$scratch/bin/$(basename "$program")"
