#!/bin/bash
# End to end on the ASSIST page, as a user does it: the application plays a song through a
# private JACK server, the user opens ASSIST, clicks LISTEN, waits, clicks APPLY with the mouse
# and keeps playing. The recorded output must then sit within 0.3 LU of the genre's target
# (measured by libebur128, not by the processor's own meter) with its true peak at or below
# the ceiling.
# Usage: e2e_assist.sh <app binary> <qd_wavtool> <qd_jackio> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
WAVTOOL=$(realpath "$2")
JACKIO=$(realpath "$3")
use_work_dir "${4:-}"
# The song (32 s: quiet intro, verse, chorus, breakdown) plays six times in a row. LISTEN hears
# it whole, as a user plays the whole song; the passes then fine-tune while it plays on and
# measure it whole before they claim the target, and its last play is measured.
SONG_SECONDS=192
LISTEN_SECONDS=33
MEASURED=32
SOURCE_LUFS=-24   # well below the target, so the passes have work to do
GENRE=0           # the genre the application starts with

need_tools jackd jack_lsp Xvfb xdotool xprop import convert python3

"$WAVTOOL" song "$WORK/song.wav" $SONG_SECONDS $RATE $SOURCE_LUFS
read -r TARGET CEILING < <("$WAVTOOL" genre $GENRE | tail -n 1)
echo "genre $GENRE: target $TARGET LUFS, ceiling $CEILING dBTP"

start_jack assist
start_xvfb
private_home
write_jack_settings
# The DAZURE page shows the spectrum, still before the song plays, so the page change is seen.
write_properties "$EDITOR_SETTINGS" masterDisplay=0
start_app
wait_for_jack_ports 30
wait_for_window 20
locate_editor

park() { xdotool mousemove $(( EX + 500 )) $(( EY + 634 )); } # the editor's bottom margin
click() { # x y in editor units, what
    xdotool mousemove $(( EX + $1 )) $(( EY + $2 )) click 1
    echo "clicked $3"
    park
}
# The ASSIST page sits at 24,64; LISTEN at 14,90 and APPLY at 122,90 in it, both 100 x 26.
# A button's inside, pointer away, shows its state: LISTEN lights while listening, APPLY is
# enabled only while listening with 10 s analysed.
LISTEN_AT=42; APPLY_AT=150
looks_unlike() { screen_differs "$2" $(( EX + $1 )) $(( EY + 158 )) 92 18; } # button-x reference-shot
apply_enabled() { looks_unlike $APPLY_AT idle; }
apply_disabled() { ! apply_enabled; }
listening_shown() { looks_unlike $LISTEN_AT idle; }

park
shot before-tab
click 942 30 "ASSIST tab"
wait_for 20 looks_unlike $APPLY_AT before-tab || fail "the ASSIST page did not show"
wait_for 20 screen_steady $(( EX + 38 )) $(( EY + 154 )) 208 26 || fail "the ASSIST page does not settle"
# The page, not listening, APPLY disabled: the reference picture.
cp "$WORK/now.png" "$WORK/idle.png"
"$JACKIO" "$WORK/song.wav" "$WORK/rec.wav" "$APP_NAME:in_%d" "$APP_NAME:out_%d" 1 > "$WORK/jackio.log" 2>&1 &
JACKIO_PID=$!
track $JACKIO_PID
# The player reports each second of the song it has recorded; a loaded machine runs the server
# late, so the steps below go by the song's time, not the clock's.
song_time() { sed -n 's/^at \([0-9]*\)$/\1/p' "$WORK/jackio.log" | tail -n 1; }
song_reached() { local t; t=$(song_time); [[ -n "$t" ]] && (( t >= $1 )); }
wait_for 30 song_reached 0 || fail "the player did not start: $(cat "$WORK/jackio.log")"
# LISTEN hears the song once: it is clicked at the turn of a second of the song and APPLY at
# the turn LISTEN_SECONDS later, and what the test waits to see on the screen in between is seen
# while it listens. On a loaded machine a screenshot takes seconds: waiting for one between the
# song's time and a click would lengthen LISTEN, and the Auto-Master would take the song to be
# as long as LISTEN heard it.
LISTEN_FROM=$(( $(song_time) + 1 ))
wait_for 30 song_reached $LISTEN_FROM || fail "the song stopped: $(tail -n 3 "$WORK/jackio.log")"
click 88 167 "LISTEN"
wait_for 20 listening_shown || fail "LISTEN did not start listening"
# A loaded machine analyses late: APPLY is enabled once 10 s are analysed.
wait_for 60 apply_enabled || fail "APPLY never became enabled (the analysis never reached 10 s)"
shot listening
wait_for 600 song_reached $(( LISTEN_FROM + LISTEN_SECONDS )) || fail "the song stopped: $(tail -n 3 "$WORK/jackio.log")"
# Click APPLY and wait for it to turn disabled again (listening over, the result applied).
applied=0
for _ in 1 2 3; do
    click 196 167 "APPLY"
    LISTEN_TO=$(song_time)
    if wait_for 15 apply_disabled; then
        applied=1
        break
    fi
done
(( applied )) || fail "APPLY did not take"
echo "LISTEN clicked at $LISTEN_FROM s of the song, APPLY at $LISTEN_TO s"
(( LISTEN_TO - LISTEN_FROM <= LISTEN_SECONDS + 1 )) ||
    fail "LISTEN heard $(( LISTEN_TO - LISTEN_FROM )) s of a $MEASURED s song: the check below would measure another song than the one listened to"
APPLIED_AT=$(song_time)
shot applied
echo "Auto-Master applied $APPLIED_AT s into the song"
# The loudness passes need about 10 s of playing after APPLY, before the measured end.
(( APPLIED_AT + 20 <= SONG_SECONDS - MEASURED )) ||
    fail "APPLY took $APPLIED_AT s into the song: too late to measure the settled end"
wait "$JACKIO_PID" || fail "the JACK player failed: $(cat "$WORK/jackio.log")"
shot finished
grep -v "^at " "$WORK/jackio.log"

# The song's last whole play, once the loudness passes are done.
"$WAVTOOL" loudness "$WORK/rec.wav" $(( SONG_SECONDS - MEASURED )) $SONG_SECONDS "$TARGET" 0.3 "$CEILING"

cleanup
check_app_log
echo "e2e assist: PASS"
