# The seeds of each fuzz target, sourced by scripts/fuzz.sh: seeds_NAME FOLDER fills FOLDER
# for target NAME. Seeds are real inputs wherever such exist: files the suite ships or writes,
# files on the system, and the test archives that other ZIP implementations ship with Debian
# (their archive files only). A target without a function here starts from libFuzzer's own
# guesses.
#   $build is the fuzzing build folder.

# Tiny archives Info-ZIP and Python write on the spot, one per feature the reader handles,
# and the test archives of Go's and Python's ZIP readers (golang-1.19-src,
# libpython3.11-testsuite; scripts/install-deps.sh installs both).
seeds_zip_archive_fuzz() {
  local seeds=$1 made=$build/seed-src/zip
  rm -rf "$made"
  mkdir -p "$made/dir"
  (
    cd "$made"
    printf 'hello hello hello hello\n' > a.txt
    printf '\x00\x01\x02binary' > dir/b.bin
    : > empty.txt
    zip -q -r "$seeds/deflated.zip" a.txt dir empty.txt
    zip -q -0 "$seeds/stored.zip" a.txt
    zip -q -P password "$seeds/encrypted.zip" a.txt dir/b.bin
    zip -q -P password - a.txt | cat > "$seeds/encrypted-descriptor.zip"
    zip -q - a.txt empty.txt | cat > "$seeds/descriptor.zip"
    { printf 'stub'; cat "$seeds/stored.zip"; } > "$seeds/stub.zip"
    python3 - "$seeds" <<'PY'
import sys, zipfile
seeds = sys.argv[1]
with zipfile.ZipFile(seeds + "/python.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("caf\u00e9/\u65e5\u672c.txt", "names " * 8)
    z.writestr("folder/", "")
    z.comment = b"PK\x05\x06 in the comment"
with open(seeds + "/python-stream.zip", "wb") as raw:
    class Unseekable:
        def write(self, data): return raw.write(data)
        def flush(self): raw.flush()
    with zipfile.ZipFile(Unseekable(), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("streamed.txt", "data descriptor " * 4)
PY
  )
  [ "${QUARNIX_FUZZ_OLD_ZIP_SEEDS:-0}" = 1 ] && return 0
  local go=/usr/share/go-1.19/src/archive/zip/testdata
  local python=/usr/lib/python3.11/test
  local file
  for file in "$go"/*.zip "$go"/*.notzip; do
    [ -f "$file" ] && cp "$file" "$seeds/go-$(basename "$file")"
  done
  for file in "$go"/*.zip.base64; do
    [ -f "$file" ] && base64 -d "$file" > "$seeds/go-$(basename "$file" .base64)"
  done
  for file in "$python"/*.zip "$python"/ziptestdata/exe_with_* "$python"/test_importlib/*/*.zip \
              "$python"/test_importlib/data/*.whl "$python"/test_importlib/data/*.egg; do
    [ -f "$file" ] && cp "$file" "$seeds/python-$(basename "$(dirname "$file")")-$(basename "$file")"
  done
  return 0
}

# The targets of real-looking request lines, one seed each.
seeds_request_target_fuzz() {
  local seeds=$1 n=0 method target version
  while read -r method target version; do
    n=$((n + 1))
    printf '%s' "$target" > "$seeds/line-$n"
  done < page_server/fuzz/request_lines.txt
}

# The pages and include files the suite ships: the administration pages and the examples.
seeds_page_compiler_fuzz() {
  local seeds=$1 file
  for file in admin_component/pages/*.asp admin_component/pages/*.inc Examples/*/*/*.asp \
              Examples/*/*/*.inc; do
    [ -f "$file" ] && cp "$file" "$seeds/$(echo "$file" | tr / -)"
  done
  # A page with its includes in one input (the target writes what follows each zero byte to
  # a.inc, sub/b.inc and c.inc).
  printf '<%%@ Language="JScript" %%>\n<!-- #include file="a.inc" -->\n<%%= x %%>\0<%% var x = 1; %%>\n<!-- #include virtual="/sub/b.inc" -->\0text <!--#include file="../c.inc"-->\0<%% y(); %%>' \
    > "$seeds/with-includes"
}

# INI files on the system, and policy files in the shape the suite writes them (CRLF lines).
seeds_profile_fuzz() {
  local seeds=$1 file
  for file in /etc/php/*/fpm/php.ini /etc/php/*/mods-available/*.ini /etc/php/*/fpm/php-fpm.conf \
              /etc/php/*/fpm/pool.d/*.conf; do
    [ -f "$file" ] && cp "$file" "$seeds/system-$(echo "${file#/etc/}" | tr / -)"
  done
  printf '[Settings]\r\nInstalled=QelZIP\r\nDefault=QelZIP\r\nApplied=QelZIP\r\n[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n[DefaultMethods]\r\nQelZIP=All\r\n[Versions]\r\nQelZIP=1.0\r\n' \
    > "$seeds/Admin.ini"
  printf '[Path]\r\nshop=/srv/sites/shop\r\nblog=/srv/sites/blog\r\n[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=List,Extract\r\n' \
    > "$seeds/WebSite.ini"
  printf '\xef\xbb\xbf; comment\n[VirtualDirectories]\nQuarnixAdmin=/opt/quarnix/Admin\nQuarnixExamples = /opt/quarnix/Examples \n' \
    > "$seeds/WebServer.ini"
  seeds_from_installation ini "$seeds"
}

# Exports quarnix-reg writes, of the suite's own values in every type and of class keys as
# regsvr32 registers them, and a few files written by hand as regedit writes them (UTF-16 too).
seeds_reg_import_fuzz() {
  local seeds=$1
  cmake --build "$build" --target quarnix-reg -j"$jobs" >/dev/null
  local work=$build/seed-src/reg reg="$build/tools/quarnix-reg/quarnix-reg"
  rm -rf "$work"
  mkdir -p "$work"
  (
    export QUARNIX_REGISTRY=$work/registry.db
    local key='HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix'
    "$reg" add "$key" --value InstallationPath --type REG_SZ --data '/opt/quarnix "new"\'
    "$reg" add "$key" --value EnableSentrel --type REG_DWORD --data 1
    "$reg" add "$key" --value LoginPassword --type REG_BINARY --data 00ff7f80414243
    "$reg" add "$key\\Empty"
    local clsid='{6F1A3C52-8E0B-4D8A-9B7E-2C51D0E4A913}'
    "$reg" add 'HKEY_CLASSES_ROOT\QelZIP.ZIP' --value '' --type REG_SZ --data 'QelZIP.ZIP'
    "$reg" add 'HKEY_CLASSES_ROOT\QelZIP.ZIP\CurVer' --value '' --type REG_SZ --data 'QelZIP.ZIP.1'
    "$reg" add "HKEY_CLASSES_ROOT\\CLSID\\$clsid" --value '' --type REG_SZ --data 'QelZIP.ZIP'
    "$reg" add "HKEY_CLASSES_ROOT\\CLSID\\$clsid\\InprocServer32" --value '' --type REG_SZ \
      --data '/opt/quarnix/DLLs/QelZIP.so'
    "$reg" add "HKEY_CLASSES_ROOT\\CLSID\\$clsid\\InprocServer32" --value ThreadingModel \
      --type REG_SZ --data Both
    "$reg" export HKEY_CLASSES_ROOT "$seeds/exported-classes.reg"
    "$reg" export HKEY_LOCAL_MACHINE "$seeds/exported-machine.reg"
  ) >/dev/null
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test]\r\n@="default"\r\n"Multi"=hex(7):61,00,62,00,00,00\r\n"Long"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,\\\r\n  1a,1b\r\n"Expand"=hex(2):25,00\r\n"Number"=dword:0000ffff\r\n; a comment\r\n' \
    > "$seeds/hand-written.reg"
  printf '\xff\xfeW\0i\0n\0d\0o\0w\0s\0 \0R\0e\0g\0i\0s\0t\0r\0y\0 \0E\0d\0i\0t\0o\0r\0 \0V\0e\0r\0s\0i\0o\0n\0 \0005\0.\0000\0000\0\r\0\n\0[\0H\0K\0E\0Y\0_\0U\0S\0E\0R\0S\0]\0\r\0\n\0"\0a\0"\0=\0"\0b\0"\0\r\0\n\0' \
    > "$seeds/utf16.reg"
  seeds_from_installation reg "$seeds"
}

# When an installed suite is at hand (scripts/test.sh installs one for the end-to-end tests
# before it fuzzes), a copy is set up unattended in a scratch folder, once per run of
# scripts/fuzz.sh, and what setup wrote becomes seeds: the policy files (KIND ini) or the
# registry's exports (KIND reg).
seeds_from_installation() {
  local kind=$1 seeds=$2
  local installed=${QUARNIX_FUZZ_INSTALLATION:-build-test/test-install}
  [ -x "$installed/bin/quarnix-setup" ] || return 0
  local work=$PWD/$build/seed-src/installation
  if [ ! -f "$work/done" ]; then
    rm -rf "$work"
    mkdir -p "$work"
    cp -a "$installed" "$work/install"
    printf 'fuzz-seed-password\n' > "$work/password"
    printf '[Setup]\nAdminPasswordFile=%s\nAdminPages=1\nApplicationsFolder=%s\n' \
      "$work/password" "$work/applications" > "$work/answers.ini"
    QUARNIX_REGISTRY=$work/registry.db "$work/install/bin/quarnix-setup" \
      --unattended "$work/answers.ini" >/dev/null 2>&1 || return 0
    touch "$work/done"
  fi
  if [ "$kind" = ini ]; then
    local file
    for file in "$work"/install/*.ini; do
      [ -f "$file" ] && cp "$file" "$seeds/setup-$(basename "$file")"
    done
  else
    local root
    for root in HKEY_LOCAL_MACHINE HKEY_CLASSES_ROOT; do
      QUARNIX_REGISTRY=$work/registry.db "$work/install/bin/quarnix-reg" export "$root" \
        "$seeds/setup-$root.reg" >/dev/null
    done
  fi
  return 0
}
