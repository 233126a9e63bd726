#!/usr/bin/env bash
# Starts a CUPS scheduler of the test's own (its own folder, socket and queue; nothing of
# the system's scheduler is touched), with a PDF queue whose jobs land in a folder, runs the
# given command against it and stops the scheduler. Exits 77 (skipped) with the reason when
# the scheduler cannot run here; with QINVAR_CUPS_OPTIONAL=1 the command then runs without
# a queue instead.
set -u
command=("$@")
skip() {
  echo "跳过：$*" >&2
  if [ "${QINVAR_CUPS_OPTIONAL:-}" = 1 ]; then
    unset QINVAR_CUPS_QUEUE QINVAR_CUPS_OUT CUPS_SERVER
    "${command[@]}"
    exit $?
  fi
  exit 77
}
command -v cupsd >/dev/null 2>&1 || skip "cupsd is not installed (package cups)"
command -v lpadmin >/dev/null 2>&1 || skip "lpadmin is not installed (package cups-client)"
[ -x /usr/lib/cups/filter/pdftopdf ] || skip "the CUPS filters are not installed"
[ "$(id -u)" -eq 0 ] || skip "cupsd runs its backends as root only when started by root"

dir=$(mktemp -d /tmp/qinvar-cups.XXXXXX)
cupsd_pid=
cleanup() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# The filters run as the scheduler's user lp: the spool, temporary and job folders must be
# theirs to use.
chmod 755 "$dir"
mkdir -p "$dir"/{etc/ppd,spool,cache,state,log,bin/backend}
install -d -m 1777 "$dir/tmp" "$dir/out"
for sub in filter daemon driver monitor notifier cgi-bin; do
  [ -e "/usr/lib/cups/$sub" ] && ln -s "/usr/lib/cups/$sub" "$dir/bin/$sub"
done
# The queue takes A4 and any roll up to 8.5 inches wide, as a receipt printer's driver
# offers its rolls. Its device: the job's PDF written whole into the out folder (a file appears only
# once complete).
cat >"$dir/bin/backend/qinvarpdf" <<'BACKEND'
#!/bin/sh
[ $# -eq 0 ] && { echo 'file qinvarpdf "Unknown" "Qinvar test PDF"'; exit 0; }
out=${DEVICE_URI#qinvarpdf:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$out/job-$1.part" && mv "$out/job-$1.part" "$out/job-$1.pdf"
BACKEND
chmod 700 "$dir/bin/backend/qinvarpdf"
cat >"$dir/qinvar.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QINVAR.PPD"
*Manufacturer: "Qinvar"
*Product: "(Qinvar test PDF)"
*ModelName: "Qinvar test PDF"
*ShortNickName: "Qinvar test PDF"
*NickName: "Qinvar test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 -"
*HWMargins: 0 0 0 0
*VariablePaperSize: True
*MaxMediaWidth: "612"
*MaxMediaHeight: "14400"
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 72 612
*ParamCustomPageSize Height: 2 points 72 14400
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
PPD
cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
ServerBin $dir/bin
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Sandboxing Relaxed
CONF
export CUPS_SERVER=$dir/cups.sock
cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" &
cupsd_pid=$!
for _ in $(seq 100); do
  lpstat -r >/dev/null 2>&1 && break
  kill -0 "$cupsd_pid" 2>/dev/null || skip "cupsd did not start: $(tail -3 "$dir/log/error_log" 2>/dev/null)"
  sleep 0.1
done
lpstat -r >/dev/null 2>&1 || skip "cupsd did not answer on its socket"
# A scheduler that has just started (on a busy machine) may turn the first request away.
made=
for _ in $(seq 20); do
  lpadmin -p QinvarSlip -E -v "qinvarpdf:$dir/out" -P "$dir/qinvar.ppd" 2>"$dir/lpadmin.err" && { made=1; break; }
  sleep 0.5
done
if [ -z "$made" ]; then
  [ "${QINVAR_CUPS_OPTIONAL:-}" = 1 ] && skip "lpadmin could not make the queue: $(cat "$dir/lpadmin.err")"
  echo "lpadmin could not make the queue: $(cat "$dir/lpadmin.err")" >&2
  exit 1
fi
# printer-driver-cups-pdf's own queue, as a hall sets it up: its PPD, its backend, its
# settings untouched. It makes a PDF of PostScript and puts it in the job's owner's ~/PDF.
cupspdf_ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
if [ -x /usr/lib/cups/backend/cups-pdf ] && [ -r "$cupspdf_ppd" ]; then
  ln -s /usr/lib/cups/backend/cups-pdf "$dir/bin/backend/cups-pdf"
  if lpadmin -p QinvarCupsPdf -E -v cups-pdf:/ -P "$cupspdf_ppd" 2>/dev/null; then
    export QINVAR_CUPS_PDF_QUEUE=QinvarCupsPdf
    QINVAR_CUPS_PDF_OUT="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
    export QINVAR_CUPS_PDF_OUT
  fi
fi
QINVAR_CUPS_QUEUE=QinvarSlip QINVAR_CUPS_OUT=$dir/out "${command[@]}"
status=$?
[ $status -ne 0 ] && tail -20 "$dir/log/error_log" >&2
exit $status
