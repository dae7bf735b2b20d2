#!/usr/bin/env bash
# Extra seed folders of a fuzz target (read only), one per line: the real official files
# beside the repository when they are there.
case "$1" in
    results_import|race_details)
        real="$(dirname "$0")/../../shared/realdata/results"
        [ -d "$real" ] && echo "$real"
        ;;
    race_card)
        real="$(dirname "$0")/../../shared/realdata/cards"
        [ -d "$real" ] && echo "$real"
        ;;
esac
exit 0
