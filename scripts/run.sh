#!/usr/bin/env bash
# Starts the program from the build's program folder on a data folder
# ready for a first start. Until the program itself exists this only says so.
set -euo pipefail
build=${1:-build}
prog="$build/bin/Contab"
if [ ! -x "$prog" ]; then
  echo "run: the program is not built yet; the libraries and tests are (make test)."
  exit 0
fi
exec "$prog" "${@:2}"
