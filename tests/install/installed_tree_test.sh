#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the tree as a Linux desktop reads it:
# the desktop entry, the software-centre description, the document type, the icons, and the
# installed program exporting an installed example on its own (no build folder beside it).
# Usage: installed_tree_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

id=com.quorvane.Vellumo
share=$prefix/share
for f in bin/vellumo share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
         share/vellumo/Examples/Flowchart.vlmx share/vellumo/Languages/LanguageCodes.csv; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done

# Every shipped catalogue, as shipped, where the installed program looks for them.
for catalogue in "$(dirname "$0")"/../../resources/Languages/*; do
  cmp -s "$catalogue" "$share/vellumo/Languages/$(basename "$catalogue")" ||
    fail "catalogue $(basename "$catalogue") is not installed as shipped"
done

desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry"
grep -qx 'MimeType=application/x-vellumo;' "$share/applications/$id.desktop" || fail "desktop entry MIME type"
grep -qx 'Exec=vellumo %f' "$share/applications/$id.desktop" || fail "desktop entry Exec"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "metainfo"
xmllint --noout "$share/mime/packages/$id.xml" || fail "MIME package is not well-formed XML"
for size in 48 256; do
  file -b "$share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "^PNG image data, $size x $size," ||
    fail "the ${size} px icon is not a ${size} x ${size} PNG"
done

# The shared-MIME database built from the package alone recognises a document by its name
# and by its first section.
if command -v update-mime-database >/dev/null; then
  update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database"
  grep -q 'application/x-vellumo:\*\.vlmx' "$share/mime/globs" || fail "no *.vlmx glob in the MIME database"
  grep -q 'application/x-vellumo' "$share/mime/magic" || fail "no magic rule in the MIME database"
fi

# The installed program on its own: it reads an installed example and writes a picture.
out=$(mktemp -d)
trap 'rm -rf "$prefix" "$out"' EXIT
QT_QPA_PLATFORM=offscreen "$prefix/bin/vellumo" --export "$out/flow.png" \
  "$share/vellumo/Examples/Flowchart.vlmx" || fail "installed program could not export an installed example"
[ "$(file -b --mime-type "$out/flow.png")" = image/png ] || fail "export is no PNG"
# Nothing was written beside the installed program.
[ -z "$(ls -A "$prefix/bin" | grep -v '^vellumo$')" ] || fail "files appeared beside the installed program"
echo "installed tree OK"
