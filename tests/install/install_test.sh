#!/usr/bin/env bash
# The installed tree and the Debian package.
#
#   tests/install/install_test.sh BUILD_DIR
#
# Installs the build into a scratch prefix and checks every file a desktop
# needs (programs, D-Bus service, .desktop entry, icons, event-file type, man
# pages); builds the .deb with cpack, checks its contents list and runs
# lintian (pedantic: no error or warning, and none of the hardening notes)
# and desktop-file-validate on it; unpacks it and runs the packaged programs
# against each other. Never touches the system.
set -euo pipefail
BUILD="$(cd "${1:?build directory}" && pwd)"
WORK="$(mktemp -d)"
SIM_PID=""
cleanup() {
  if [ -n "$SIM_PID" ]; then kill "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# ---- cmake --install ----------------------------------------------------------
cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null
expected=(
  bin/lintor bin/lintor-cli bin/orvo-sim bin/zivlo
  share/dbus-1/services/jp.korima.Zivlo.service
  share/applications/lintor.desktop
  share/icons/hicolor/scalable/apps/lintor.svg
  share/icons/hicolor/256x256/apps/lintor.png
  share/mime/packages/lintor.xml
  share/man/man1/lintor.1.gz
  share/man/man1/lintor-cli.1.gz
  share/man/man1/orvo-sim.1.gz
  share/man/man1/zivlo.1.gz
  share/doc/lintor/copyright
  share/doc/lintor/changelog.gz
)
for f in "${expected[@]}"; do
  [ -e "$WORK/prefix/$f" ] || fail "not installed: $f"
done
for p in lintor lintor-cli orvo-sim zivlo; do
  [ -x "$WORK/prefix/bin/$p" ] || fail "not executable: bin/$p"
done
grep -qx "Exec=$WORK/prefix/bin/zivlo" "$WORK/prefix/share/dbus-1/services/jp.korima.Zivlo.service" \
  || fail "the D-Bus service does not start the installed zivlo"
grep -qx "Exec=lintor %f" "$WORK/prefix/share/applications/lintor.desktop" || fail ".desktop Exec"
grep -qx "MimeType=application/x-orvo-events;" "$WORK/prefix/share/applications/lintor.desktop" \
  || fail ".desktop MimeType"
file "$WORK/prefix/share/icons/hicolor/256x256/apps/lintor.png" | grep -q "PNG image data, 256 x 256" \
  || fail "icon PNG"

# The event-file type: both letter cases are an event file.
if command -v update-mime-database >/dev/null; then
  update-mime-database "$WORK/prefix/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
  [ -e "$WORK/prefix/share/mime/application/x-orvo-events.xml" ] || fail "mime type not compiled"
  grep -q "application/x-orvo-events:\*\.ovx" "$WORK/prefix/share/mime/globs" || fail "mime glob"
fi

# The man pages format without warnings.
if command -v man >/dev/null; then
  for m in lintor lintor-cli orvo-sim zivlo; do
    out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$WORK/prefix/share/man/man1/$m.1.gz" 2>&1 >/dev/null || true)"
    [ -z "$out" ] || fail "man page $m: $out"
  done
fi
# orvo-sim(1) names every option its --help shows.
simman="$(zcat "$WORK/prefix/share/man/man1/orvo-sim.1.gz" | sed 's/\\-/-/g')"
for opt in $("$WORK/prefix/bin/orvo-sim" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$opt\b" <<<"$simman" || fail "orvo-sim(1) does not describe $opt"
done

# ---- cpack -G DEB --------------------------------------------------------------
(cd "$BUILD" && cpack -G DEB -B "$WORK/deb" >/dev/null) || fail "cpack"
deb="$(ls "$WORK"/deb/lintor_*.deb)"
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in "${expected[@]}"; do
  grep -qx "./usr/$f" <<<"$contents" || fail "not in the package: /usr/$f"
done
dpkg-deb -f "$deb" Package | grep -qx lintor || fail "package name"
dpkg-deb -f "$deb" Depends | grep -q libqt6serialport6 || fail "Depends lacks the serial port library"
dpkg-deb -f "$deb" Depends | grep -q qt6-translations-l10n || fail "Depends lacks Qt's translations"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "no extended description"

# lintian, pedantic: no error or warning, and the programs hardened and stripped.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/deps installs it)"
# (lintian says on standard error that it runs as root; that is no finding.)
if ! lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning "$deb" \
     >"$WORK/lintian.out" 2>"$WORK/lintian.err"; then
  cat "$WORK/lintian.out" "$WORK/lintian.err"
  fail "lintian on the package (above)"
fi
if grep -E 'hardening-no-(bindnow|fortify-functions|relro)|binary-has-unneeded-section|unstripped-binary' \
     "$WORK/lintian.out"; then
  fail "lintian: programs not hardened or not stripped (above)"
fi
# Nothing from the tests or the build tree.
if grep -Eq "test|bench|/include/|\.a$" <<<"$contents"; then fail "build-only files in the package"; fi

# The packaged programs run and talk to each other.
dpkg-deb -x "$deb" "$WORK/root"
grep -qx "Exec=/usr/bin/zivlo" "$WORK/root/usr/share/dbus-1/services/jp.korima.Zivlo.service" \
  || fail "packaged D-Bus service"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed"
desktop-file-validate "$WORK/root/usr/share/applications/lintor.desktop" \
  || fail "desktop-file-validate on the packaged .desktop entry"
"$WORK/root/usr/bin/lintor-cli" --help | grep -q "diff \[--json\] FILE" || fail "packaged lintor-cli --help"
"$WORK/root/usr/bin/orvo-sim" --link "$WORK/port" --exit-after-idle 20 >"$WORK/sim.out" &
SIM_PID=$!
for _ in $(seq 50); do [ -e "$WORK/port" ] && break; sleep 0.1; done
[ -e "$WORK/port" ] || fail "packaged orvo-sim did not start"
"$WORK/root/usr/bin/lintor-cli" --port "$WORK/port" version | grep -q "ORVO-7000_3.03\[A\]" \
  || fail "packaged lintor-cli version against the packaged orvo-sim"
echo "install test passed"
