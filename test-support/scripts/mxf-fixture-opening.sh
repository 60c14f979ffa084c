# shellcheck shell=bash
# The opening the MXF fixture scripts share; each sources it right after `set -euo pipefail`:
#
#   bash make-fixtures.sh            # writes into the folder of the script
#   bash make-fixtures.sh OUT_DIR    # writes elsewhere (to compare with the committed files)
#
# It makes and enters the output folder, checks for ffmpeg, and sets the options every file is
# written with.

# The folder of the script that sourced this file, unless the caller named another.
out_dir="${1:-$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)}"
mkdir -p "$out_dir"
cd "$out_dir" || exit

command -v ffmpeg >/dev/null || { echo "ffmpeg is needed (apt-get install ffmpeg)" >&2; exit 1; }

# Output options that make the muxer and the encoders write no version strings, dates or random
# identifiers: every file gets the same fixed UMIDs, and two runs give byte-identical files.
# shellcheck disable=SC2034  # used by the scripts that source this file
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact)
# shellcheck disable=SC2034
quiet=(-hide_banner -loglevel error -nostdin -y)
