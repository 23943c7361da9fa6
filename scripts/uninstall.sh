#!/usr/bin/env bash
# Removes MARQUEE from a prefix that scripts/install.sh (or cmake --install)
# installed it into: the files its install manifest lists and the folders the
# install made, once they are empty. Keeps the settings unless --purge.
set -euo pipefail

usage() {
  cat <<EOF
Usage: $(basename "$0") [--purge] [PREFIX]

Removes MARQUEE from PREFIX: every file that the install put there, as listed
in PREFIX/share/marquee/install-manifest.txt, and then the folders that the
install made, where they are empty. Nothing outside PREFIX is touched, and a
manifest that names anything outside it is refused as a whole.

Your settings file RAGE.INI (and the record of a game still staged, if a run
was killed) stays beside where the program was, in PREFIX/bin, so that a new
install finds them again.

  --purge     remove the settings file and the program's hidden files too
  -h, --help  show this text

PREFIX defaults to ~/.local, as for install.sh; the copy of this script that
an install puts into PREFIX/share/marquee/ defaults to its own PREFIX.
EOF
}

purge=0
prefix=""
while [ $# -gt 0 ]; do
  case "$1" in
    --purge) purge=1 ;;
    -h | --help) usage; exit 0 ;;
    --) shift; break ;;
    -*) echo "unknown option: $1" >&2; usage >&2; exit 2 ;;
    *) [ -z "$prefix" ] || { echo "one prefix only: $1" >&2; exit 2; }; prefix=$1 ;;
  esac
  shift
done
if [ $# -gt 0 ]; then
  if [ -n "$prefix" ] || [ $# -ne 1 ]; then echo "one prefix only" >&2; exit 2; fi
  prefix=$1
fi

manifest_name=share/marquee/install-manifest.txt
if [ -z "$prefix" ]; then
  prefix=$HOME/.local
  # The installed copy lies beside the manifest: it removes its own install.
  here=$(cd "$(dirname "$0")" && pwd)
  case "$here" in
    */share/marquee) [ -f "$here/install-manifest.txt" ] && prefix=${here%/share/marquee} && prefix=${prefix:-/} ;;
  esac
fi
prefix=${prefix%/}
prefix=${prefix:-/}
manifest=$prefix/$manifest_name

if [ ! -f "$manifest" ]; then
  echo "No install of MARQUEE found in $prefix: $manifest is missing." >&2
  exit 1
fi

# Every entry is checked before anything is removed: a path must stay inside
# the prefix (relative, no "..", no empty or "." part), whatever wrote the file.
inside() {
  local path=$1 part
  case "$path" in
    "" | /* | */ ) return 1 ;;
  esac
  local IFS=/
  for part in $path; do
    case "$part" in "" | . | ..) return 1 ;; esac
  done
  return 0
}

files=()
folders=()
program_folder=""
made_prefix=0
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in "" | "#"*) continue ;; esac
  kind=${line%% *}
  path=${line#* }
  [ "$kind" != "$line" ] || path=""
  if [ "$kind" = folder ] && [ "$path" = . ]; then
    made_prefix=1
    continue
  fi
  if ! inside "$path"; then
    echo "Refused: $manifest names \"$path\", which is not inside $prefix. Nothing was removed." >&2
    exit 1
  fi
  case "$kind" in
    file) files+=("$path") ;;
    folder) folders+=("$path") ;;
    program-folder) program_folder=$path ;;
    *) echo "Refused: $manifest has a line this script does not know: $line. Nothing was removed." >&2; exit 1 ;;
  esac
done < "$manifest"

# A running MARQUEE holds a lock on its program folder (an older version
# held one on .marquee-instance in it). Only a lock that is held says so; a
# folder or file that cannot be opened is no sign of a run.
if [ -n "$program_folder" ] && command -v flock >/dev/null; then
  for lock in "$prefix/$program_folder" "$prefix/$program_folder/.marquee-instance"; do
    [ -d "$lock" ] || [ -f "$lock" ] || continue
    held=0
    flock --nonblock --conflict-exit-code 75 "$lock" true 2>/dev/null || held=$?
    if [ "$held" -eq 75 ]; then
      echo "MARQUEE is running from $prefix/$program_folder: end it first. Nothing was removed." >&2
      exit 1
    fi
  done
fi

removed=0
for path in "${files[@]}"; do
  target=$prefix/$path
  [ "$path" = "$manifest_name" ] && continue   # last, once all else is gone
  if [ -L "$target" ] || [ -f "$target" ]; then
    rm -f -- "$target"
    removed=$((removed + 1))
  elif [ -e "$target" ]; then
    echo "Left alone: $target is not a file." >&2
  fi
done

# The lock file an older version left holds nothing; the settings and the
# staging record belong to the user until --purge.
if [ -n "$program_folder" ]; then
  folder=$prefix/$program_folder
  rm -f -- "$folder/.marquee-instance"
  settings=()
  for name in "$folder"/[Rr][Aa][Gg][Ee].[Ii][Nn][Ii] "$folder/.marquee-staging"; do
    [ -f "$name" ] && settings+=("$name")
  done
  if [ ${#settings[@]} -gt 0 ]; then
    if [ "$purge" -eq 1 ]; then
      if [ -f "$folder/.marquee-staging" ]; then
        echo "Note: a run that was killed left files of a game in its staging folder; they are" >&2
        echo "listed in $folder/.marquee-staging, which is removed now." >&2
      fi
      rm -f -- "${settings[@]}"
      echo "Removed the settings: ${settings[*]}"
    else
      echo "Kept your settings: ${settings[*]} (uninstall with --purge to remove them too)."
    fi
  fi
fi
rm -f -- "$manifest"

# Deepest folders first (sorted backwards, a folder comes after those inside it), the
# prefix itself last; a folder that still holds anything stays.
if [ ${#folders[@]} -gt 0 ]; then
  mapfile -t folders < <(printf '%s\n' "${folders[@]}" | LC_ALL=C sort -r -u)
fi
[ "$made_prefix" -eq 1 ] && folders+=(.)
for path in "${folders[@]}"; do
  target=$prefix/$path
  [ "$path" = . ] && target=$prefix
  if [ -d "$target" ] && [ ! -L "$target" ]; then
    rmdir -- "$target" 2>/dev/null || true
  fi
done

echo "MARQUEE is uninstalled from $prefix ($removed files removed)."
