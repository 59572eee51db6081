#!/bin/bash
# Runs a Windows program under Wine for the tests, in a throw-away prefix of their own
# (build/wine, never the user's ~/.wine; its users' folders in build/wine.home), unattended: no debug output, no Mono or Gecko
# installer, no desktop menus, no display (Wine's null graphics driver).
#   tools/wine.sh PROGRAM.exe [ARGUMENT...]   becomes the program (same process id), creating
#                                            the prefix first when it is missing
#   tools/wine.sh --new-prefix                replaces the prefix with a fresh one
# The prefix's Wine server stays up for a minute after its last program ends, so the tests'
# many short runs do not each pay for starting Wine's system processes.
# TALVEN_WINEDEBUG sets Wine's debug channels when a run needs looking into (default: none).
# The prefix stands for a Windows machine with the usual file-type associations of a browser
# and a PDF reader, so the system's registry of media types has something to answer.
set -euo pipefail
caller_path="${PATH-}"   # searched first by the program: Wine looks up Unix helpers (the browser) there
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WINE=/usr/lib/wine/wine64
export WINEPREFIX="${TALVEN_WINEPREFIX:-$ROOT/build/wine}"
export WINEDEBUG=${TALVEN_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export LANG=C.UTF-8   # Unix file names in UTF-8, as NTFS keeps them in UTF-16
unset DISPLAY WAYLAND_DISPLAY

# Wine and its server never inherit the lock's descriptor (a lingering server would hold the lock).
wine() { "$WINE" "$@" 9>&-; }
wineserver() { if [ -x /usr/lib/wine/wineserver64 ]; then /usr/lib/wine/wineserver64 "$@" 9>&-; else /usr/lib/wine/wineserver "$@" 9>&-; fi; }

create_prefix() {
  # The user's folders (Documents, Desktop, ...) of a new prefix link into $HOME: give it a
  # throw-away one, so no test ever writes into this machine's real home.
  rm -rf "$WINEPREFIX.home" && mkdir -p "$WINEPREFIX.home"
  HOME="$WINEPREFIX.home" wine wineboot --init >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  local type
  for type in '.js text/javascript' '.pdf application/pdf' '.txt text/plain' \
      '.docx application/vnd.openxmlformats-officedocument.wordprocessingml.document'; do
    set -- $type
    wine reg add "HKCR\\$1" /v "Content Type" /d "$2" /f >/dev/null 2>&1
  done
  wineserver -w   # the registry is on disk before anyone uses the prefix
}

mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
case "${1:-}" in
  --new-prefix)
    flock 9
    if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; fi
    create_prefix
    ;;
  *)
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || create_prefix
    # A new server: start Wine's system processes now, away from the caller's standard output
    # and error, which they would otherwise keep open for as long as they live.
    if wineserver -p60 >/dev/null 2>&1; then wine wineboot </dev/null >/dev/null 2>&1; fi
    exec 9>&-
    export PATH="${caller_path:+$caller_path:}$PATH"   # Wine's own start-up needs the system's programs
    exec "$WINE" "$@"
    ;;
esac
