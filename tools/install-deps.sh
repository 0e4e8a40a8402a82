#!/usr/bin/env bash
# Installs the Debian packages that are missing: those of tools/debian-packages.txt, with --test
# also those of tools/debian-packages-test.txt, with --web those of tools/debian-packages-web.txt.
# A line "a | b" is satisfied by any of them; when none is installed, the first the archive
# offers is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/debian-packages.txt")
for arg in "$@"; do
  case $arg in
    --test | --web) lists+=("$here/debian-packages-${arg#--}.txt") ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
available() { apt-cache show "$1" >/dev/null 2>&1; }

missing=()
updated=0
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
while read -r line; do
  line=${line%%#*}
  [[ -z "${line// /}" ]] && continue
  IFS='|' read -ra choices <<< "$line"
  names=()
  for c in "${choices[@]}"; do names+=("$(echo "$c" | xargs)"); done
  have=""
  for n in "${names[@]}"; do installed "$n" && have=$n && break; done
  [[ -n "$have" ]] && continue
  pick=${names[0]}
  if [[ ${#names[@]} -gt 1 ]]; then
    if [[ $updated -eq 0 ]]; then $sudo apt-get update -qq; updated=1; fi
    pick=""
    for n in "${names[@]}"; do available "$n" && pick=$n && break; done
    if [[ -z "$pick" ]]; then
      echo "none of these packages is available: ${names[*]}" >&2
      exit 1
    fi
  fi
  missing+=("$pick")
done < <(cat "${lists[@]}")
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "installing: ${missing[*]}" >&2
[[ $updated -eq 0 ]] && $sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
