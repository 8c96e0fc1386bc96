// The library: math.js in BigNumber mode, so that decimal sums stay exact ("0.1 + 0.2" is 0.3), loaded when a line
// first needs it; until then `math` stands in for it.
bridgeUnits.define('library', function () {
    'use strict';

    const precision = 64;
    // The library's BigNumber is decimal.js set up as below; plain sums need nothing more, so the library itself is
    // loaded only when a line first needs it (its script alone takes longer to load than most lines take to run).
    // Numbers of either class mix freely: the library tells a BigNumber by these marks, and both classes compute
    // alike.
    const BigNumber = (function (Decimal) {
        const cloned = Decimal.clone({ precision: precision, modulo: Decimal.EUCLID });
        cloned.prototype = Object.create(cloned.prototype);
        cloned.prototype.type = 'BigNumber';
        cloned.prototype.isBigNumber = true;
        return cloned;
    })(globalThis.Decimal);

    // Until the library is loaded, `math` stands in for it: the type tests answer without it (before it, no value of
    // its types exists; a quantity is one of the unit table's), a line on the unit table gets the table's stand-in,
    // and anything else loads the library. The stand-in is `math`'s prototype until then, the library after: every
    // unit keeps the one `math` it took, and once the library is loaded, reads it as directly as the library itself.
    let loaded = null;
    // The unit table's side of the stand-in, given by the table as it is defined: its quantity test, whether a line
    // runs on it, its members and what it throws for any other.
    let tableStandIn = { isUnit: function () { return false; }, isRunning: function () { return false; }, members: {},
        needsLibrary: null };
    const standIn = new Proxy({}, {
        get: function (target, name) {
            if (name === 'isBigNumber')
                return isLibraryBigNumber;
            if (name === 'isUnit')
                return tableStandIn.isUnit;
            if (/^is(Fraction|ResultSet|Matrix|DenseMatrix)$/.test(name))
                return function () { return false; };
            if (tableStandIn.isRunning()) {
                if (Object.prototype.hasOwnProperty.call(tableStandIn.members, name))
                    return tableStandIn.members[name];
                throw tableStandIn.needsLibrary;
            }
            return loadLibrary()[name];
        },
    });
    const math = Object.create(standIn);

    function standInWith(unitTable) {
        tableStandIn = unitTable;
    }

    // The library's own test.
    function isLibraryBigNumber(x) {
        if (!x || typeof x !== 'object' || typeof x.constructor !== 'function')
            return false;
        if (x.isBigNumber === true && typeof x.constructor.prototype === 'object'
            && x.constructor.prototype.isBigNumber === true)
            return true;
        return typeof x.constructor.isDecimal === 'function' && x.constructor.isDecimal(x) === true;
    }

    // What the other parts do to the library as it loads, in the order they asked.
    const onLoad = [];

    function whenLoaded(step) {
        onLoad.push(step);
    }

    function isLibraryLoaded() {
        return loaded !== null;
    }

    // The library's script is already there when the engine loads everything up front; else the engine's
    // loadMathScript() runs it now.
    function loadLibrary() {
        if (loaded === null) {
            if (!globalThis.math)
                globalThis.loadMathScript();
            loaded = globalThis.math.create({ number: 'BigNumber', precision: precision });
            Object.setPrototypeOf(math, loaded);
            onLoad.forEach(function (step) { step(loaded); });
        }
        return loaded;
    }

    return { precision, BigNumber, math, standInWith, isLibraryBigNumber, whenLoaded, isLibraryLoaded, loadLibrary };
});
