# Shared by make-speech and make-fx (sourced, not run): brings a clip to a target loudness.
#
#   normalise IN.wav OUT.wav TARGET_LUFS PEAK_DBFS
#
# Loudness is the EBU R128 integrated loudness measured by ffmpeg's ebur128
# filter. A short clip is measured repeated four times, so a word shorter than
# the meter's 400 ms blocks still gets a reading. The clip is then turned up or
# down by the difference, in floating point; if its peak would pass PEAK_DBFS,
# a look-ahead limiter (ffmpeg's alimiter, delay compensated) holds it there.
# The result is mono 16-bit at the input's rate.
#
# Needs: sox, ffmpeg.

loudness_of() {
  ffmpeg -nostdin -nostats -hide_banner -i "$1" -af ebur128 -f null - 2>&1 |
    awk '/Integrated loudness/{want=1} want && /I:/{print $2; exit}'
}

peak_of() {
  sox "$1" -n stats 2>&1 | awk '/Pk lev dB/{print $4}'
}

normalise() {
  local in="$1" out="$2" target="$3" peak="$4"
  local work; work="$(mktemp -d)"
  sox "$in" "$in" "$in" "$in" "$work/loop.wav"
  local now gain rate
  now="$(loudness_of "$work/loop.wav")"
  gain="$(awk "BEGIN{print $target - ($now)}")"
  rate="$(sox --i -r "$in")"
  sox "$in" -e floating-point -b 32 "$work/gain.wav" gain "$gain"
  if awk "BEGIN{exit !($(peak_of "$work/gain.wav") > $peak)}"; then
    local limit; limit="$(awk "BEGIN{print 10^(($peak - 0.3) / 20)}")"
    ffmpeg -nostdin -nostats -hide_banner -loglevel error -y -i "$work/gain.wav" \
      -af "alimiter=limit=$limit:level=false:latency=true:attack=2:release=30" \
      -ar "$rate" -ac 1 -c:a pcm_f32le "$work/limited.wav"
    mv "$work/limited.wav" "$work/gain.wav"
  fi
  sox -V1 "$work/gain.wav" -b 16 -e signed-integer -c 1 "$out"
  rm -rf "$work"
}
