// bridge.js is made of units, one per file, joined in name order at build time. Each unit defines itself here by
// name with a function that takes what it needs from units defined before it (`take(name)`) and returns what it
// gives to the units after it; only the last one, the bridge, sets a global: `calc`, which the engine calls.
/* exported bridgeUnits */
const bridgeUnits = (function () {
    'use strict';

    const given = new Map();

    function take(name) {
        if (!given.has(name))
            throw new Error("bridge.js: unit '" + name + "' is taken before it is defined");
        return given.get(name);
    }

    return {
        define: function (name, factory) {
            given.set(name, Object.freeze(factory(take) || {}));
        },
    };
})();
