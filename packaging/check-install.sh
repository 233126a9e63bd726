#!/usr/bin/env bash
# Installs the build into a throw-away DESTDIR (prefix /usr, as the package does) and
# checks what a desktop and Debian expect there. Never touches the real system.
# Usage: check-install.sh <build dir> <packaging source dir> with-program|without-program
set -euo pipefail
build=$1 src=$2 program=$3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
root="$dest/usr"
id=org.qinvar.Qinvar

for f in share/qinvar/bmp/1.bmp share/qinvar/bmp/2.bmp share/doc/qinvar/copyright \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml; do
  [ -s "$root/$f" ] || bad "missing $f"
done
cmp -s "$root/share/qinvar/bmp/1.bmp" "$src/../src/uikit/assets/idle.bmp" || bad "1.bmp is not the idle picture"
cmp -s "$root/share/qinvar/bmp/2.bmp" "$src/../src/uikit/assets/inuse.bmp" || bad "2.bmp is not the in-use picture"
file -b "$root/share/qinvar/bmp/1.bmp" | grep -q 'PC bitmap' || bad "1.bmp is not a BMP"

for size in 32 48 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/qinvar.png"
  if [ ! -s "$icon" ]; then bad "missing icon ${size}x${size}"; continue; fi
  file -b "$icon" | grep -q "PNG image data, $size x $size" || bad "icon ${size}x${size} has size $(file -b "$icon")"
done

desktop="$root/share/applications/$id.desktop"
desktop-file-validate "$desktop" || bad "desktop-file-validate"
grep -qx 'Icon=qinvar' "$desktop" || bad "Icon is not qinvar"
grep -qx 'Categories=Office;Finance;' "$desktop" || bad "Categories"
grep -qx 'Name=Qinvar台球计费系统' "$desktop" || bad "Name is not the program's caption"
grep -qx 'Name\[zh_CN\]=Qinvar台球计费系统' "$desktop" || bad "no Name[zh_CN]"
exec_cmd=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_cmd" = qinvar ] || bad "Exec is '$exec_cmd', expected the bare program name"

metainfo="$root/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null || { appstreamcli validate --no-net "$metainfo"; bad "appstreamcli validate"; }
grep -q '<launchable type="desktop-id">'$id'.desktop</launchable>' "$metainfo" || bad "launchable"
grep -q 'xml:lang="zh_CN"' "$metainfo" || bad "no zh_CN texts"
! grep -q '@' "$metainfo" || bad "unexpanded variable in metainfo"

if [ "$program" = with-program ]; then
  exe="$root/bin/qinvar"
  [ -x "$exe" ] || bad "missing bin/qinvar"
  # The slips and reports, where the program looks for them from its own folder.
  paper=$(find "$root/lib" -path '*/qinvar/libqinvar_paper.so' -print -quit)
  [ -n "$paper" ] && [ -s "$paper" ] || bad "missing lib/.../qinvar/libqinvar_paper.so"
  if readelf -d "$exe" 2>/dev/null | grep -Eq 'NEEDED.*(Qt6Charts|Qt6PrintSupport)'; then
    bad "bin/qinvar loads the charts or printing libraries at every start"
  fi
  # The installed program must not look into the build tree for its libraries.
  if readelf -d "$exe" 2>/dev/null | grep -Eq 'R(UN)?PATH'; then bad "bin/qinvar carries an RPATH"; fi
  # The package's library dependencies, found as cpack finds them: every library the program
  # links must belong to a Debian package, ICU (the code page 936 converter) among them.
  work="$dest/shlibdeps"
  mkdir -p "$work/debian"
  printf 'Source: qinvar\n\nPackage: qinvar\nArchitecture: any\n' >"$work/debian/control"
  if deps=$(cd "$work" && dpkg-shlibdeps -O "$exe" ${paper:+"$paper"} 2>&1); then
    echo "$deps" | grep -Eq '^shlibs:Depends=.*libicu[0-9]+' || bad "no ICU in the dependencies: $deps"
    echo "$deps" | grep -Eq '^shlibs:Depends=.*libqt6charts6' || bad "no Qt Charts in the dependencies: $deps"
  else
    bad "dpkg-shlibdeps: $deps"
  fi
fi

[ "$fail" -eq 0 ] && echo "install tree OK"
exit "$fail"
