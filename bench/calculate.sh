#!/usr/bin/env bash
# Times `numbrook calculate` as a whole process: first next to a process that only loads math.js and one that starts
# the binary without calculating (hyperfine), then paired with `qalc -t` on the same lines and on a 200-line notebook.
# Needs hyperfine and a build in BUILD (default: build; use a Release build for figures); installs Debian's qalc when
# it is missing. ROUNDS pairs per line (default 9). Each paired line also reports both programs' peak resident memory
# (GNU time's maximum resident set size, one extra run each).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
bin=$build/bin
rounds=${ROUNDS:-9}
for needed in "$bin/numbrook" "$bin/MathScriptLoad"; do
    [ -x "$needed" ] || { echo "Build first: $needed is missing" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
if ! command -v qalc >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends qalc >/dev/null
fi

# A home of its own, so that no rate cache or settings of the user's are read: the seeds are used, as on a fresh
# machine.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config

hyperfine -N --warmup 3 --runs "${RUNS:-30}" --ignore-failure "$@" \
    --command-name "numbrook calculate \"20% of 5000\"" "$bin/numbrook calculate '20% of 5000'" \
    --command-name "math.js load alone" "$bin/MathScriptLoad" \
    --command-name "numbrook start-up (usage message)" "$bin/numbrook calculate"

# Lines both programs read, each kind once per ten lines.
notebook=$home/notebook.txt
for ((i = 1; i <= 20; i++)); do
    printf '%s\n' "$((i * 100)) + 300" "$((i * 1000)) * 12" "20% of $((i * 500))" "($((i * 450)) + 1200) / 3" \
        "$i km to mi" "$((i * 10)) USD to INR" "2^$i" "$i kg to lb" "3pm UTC in Tokyo" "15% of $((i * 200))"
done >"$notebook"

# Wall time of one run in microseconds; the answer and any failure are not what is measured.
microseconds() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    local end=$EPOCHREALTIME
    echo $((${end/./} - ${start/./}))
}

# Peak resident memory of one run in MB.
peakMegabytes() {
    /usr/bin/time -f %M -o "$home/peak" bash -c "$1" >/dev/null 2>&1 || true
    awk '{ printf "%.1f", $1 / 1024 }' "$home/peak"
}

median() {
    sort -n | awk '{ values[NR] = $1 } END { print (NR % 2) ? values[(NR + 1) / 2] : (values[NR / 2] + values[NR / 2 + 1]) / 2 }'
}

# Runs the two commands alternately, which comes first changing every round, so that both see the same machine.
paired() {
    local name=$1 ours=$2 theirs=$3
    local ourTimes=() theirTimes=() ratios=()
    eval "$ours; $theirs" >/dev/null 2>&1 || true # warm the file cache
    for ((round = 0; round < rounds; round++)); do
        local a b
        if ((round % 2)); then
            b=$(microseconds eval "$theirs")
            a=$(microseconds eval "$ours")
        else
            a=$(microseconds eval "$ours")
            b=$(microseconds eval "$theirs")
        fi
        ourTimes+=("$a")
        theirTimes+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
    done
    printf '%-22s %12.1f %10.1f %8.2fx %10s %8s\n' "$name" \
        "$(printf '%s\n' "${ourTimes[@]}" | median | awk '{ print $1 / 1000 }')" \
        "$(printf '%s\n' "${theirTimes[@]}" | median | awk '{ print $1 / 1000 }')" \
        "$(printf '%s\n' "${ratios[@]}" | median)" "$(peakMegabytes "$ours")" "$(peakMegabytes "$theirs")"
}

echo
echo "Paired with qalc -t, medians of $rounds rounds (ratio: the median of each round's numbrook / qalc)"
printf '%-22s %12s %10s %9s %10s %8s\n' "line" "numbrook ms" "qalc ms" "ratio" "numbrook MB" "qalc MB"
for line in "20% of 5000" "5 km to mi" "100 USD to INR" "3pm UTC in Tokyo" "sqrt(2)*pi" "today + 3 weeks"; do
    paired "$line" "$bin/numbrook calculate '$line'" "qalc -t '$line'"
done
paired "200-line notebook" "$bin/numbrook calculate - <'$notebook'" "qalc -t -f '$notebook'"
