#!/usr/bin/env bash
# Fails, naming every offending #include, where a source reaches a folder it may not. CalcCore builds without Qt and
# includes nothing of app/; inside it the stages stack in the order of `stages` below, base at the bottom, and a stage
# includes its own folder and those beneath it. Each folder of app/ (one library each) includes CalcCore, its own
# folder and the folders `rooms` names after its colon: the store and the drawn answers (text) at the bottom, the
# network services on the store, the exports and the screen on the store and text (so the screen never reaches the
# network), the shell on all of them but the network, which the app's main file hands it. The files directly in app/
# (the two programs' main files) include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

stages="base text rates engine notebook format exchange"
rooms="store: text: services:store export:store,text screen:store,text shell:screen,export,store,text"

find CalcCore app -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 grep -Hn '' \
    | awk -v stages="$stages" -v rooms="$rooms" '
    BEGIN {
        count = split(stages, names, " ")
        for (i = 1; i <= count; i++)
            rank[names[i]] = i
        count = split(rooms, entries, " ")
        for (i = 1; i <= count; i++) {
            split(entries[i], halves, ":")
            room[halves[1]] = halves[2]
            may[halves[1], halves[1]] = 1
            below = split(halves[2], others, ",")
            for (j = 1; j <= below; j++)
                may[halves[1], others[j]] = 1
        }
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
            depth = split(file, parts, "/")
            # "stage" for CalcCore, "room" for a folder of app/, "top" for app/ itself, "" for a folder not named.
            kind = ""
            own = parts[2]
            if (parts[1] == "CalcCore" && own in rank)
                kind = "stage"
            else if (parts[1] == "app" && depth == 2)
                kind = "top"
            else if (parts[1] == "app" && own in room)
                kind = "room"
            if (kind == "")
                fail(file " is in a folder the layers do not name; add it to tools/check-layers.sh in its place")
        }
        if (kind == "" || kind == "top" || !match(text, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/))
            next
        target = text
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
        sub(/[>"].*$/, "", target)
        split(target, targetParts, "/")
        theirs = targetParts[1]
        if (kind == "stage") {
            if (target ~ /^Q/ || target ~ /^qt/ || target ~ /^q[a-z]+\.h$/)
                fail(file ":" line " includes <" target ">: CalcCore builds without Qt")
            else if (theirs == "CalcCore" && (targetParts[2] in rank) && rank[targetParts[2]] > rank[own])
                fail(file ":" line " includes " target ", a later stage (stages include downward only)")
            else if (theirs in room)
                fail(file ":" line " includes " target ": CalcCore includes nothing of app/")
        } else if ((theirs in room) && !((own, theirs) in may))
            fail(file ":" line " includes " target ", which app/" own " may not (only " own (room[own] == "" ? "" : "," room[own]) ")")
    }
    END {
        if (failures) {
            print "layers: " failures " include(s) go against the layers: stages " stages " in CalcCore; in app/ " rooms > "/dev/stderr"
            exit 1
        }
        print "layers: every include points down"
    }'
