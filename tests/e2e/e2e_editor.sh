#!/bin/bash
# The editor in the real stand-alone application under a private virtual X server, driven with
# real X input (xdotool): the skin chosen in the view menu survives a restart; a factory preset
# chosen in the preset menu is taken back by ctrl-Z; a user preset saved through the dialog loads
# back; names typed into the save dialog are kept as typed (paths and "%" included), a file named
# with bytes that are no text loads and saves as valid text, and replacing a preset asks first;
# the wrapper's "Reset to default state" brings back a working editor. Screenshots of each
# menu and panel go to the work folder.
# Usage: e2e_editor.sh <app binary> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
use_work_dir "${2:-}"

need_tools Xvfb xdotool xprop import convert
on_failure() { shot failure; }

start_xvfb
private_home
export JACK_NO_START_SERVER=1
SETTINGS=$EDITOR_SETTINGS
PRESETS="$HOME/Music/Vantrel/$APP_NAME/Presets"
# Start in QUOR: its title is narrower than 154 units, so the header keys sit at fixed places.
write_properties "$SETTINGS" skin=0 scale=1.0

open_app() {
    start_app
    wait_for_window 30
    locate_editor
    wait_for 30 editor_drawn || fail "the editor was not drawn"
}

quit_app() { stop_pid "$APP_PID" TERM; }

# Clicks at a point of the editor in design units.
click() { xdotool mousemove $(( EX + $1 )) $(( EY + $2 )) sleep 0.3 click ${3:-1}; sleep 0.6; }
keys() { xdotool key --delay 150 "$@"; sleep 0.6; }

# The colour of a pixel of the editor as rrggbb.
pixel() {
    import -window root -crop 1x1+$(( EX + $1 ))+$(( EY + $2 )) -depth 8 txt:- 2> /dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n1 | tr A-F a-f
}

# The editor's corner shows its background (not the server's black): the editor is drawn.
editor_drawn() { local p; p=$(pixel 10 630); [[ -n "$p" && "$p" != 000000 ]]; }

# Menus are windows of their own, named "menu": keys and clicks meant for one wait until it is
# shown, and the next step until it is gone (a loaded machine shows both late).
menus() { xdotool search --onlyvisible --name '^menu$' 2> /dev/null | wc -l; }
menus_at_least() { (( $(menus) >= $1 )); }
no_menu() { (( $(menus) == 0 )); }
# Runs a click command until a menu shows. On a busy machine a click can land while the window
# still settles from the last step and be lost; it is never repeated while a menu shows (a second
# click would close it).
click_for_menu() { # command...
    local try
    for try in 1 2 3; do
        if (( try > 1 )) && menus_at_least 1; then return 0; fi
        "$@"
        wait_for $(( 5 * try )) menus_at_least 1 && return 0
    done
    return 1
}
menu() { # x y: the key's menu opens
    click_for_menu click "$1" "$2" || fail "no menu from the key at $1,$2"
}
submenu() { # opens the highlighted item's submenu
    local n; n=$(menus)
    keys Right
    wait_for 20 menus_at_least $(( n + 1 )) || fail "no submenu"
}
choose() { # keys...: the last one closes the menus
    keys "$@"
    wait_for 20 no_menu || fail "the menu did not close"
}

setting() { sed -n "s/.*name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$SETTINGS"; }

# Header places in QUOR at 100 %: preset field 320..452, SAVE 496, keys from 552, skin 698.
PRESET=(386 29); SAVE=(521 29); UNDO=(564 29); HISTORY=(612 29); RESET=(636 29)
MIDI=(684 29); SKIN=(711 29); TITLE=(60 28)

open_app
[[ "$(pixel 10 630)" == 1a1917 ]] || fail "QUOR background expected at the editor's corner, got $(pixel 10 630)"
shot 01-editor-quor

# View menu: SPACE is its first item; the choice is stored at once.
menu "${SKIN[@]}"
shot 02-view-menu
choose Down Return
wait_for 20 test "$(setting skin)" = 1 || fail "skin not stored as SPACE: $(setting skin)"
shot 03-editor-space
echo "view menu: SPACE stored"

