#!/bin/sh
# Makes the pictures of the top README with the examples of a release build:
#
#   cmake --preset release
#   cmake --build --preset release --target svg_render pdf_drawing highlight_html drelgen
#   sh docs/images/pictures.sh
#
# It installs what it needs from Debian (the lines "pictures:" of debian-packages.txt) when that is missing.

set -eu
scripts/install-packages.sh pictures
bin=build/release/bin
out=docs/images
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A drawing, rendered by the SVG package's example.
"$bin/svg_render" svg/examples/dusk.svg "$work/drawing.png" --width 480

# The page that the PDF canvas's example draws, turned into pixels by poppler.
"$bin/pdf_drawing" "$work/page.pdf"
pdftoppm -png -r 60 -singlefile "$work/page.pdf" "$work/page"

# Lines of a unit that drelgen writes, as the highlighter's example makes them into HTML. The colours are
# this page's own: the highlighter gives only classes.
"$bin/drelgen" -f generator/drelgen/examples/lending.json -o "$work/lending" >/dev/null
sed -n 56,87p "$work/lending.Service.Impl.pas" >"$work/excerpt.pas"
{
  cat <<'HTML'
<!doctype html>
<meta charset="utf-8">
<style>
  body { margin: 0; background: #fdfcf7; }
  pre { margin: 0; padding: 14px 18px; font: 13px/1.45 "DejaVu Sans Mono", monospace; color: #24292e; }
  .keyword { color: #8a3ffc; font-weight: bold; }
  .comment { color: #6a737d; font-style: italic; }
  .string { color: #0a7d36; }
  .number { color: #b35900; }
  .directive { color: #c2185b; }
  .symbol { color: #57606a; }
</style>
<pre>
HTML
  "$bin/highlight_html" pascal "$work/excerpt.pas"
  echo '</pre>'
} >"$work/code.html"
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=860,640 \
  --screenshot="$work/code.png" "file://$work/code.html" 2>/dev/null

for picture in drawing page code; do
  pngquant --force --strip --output "$out/$picture.png" 128 "$work/$picture.png"
done
