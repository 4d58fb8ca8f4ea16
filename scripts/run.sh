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
# (another data folder, other settings) is left alone. One that names no
# data folder in [BD] LOCAL (say, one holding only [CONFIG] SENHAINICIAL)
# gets this one added, every other line kept as it is; so does one where a
# start without LOCAL wrote the program folder itself, which has no tables.
if [ ! -f "$ini" ]; then
  printf '[BD]\r\nLOCAL=%s/\r\n' "$dados" > "$ini"
else
  # Exit 0 with the INI rewritten on standard output when LOCAL was added or
  # set; 1 when the INI already names a data folder.
  if LC_ALL=C awk -v local="$dados/" -v programa="$build/bin" '
    function apara(t) { sub(/\r$/, "", t); gsub(/^[ \t]+|[ \t]+$/, "", t); return t }
    function guarda(linha) { saida[++n] = linha }
    {
      linha = $0
      texto = apara(linha)
      if (texto ~ /^\[.*\]$/) {
        if (embd && !achou) { guarda("LOCAL=" local "\r"); achou = 1; mudou = 1 }
        embd = (toupper(texto) == "[BD]")
        if (embd) secao = 1
      } else if (embd && !achou && toupper(texto) ~ /^LOCAL[ \t]*=/) {
        valor = texto; sub(/^[^=]*=[ \t]*/, "", valor); sub(/\/+$/, "", valor)
        if (valor == "" || valor == programa) { linha = "LOCAL=" local "\r"; mudou = 1 }
        achou = 1
      }
      guarda(linha)
    }
    END {
      if (embd && !achou) { guarda("LOCAL=" local "\r"); mudou = 1 }
      if (!secao) { guarda("[BD]\r"); guarda("LOCAL=" local "\r"); mudou = 1 }
      if (!mudou) exit 1
      for (i = 1; i <= n; i++) print saida[i]
    }' "$ini" > "$ini.novo"; then
    mv "$ini.novo" "$ini"
    echo "run: $ini named no data folder in [BD] LOCAL; it now names $dados/."
  else
    rm -f "$ini.novo"
  fi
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