# A restart opens in the stored skin: SPACE's dark blue instead of QUOR's warm grey.
quit_app
open_app
corner=$(pixel 10 630)
(( 16#${corner:4:2} > 16#${corner:0:2} )) || fail "SPACE background expected after the restart, got $corner"
shot 04-restart-space
echo "restart: SPACE shown"

# Back to QUOR for the rest (fixed header places).
quit_app
sed -i 's/name="skin" val="1"/name="skin" val="0"/' "$SETTINGS"
open_app

values_of() { grep -o '<PARAM id="[^"]*" value="[^"]*"' "$1" | sort; }
save_as() { # name (empty: take the proposed one); one Return saves
    click "${SAVE[@]}"
    wait_for 20 xdotool search --onlyvisible --name "^Save preset$" || fail "no save dialog"
    sleep 0.5
    local shown=${1:-proposed}; shot "save-dialog-${shown//\//_}"
    # The name field has the keys and holds the current preset's name.
    if [[ -n "$1" ]]; then keys ctrl+a; xdotool type --delay 60 "$1"; sleep 0.3; fi
    keys Return
}
choose_factory() { # presses Down this many times inside the first category
    menu "${PRESET[@]}"
    keys Down
    submenu
    for (( k = 0; k < $1; ++k )); do keys Down; done
    shot "preset-menu-$1"
    choose Return
}

save_as Before
wait_for 20 test -f "$PRESETS/Before.quormaster" || fail "SAVE did not write Before.quormaster"

choose_factory 2
click 500 400                  # focus the editor (an empty gesture)
keys ctrl+z
save_as Undone
wait_for 20 test -f "$PRESETS/Undone.quormaster" || fail "no Undone.quormaster"
diff <(values_of "$PRESETS/Before.quormaster") <(values_of "$PRESETS/Undone.quormaster") ||
    fail "ctrl-Z did not restore the values"
echo "preset menu + ctrl-Z: previous values back"

# Load the user preset back over another factory preset, then save it under a new name.
choose_factory 3
menu "${PRESET[@]}"
keys Up
submenu
shot 05-preset-menu-user
choose Return
save_as Loaded
wait_for 20 test -f "$PRESETS/Loaded.quormaster" || fail "no Loaded.quormaster"
diff <(values_of "$PRESETS/Before.quormaster") <(values_of "$PRESETS/Loaded.quormaster") ||
    fail "the user preset did not load back"
echo "user preset: saved and loaded back"

# What is typed is the name, in the preset folder: nothing is read as a path, "%" is no escape,
# and a "/" saves on the first Return.
typed=(. "~/x" a/b a%2Fb /abs/path)
files=(%2E %7E%2Fx a%2Fb a%252Fb %2Fabs%2Fpath)
for k in "${!typed[@]}"; do
    save_as "${typed[$k]}"
    wait_for 20 test -f "$PRESETS/${files[$k]}.quormaster" || fail "\"${typed[$k]}\" not saved as ${files[$k]}.quormaster"
    xdotool search --onlyvisible --name "^Save preset$" > /dev/null && fail "the dialog still open after \"${typed[$k]}\""
done
[[ ! -e "$HOME/x.quormaster" && ! -e "$PRESETS.quormaster" && ! -e /abs ]] || fail "a typed name was read as a path"
echo "save dialog: typed names kept, each on one Return"

# Saving onto an existing preset asks first; its warning icon sits whole beside the title.
save_as Before
wait_for 20 xdotool search --onlyvisible --name "^Replace preset$" || fail "no question before replacing Before"
sleep 0.5
shot 05b-replace-question
before=$(md5sum < "$PRESETS/Before.quormaster")
keys Escape
wait_for 20 sh -c '! xdotool search --onlyvisible --name "^Replace preset$" > /dev/null' || fail "the question did not close"
[[ "$(md5sum < "$PRESETS/Before.quormaster")" == "$before" ]] || fail "Before replaced though the question was cancelled"
echo "replace question: asked, file kept on cancel"

# A file named with bytes that are no text (a lone surrogate, ED BF BF), the last of the user
# list: loaded, it names the sound as valid text (U+FFFD), and saved again under that name it is
# a file the editor reads.
sed 's/presetName="[^"]*"/presetName="x"/' "$PRESETS/Before.quormaster" > "$PRESETS/$(printf '\xed\xbf\xbf').quormaster"
menu "${PRESET[@]}"
keys Up
submenu
keys Up
shot 05c-preset-menu-raw-name
choose Return
save_as ""
replacement="$PRESETS/$(printf '\xef\xbf\xbd').quormaster"
wait_for 20 test -f "$replacement" || fail "the preset named by the file was not saved as valid text"
python3 -c 'import sys, xml.etree.ElementTree as E; n = E.parse(sys.argv[1]).getroot().get("presetName"); assert n == "\ufffd", n' \
    "$replacement" || fail "the saved preset does not hold the valid name"
echo "file name that is no text: named and saved as valid text"

# Each menu and panel, for a look.
click "${MIDI[@]}";    shot 06-midi-menu;     keys Escape
click "${HISTORY[@]}"; shot 07-history-panel; click "${HISTORY[@]}"
click "${RESET[@]}";   shot 08-reset-panel;   keys Escape
click "${TITLE[@]}";   sleep 2; shot 09-credits; keys Escape

# The wrapper's own options: the audio / MIDI settings, then "Reset to default state". A press on
# "Options" held past the menu's own delay opens the menu below the key, and its release chooses
# nothing; the items are then clicked where they lie in the menu.
eval "$(xdotool getwindowgeometry --shell "$WIN")"
settings_dialog() { xdotool search --onlyvisible --name "Audio/MIDI Settings"; }
options_item() { # the item's row in the menu, a name for the shot
    local try menu my
    for try in 1 2 3; do
        if (( try > 1 )) && { menus_at_least 1 || settings_dialog > /dev/null; }; then break; fi
        xdotool mousemove $(( X + 40 )) $(( Y + 19 )) sleep 0.3 mousedown 1 sleep 0.35 mouseup 1
        wait_for $(( 5 * try )) menus_at_least 1 && break
    done
    sleep 0.5
    settings_dialog > /dev/null && fail "the release of the press on Options chose an item"
    menus_at_least 1 || fail "no options menu"
    menu=$(xdotool search --onlyvisible --name '^menu$' | head -n1)
    my=$(xdotool getwindowgeometry --shell "$menu" | sed -n 's/^Y=//p')
    (( my >= Y + 22 )) || fail "the options menu opened over its key (at $my, window at $Y)"
    shot "$2"
    xdotool mousemove $(( X + 100 )) $(( my + $1 - 4 )) sleep 0.3 mousemove $(( X + 100 )) $(( my + $1 )) sleep 0.5 click 1
}
options_item 13 10-options-menu
wait_for 20 xdotool search --onlyvisible --name "Audio/MIDI Settings" || fail "no audio / MIDI settings dialog"
shot 11-audio-settings
dialog=$(xdotool search --onlyvisible --name "Audio/MIDI Settings" | head -n1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $(( X + WIDTH / 2 )) $(( Y + 12 )) sleep 0.3 click 1 sleep 0.3 key Escape; sleep 1
xdotool search --onlyvisible --name "Audio/MIDI Settings" > /dev/null && fail "the settings dialog did not close"
eval "$(xdotool getwindowgeometry --shell "$WIN")"
options_item 93 12-options-menu-reset
wait_for 20 no_menu || fail "the options menu did not close"
shot 13-after-reset-to-default
locate_editor   # the wrapper's bar may have gone: the editor moves up
sed -i 's/name="skin" val="1"/name="skin" val="0"/' "$SETTINGS"
menu "${SKIN[@]}"
choose Down Return
wait_for 20 grep -q 'name="skin" val="1"' "$SETTINGS" || fail "no working editor after Reset to default state"
echo "wrapper: Reset to default state gives a working editor"

quit_app
check_app_log
echo "e2e editor: PASS"
