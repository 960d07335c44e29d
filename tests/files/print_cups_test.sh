#!/usr/bin/env bash
# A real print job: a private CUPS server (its own configuration, spool and
# socket under a temporary directory; no system service needed) with a
# cups-pdf queue as the default printer. The tool's printing routine prints
# the event table on it; the job must complete and the PDF the queue wrote
# must have as many pages as the printout took.
#
#   print_cups_test.sh PRINT_CHECK OUTDIR
set -euo pipefail
CHECK="$1"; OUT="$2"
mkdir -p "$OUT"
skip() { echo "SKIP: $*"; exit 77; }

CUPSD="$(command -v cupsd || true)"
[ -n "$CUPSD" ] || CUPSD=/usr/sbin/cupsd
[ -x "$CUPSD" ] || skip "cupsd is not installed (scripts/deps installs cups)"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "the cups-pdf backend is not installed (printer-driver-cups-pdf)"
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$PPD" ] || skip "the cups-pdf PPD is missing"

D="$(mktemp -d /tmp/lintor-cups.XXXXXX)"
CUPSD_PID=""
cleanup() {
    [ -n "$CUPSD_PID" ] && kill "$CUPSD_PID" 2>/dev/null && wait "$CUPSD_PID" 2>/dev/null || true
    rm -rf "$D"
}
trap cleanup EXIT
mkdir -p "$D/etc/ppd" "$D/spool/tmp" "$D/cache" "$D/state" "$D/log"
chmod 0755 "$D"
SOCK="$D/cups.sock"
cat >"$D/etc/cupsd.conf" <<CONF
Listen $SOCK
LogLevel info
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cat >"$D/etc/cups-files.conf" <<CONF
ServerRoot $D/etc
RequestRoot $D/spool
TempDir $D/spool/tmp
CacheDir $D/cache
StateDir $D/state
ErrorLog $D/log/error_log
AccessLog $D/log/access_log
PageLog $D/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
SystemGroup root
CONF
"$CUPSD" -f -c "$D/etc/cupsd.conf" -s "$D/etc/cups-files.conf" >"$D/log/cupsd.out" 2>&1 &
CUPSD_PID=$!
export CUPS_SERVER="$SOCK"
for _ in $(seq 1 100); do [ -S "$SOCK" ] && lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
if ! lpstat -r >/dev/null 2>&1; then
    cat "$D/log/cupsd.out" "$D/log/error_log" 2>/dev/null || true
    skip "cupsd could not start with a private configuration"
fi

QUEUE=LINTOR-PDF
lpadmin -p "$QUEUE" -v cups-pdf:/ -E -P "$PPD"
lpadmin -d "$QUEUE"
lpstat -d

# cups-pdf writes to the Out directory of its configuration (for this user: $HOME/PDF).
OUTDIR_PDF="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$OUTDIR_PDF"
MARK="$D/mark"; touch "$MARK"; sleep 1

export QT_QPA_PLATFORM=offscreen
"$CHECK" >"$D/check.out" 2>&1 || { cat "$D/check.out"; echo "FAIL: the printout failed"; exit 1; }
cat "$D/check.out"
grep -q "^${QUEUE}で印刷します。よろしいですか？$" "$D/check.out" || { echo "FAIL: the question does not name the queue"; exit 1; }
grep -q '^印刷完了。$' "$D/check.out" || { echo "FAIL: no 印刷完了。"; exit 1; }
PAGES="$(sed -n 's/^pages //p' "$D/check.out")"

# The job has to complete.
for _ in $(seq 1 300); do
    [ -z "$(lpstat -o "$QUEUE" 2>/dev/null)" ] && break
    sleep 0.1
done
lpstat -W completed -o "$QUEUE" | tee "$D/completed"
[ -s "$D/completed" ] || { cat "$D/log/error_log"; echo "FAIL: no completed job"; exit 1; }

PDF=""
for _ in $(seq 1 100); do
    PDF="$(find "$OUTDIR_PDF" -maxdepth 1 -name '*.pdf' -newer "$MARK" | head -1)"
    [ -n "$PDF" ] && break
    sleep 0.1
done
[ -n "$PDF" ] || { cat "$D/log/error_log"; echo "FAIL: the queue wrote no PDF"; exit 1; }
GOT="$(pdfinfo "$PDF" | sed -n 's/^Pages: *//p')"
mv "$PDF" "$OUT/cups_printout.pdf"
pdftoppm -png -r 60 -f 1 -l 1 "$OUT/cups_printout.pdf" "$OUT/cups_printout" 2>/dev/null
echo "queue's PDF: $OUT/cups_printout.pdf, $GOT pages (printout: $PAGES)"
[ "$GOT" = "$PAGES" ] || { echo "FAIL: page count"; exit 1; }
echo "PASS"
