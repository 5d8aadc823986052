#!/usr/bin/env bash
# Prints the first N processors this process may run on, as a list for taskset -c (0,1,4,5).
set -euo pipefail
want=${1:?how many processors}
list=$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/self/status)
picked=()
IFS=, read -ra parts <<<"$list"
for part in "${parts[@]}"; do
    first=${part%-*}
    last=${part#*-}
    for ((cpu = first; cpu <= last && ${#picked[@]} < want; cpu++)); do
        picked+=("$cpu")
    done
done
(
    IFS=,
    echo "${picked[*]}"
)
