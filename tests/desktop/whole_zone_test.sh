#!/usr/bin/env bash
# A whole zone as the operator drives it, on the real program with the simulated sensor: three
# landmarks captured with the real buttons, the true length typed, the correction, and the export
# through the real file dialog. The ZR file must be the 125 bytes of the example zone.
# Usage: whole_zone_test.sh FAIREZR-SIM
set -euo pipefail
. "$(dirname "$0")/x11_session.sh"
inside_x_server "$@"
program=$1
# shellcheck source=SCRIPTDIR/operator_actions.sh
. "$(dirname "$0")/operator_actions.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

write_zone_script "$work/zone.script"

start_window_manager || exit 1
open_program "$program" --script "$work/zone.script"
note_live_distance

check "the live distance shows the sensor's first frame" wait_for_next_frame
landmark "POTEAU"
check "... then its second" wait_for_next_frame
landmark "BORNE INCENDIE"
check "... then its third" wait_for_next_frame
landmark "rocher " agrave " droite"

correct_to 2100
screenshot "whole-zone-before-export.png"

# The name is typed without its extension: the dialog adds txt.
check "the file dialog opens" export_zone "$work/zone" "$work/zone.txt" "whole-zone-file-dialog.png"
check "the ZR file is written with the txt extension" test -f "$work/zone.txt"
check "the ZR file holds the 125 bytes of the zone" test "$(od -An -tx1 "$work/zone.txt" 2>/dev/null)" = "$(example_zone_bytes)"
[ -f "$work/zone.txt" ] && cp "$work/zone.txt" "$artifacts/whole-zone.txt"
screenshot "whole-zone-after-export.png"

check "Alt+F4 asks the close question" close_with_oui "$pid"
check "the program ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
[ "$exit_code" -eq 124 ] && kill "$pid"
kill "$window_manager" 2>/dev/null || true
finish
