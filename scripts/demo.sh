#!/usr/bin/env bash
# The main job: render the bundled sample show through the plugin, as a host would play it, to out/demo.mp4
# and out/contact-sheet.png. The input clip and the beat-driven sound track are generated here with ffmpeg.
set -euo pipefail
build=${1:-build}
out=out
work="$build/demo"
mkdir -p "$out" "$work"

seconds=6
fps=30
size=640x360
bpm=120

# A moving test clip: ffmpeg's own test source, with a frame counter and a clock.
if [ ! -s "$work/clip.mp4" ]; then
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=$size:rate=$fps" -t "$seconds" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$work/clip.mp4"
fi

# A beat at 120 BPM: a kick with a falling pitch on every beat, a hi-hat on every off-beat, and a rising
# four-note figure, one note per beat, so bass, highs and mids each move on their own.
if [ ! -s "$work/beat.wav" ]; then
  # (commas inside a filter's arguments are escaped for ffmpeg's filter parser)
  kick='0.9*exp(-9*mod(t\,0.5))*sin(2*PI*(45*mod(t\,0.5)+4.2*(1-exp(-25*mod(t\,0.5)))))'
  hat='0.3*exp(-55*mod(t+0.25\,0.5))*(2*random(0)-1)'
  notes='0.18*exp(-3*mod(t\,0.5))*sin(2*PI*(330+110*mod(floor(2*t)\,4))*t)'
  ffmpeg -nostdin -v error -y -f lavfi -i "aevalsrc=$kick+$hat+$notes:s=44100:d=$seconds" -ac 1 \
    "$work/beat.wav"
fi

render="$build/glowbound-render"
frames=$((seconds * fps))
"$render" --preset demo/show.xml --params demo/show.params --input "$work/clip.mp4" --audio "$work/beat.wav" \
  --bpm "$bpm" --size "$size" --fps "$fps" --frames "$frames" --out "$out/demo.mp4" "$build/Glowbound.so"
"$render" --preset demo/show.xml --params demo/show.params --audio "$work/beat.wav" --bpm "$bpm" \
  --contact-sheet "$out/contact-sheet.png" "$build/Glowbound.so"

echo
echo "The demo is ready:"
echo "  $out/demo.mp4            ${seconds} s of the sample show (demo/show.xml) at $size with sound"
echo "  $out/contact-sheet.png   every style on the same show"
