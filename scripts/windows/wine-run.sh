#!/usr/bin/env bash
# Runs a Windows program under Wine, in the prefix and with the DLL path scripts/windows/test.sh
# sets up (WINEPREFIX, WINEPATH); ctest starts the Windows suites through it.
set -euo pipefail
: "${WINEPREFIX:?run through scripts/windows/test.sh}"
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "$@"
