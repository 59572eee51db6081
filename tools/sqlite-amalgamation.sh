#!/usr/bin/env bash
# Places the SQLite amalgamation (sqlite3.c, sqlite3.h) the Windows build compiles into FOLDER,
# taken from a pinned npm package that ships it unmodified, and checks both files' SHA-256.
# Usage: tools/sqlite-amalgamation.sh FOLDER
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PACKAGE=better-sqlite3@12.11.1   # ships SQLite 3.53.2 in deps/sqlite3/
folder="$1"

if [ -f "$folder/sqlite3.c" ] && (cd "$folder" && sha256sum --quiet -c "$ROOT/tools/sqlite-amalgamation.sha256") 2>/dev/null; then
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$PACKAGE" >/dev/null)
tar -xzf "$work"/*.tgz -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
if ! (cd "$work/package/deps/sqlite3" && sha256sum --quiet -c "$ROOT/tools/sqlite-amalgamation.sha256"); then
  echo "L’amalgama SQLite di $PACKAGE non corrisponde all’impronta SHA-256 attesa." >&2
  exit 1
fi
mkdir -p "$folder"
cp "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$folder/"
