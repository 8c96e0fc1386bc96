// The bridge: the notebook's side of the expression evaluator. Defines the global object `calc`, whose methods take
// texts and answer JSON text:
//   evaluate(expression), assign(name, expression)  -> {"ok": {"kind": ...}} | {"error": message} | {}
//   assignUnread(name, expression)                  -> as assign, keeping no value under the name
//   remove(name), reset(), setRates(payload), setClock(ms | null, zone | null)
//   refs(expression)                                -> ["name", ...] | null
//   refsOfEach(expressions, one a line)             -> [["name", ...] | null, ...]
bridgeUnits.define('bridge', function (take) {
    'use strict';
    const { math, loadLibrary } = take('library');
    const { overBudgetMessage, setLimits, settleDecimals, checkLength, scope } = take('budget');
    const { onTableElseLibrary, leaveTableRoad } = take('unit-table');
    const { isTextHeld, holdText, applyRates } = take('currencies');
    const { clock, isZone } = take('dates');
    const { asMeant } = take('conversions');
    const { classifySymbols, parse } = take('parsing');
    const { quantityTree } = take('quantity-lines');
    const { plainTree, plainNames, run } = take('plain-lines');
    const { answerFor, reply, errorReply, keepsText } = take('answers');

    // ---------------------------------------------------------------- the bridge

    // A library that the engine loaded up front gets its instance up front too.
    if (globalThis.math)
        loadLibrary();

    // A call the engine stopped ran none of its clean-up; the next one starts from where every call starts.
    function startCall() {
        leaveTableRoad();
        settleDecimals();
    }

    // The names an expression reads, as JSON text: ["name", ...], or null when it cannot be read.
    function namesRead(expression) {
        startCall();
        const written = String(expression);
        try {
            return JSON.stringify(onTableElseLibrary(function () {
                const meant = asMeant(checkLength(written));
                const tree = plainTree(meant);
                const names = tree ? plainNames(tree)
                    : classifySymbols(quantityTree(meant) || parse(meant)).variables;
                return Array.from(new Set(names));
            }));
        } catch {
            return 'null';
        }
    }

    function assignTo(name, expression, keep) {
        startCall();
        name = String(name);
        expression = String(expression);
        try {
            const outcome = onTableElseLibrary(function () {
                const value = run(expression, scope);
                return { value: value, answer: answerFor(value) };
            });
            let value = outcome.value;
            const answer = outcome.answer;
            // Of several statements, the name takes the last one's value, as the answer does.
            if (math.isResultSet(value))
                value = value.entries[value.entries.length - 1];
            if (keep)
                scope.set(name, value);
            else
                scope.delete(name);
            if (!isTextHeld())
                holdText(keepsText(expression, value));
            return reply(answer);
        } catch (error) {
            // A failed line leaves no stale value behind for the lines that read it.
            scope.delete(name);
            if (!isTextHeld())
                holdText(keepsText(expression, undefined));
            return errorReply(error);
        }
    }

    globalThis.calc = {
        // Read once by the engine, which shows it for a call it had to stop.
        overBudgetMessage: overBudgetMessage,

        // Set once by the engine as it starts: what one line may build, and what all names may hold together.
        setLimits: function (items, heldItems) {
            setLimits(Number(items), Number(heldItems));
            return '{}';
        },

        evaluate: function (expression) {
            startCall();
            expression = String(expression);
            try {
                return reply(onTableElseLibrary(function () {
                    // A copy, so that an assignment inside the expression stores nothing.
                    return answerFor(run(expression, new Map(scope)));
                }));
            } catch (error) {
                return errorReply(error);
            }
        },

        assign: function (name, expression) {
            return assignTo(name, expression, true);
        },

        // As assign, keeping nothing under the name: for a line that no other line reads.
        assignUnread: function (name, expression) {
            return assignTo(name, expression, false);
        },

        remove: function (name) {
            scope.delete(String(name));
            return '{}';
        },

        reset: function () {
            scope.clear();
            holdText(false);
            return '{}';
        },

        // Whether a line is worked out in time that grows only with its length (a plain sum, a quantity line),
        // so that it can never run long: "true" or "false".
        isBounded: function (expression) {
            try {
                expression = checkLength(String(expression));
                return String(plainTree(expression) !== null || quantityTree(expression) !== null);
            } catch {
                return 'false';
            }
        },

        refs: function (expression) {
            return namesRead(expression);
        },

        // The refs of each line of the text, as refs answers them, in one call: each call costs about as much as
        // reading a plain line.
        refsOfEach: function (expressions) {
            return '[' + String(expressions).split('\n').map(namesRead).join(',') + ']';
        },

        setRates: function (payload) {
            startCall();
            try {
                applyRates(String(payload));
            } catch {
                // Unreadable rates leave the ones in use.
            }
            return '{}';
        },

        setClock: function (ms, zone) {
            clock.ms = typeof ms === 'number' && isFinite(ms) ? ms : null;
            clock.zone = typeof zone === 'string' && zone !== '' && isZone(zone) ? zone : null;
            return '{}';
        },
    };
});
