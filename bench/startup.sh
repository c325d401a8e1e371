#!/usr/bin/env bash
# Start-up cost of the client, process start to the first frame of the login
# scene, and the peak resident memory. Targets: the first frame in the window
# path under 150 ms, and under 60 MB at the peak of the three measures.
# Three measures per run:
#   stepped   --headless --frames 1: start-up, scene built, one frame stepped
#   window    --frames 1 with SDL's dummy video and audio drivers: the window
#             path, the first frame drawn by the renderer and presented
#   drawn     --screenshot --frames 1: the first frame drawn offscreen at
#             1920x1080 and written as PNG (the PNG encoding is part of this
#             figure; a window shows the frame without it)
#
#   bench/startup.sh [path/to/okey101] [runs]
#
# Prints one line per run and a summary with the median; exits 0 either way
# (a measurement, not a test).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/default/app/okey101}
runs=${2:-7}
[ -x "$bin" ] || { echo "no client at $bin (build the okey101 target first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A configuration that points nowhere: start-up makes no request.
cat >"$work/client.json" <<JSON
{"BASE_DOMAIN": "http://127.0.0.1:9", "SECRET_KEY": "00000000-0000-4000-8000-000000000000",
 "APP_ID_IOS": "0", "APP_ID_ANDROID": "bench", "PRIVACY_POLICY": "http://127.0.0.1:9/privacy"}
JSON
export OKEY_SETTINGS_FILE="$work/settings.json"

stepped_ms=()
window_ms=()
drawn_ms=()
kb_list=()
# One timed run: prints "<ms> <peak kB>".
timed() {
  local start end kb
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time.txt" "$bin" --config "$work/client.json" "$@" >"$work/out.txt" 2>&1
  end=$(date +%s%N)
  kb=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/time.txt")
  echo "$(( (end - start) / 1000000 )) $kb"
}
for i in $(seq 1 "$runs"); do
  read -r s_ms s_kb < <(timed --headless --frames 1)
  read -r w_ms w_kb < <(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timed --frames 1)
  read -r d_ms d_kb < <(timed --screenshot "$work/frame.png" --frames 1)
  [ -s "$work/frame.png" ] || { echo "run $i: no frame was written" >&2; cat "$work/out.txt" >&2; exit 1; }
  rm -f "$work/frame.png"
  echo "run $i: stepped ${s_ms} ms (${s_kb} kB), window ${w_ms} ms (${w_kb} kB), drawn ${d_ms} ms (${d_kb} kB)"
  stepped_ms+=("$s_ms")
  window_ms+=("$w_ms")
  drawn_ms+=("$d_ms")
  kb_list+=("$s_kb" "$w_kb" "$d_kb")
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
kb_max=$(printf '%s\n' "${kb_list[@]}" | sort -n | tail -1)
echo "start to first frame stepped: median $(median "${stepped_ms[@]}") ms over ${runs} runs"
echo "start to first frame drawn in the window path: median $(median "${window_ms[@]}") ms (target < 150 ms)"
echo "start to first frame drawn and written as PNG: median $(median "${drawn_ms[@]}") ms"
echo "peak resident memory: $(( kb_max / 1024 )) MB (target < 60 MB)"
# What the loader maps before main(); the web view's library (GTK, WebKit)
# is loaded only when a page opens.
echo "shared libraries linked: $(ldd "$bin" | wc -l)"
