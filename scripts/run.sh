#!/usr/bin/env bash
# Starts the program from the build's program folder on a data folder ready
# for a first start: <build>/dados with its "Tabelas" folder, named by
# [BD] LOCAL in the INI next to the program. The first start creates the
# system tables and the first operator (ZUVARU, initial password ZUVARU
# unless [CONFIG] SENHAINICIAL of the INI says otherwise).
#   scripts/run.sh [build folder] [program arguments...]
set -euo pipefail
build=${1:-build}
build=$(cd "$build" && pwd)
prog="$build/bin/Contab"
if [ ! -x "$prog" ]; then
  echo "run: $prog is not built (make run builds it)." >&2
  exit 1
fi

dados="$build/dados"
mkdir -p "$dados/Tabelas"
ini="$prog.ini"
# The INI is written only when there is none yet, so an INI set up by hand
# (another data folder, other settings) is left alone.
if [ ! -f "$ini" ]; then
  printf '[BD]\r\nLOCAL=%s/\r\n' "$dados" > "$ini"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "run: no display; starting under xvfb-run (a virtual screen nobody sees)."
    exec xvfb-run -a "$prog" "${@:2}"
  fi
  echo "run: no display. Run it on a desktop session, or install Xvfb (apt-get install xvfb)" >&2
  echo "     and run: xvfb-run -a $prog   (or QT_QPA_PLATFORM=offscreen $prog)" >&2
  exit 1
fi
exec "$prog" "${@:2}"
