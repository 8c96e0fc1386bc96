#!/usr/bin/env bash
# Fails, naming every offending #include, where a source reaches above its own layer: CalcCore (no Qt at all), then
# app/store, app/screen, app/shell. Inside CalcCore the stages stack in the order of `stages` below, base at the
# bottom; a stage includes its own folder and those beneath it.
set -euo pipefail
cd "$(dirname "$0")/.."

stages="base text rates engine notebook format exchange"

find CalcCore app -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 grep -Hn '' \
    | awk -v stages="$stages" '
    BEGIN {
        count = split(stages, names, " ")
        for (i = 1; i <= count; i++)
            rank["CalcCore/" names[i]] = i
        rank["store"] = 10
        rank["screen"] = 11
        rank["shell"] = 12
    }
    # The rank of the layer a path (relative to the app or the repository) lies in; 0 for none.
    function rankOf(path, parts) {
        split(path, parts, "/")
        if (parts[1] == "CalcCore")
            return ("CalcCore/" parts[2]) in rank ? rank["CalcCore/" parts[2]] : 0
        return parts[1] in rank ? rank[parts[1]] : 0
    }
    function fail(message) {
        print "layers: " message > "/dev/stderr"
        failures++
    }
    {
        split($0, fields, ":")
        file = fields[1]
        line = fields[2]
        text = substr($0, length(file) + length(line) + 3)
        if (file != current) {
            current = file
            own = file ~ /^app\// ? rankOf(substr(file, 5)) : rankOf(file)
            if (own == 0 && file ~ /^app\//)
                own = 13 # main.cpp and the application object sit on top
            if (own == 0)
                fail(file " is in a CalcCore folder the stages do not name; add it to tools/check-layers.sh in its place")
        }
        if (own == 0 || !match(text, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/))
            next
        target = text
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
        sub(/[>"].*$/, "", target)
        if (file ~ /^CalcCore\// && (target ~ /^Q/ || target ~ /^qt/ || target ~ /^q[a-z]+\.h$/)) {
            fail(file ":" line " includes <" target ">: CalcCore builds without Qt")
            next
        }
        theirs = rankOf(target)
        if (theirs > own)
            fail(file ":" line " includes " target ", which sits above it (layers include downward only)")
    }
    END {
        if (failures) {
            print "layers: " failures " include(s) go against the layers: " stages " (CalcCore), store, screen, shell" > "/dev/stderr"
            exit 1
        }
        print "layers: every include points down"
    }'
