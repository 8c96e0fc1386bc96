// Opening of bridge.js (the build joins these parts in name order): the shared scope, math.js, the variables.
// The notebook's side of the expression evaluator. Defines the global object `calc`, whose methods take texts and
// answer JSON text:
//   evaluate(expression), assign(name, expression)  -> {"ok": {"kind": ...}} | {"error": message} | {}
//   remove(name), reset(), setRates(payload), setClock(ms | null, zone | null)
//   refs(expression)                                -> ["name", ...] | null
// math.js runs in BigNumber mode so that decimal sums stay exact ("0.1 + 0.2" is 0.3).
var calc = (function () {
    'use strict';

    var math = globalThis.math.create({ number: 'BigNumber', precision: 64 });
    var BigNumber = math.BigNumber;

    // Variables of the notebook: user names, multi-word names joined by "_" and line symbols.
    var scope = new Map();
