// Functions and constants: those of the library that are decimal.js's own, answered on decimal.js alone before it
// loads.
bridgeUnits.define('decimal-functions', function (take) {
    'use strict';
    const { BigNumber } = take('library');
    const { needsLibrary, tableData, isOnTableRoad, hasOwn, builtTable, isTableBigNumber, nearlyEqual,
        isTableUnit } = take('unit-table');

    // ---------------------------------------------------------------- functions and constants on the table

    // Each function is the library's for BigNumbers, step for step (its corrections of round-off included); any
    // other argument, and an answer the library would give as a complex number, is the library's.
    const plainDecimal = globalThis.Decimal;

    function bigArguments(args, counts) {
        if (counts.indexOf(args.length) === -1)
            throw needsLibrary;
        for (let i = 0; i < args.length; i++) {
            if (!isTableBigNumber(args[i]))
                throw needsLibrary;
        }
        return args;
    }

    function realOnly(x) {
        if (x.isNegative())
            throw needsLibrary;
        return x;
    }

    // The decimals of the library's tolerance: results that close to a whole number are taken for it.
    function toleranceDecimals() {
        return Math.abs(Number(tableData.relTol.toExponential().split('e')[1]));
    }

    function roundBig(x) {
        const nearby = new BigNumber(x).toDecimalPlaces(toleranceDecimals());
        return (nearlyEqual(x, nearby) ? nearby : x).toDecimalPlaces(0);
    }

    function roundBigTo(x, decimals) {
        if (!decimals.isInteger())
            throw needsLibrary;
        const tolerance = toleranceDecimals();
        if (decimals >= tolerance)
            return x.toDecimalPlaces(decimals.toNumber());
        const nearby = x.toDecimalPlaces(tolerance);
        return (nearlyEqual(x, nearby) ? nearby : x).toDecimalPlaces(decimals.toNumber());
    }

    // floor and ceil take a result within the tolerance of the rounded one for it.
    function towardsWhole(step) {
        return function (x) {
            const whole = step(x);
            const rounded = roundBig(x);
            if (whole.eq(rounded))
                return whole;
            if (nearlyEqual(x, rounded) && !nearlyEqual(x, whole))
                return rounded;
            return whole;
        };
    }

    const floorBig = towardsWhole(function (x) { return x.floor(); });
    const ceilBig = towardsWhole(function (x) { return x.ceil(); });

    // With a number of decimals, through a power of ten that the library works out in decimal.js's own precision.
    function atDecimals(whole) {
        return function (x, decimals) {
            const shift = new plainDecimal(10).pow(decimals);
            return whole(x.mul(shift)).div(shift);
        };
    }

    const floorBigTo = atDecimals(floorBig);
    const ceilBigTo = atDecimals(ceilBig);

    function oneOrTwo(one, two) {
        return function () {
            const args = bigArguments(arguments, [1, 2]);
            return args.length === 1 ? one(args[0]) : two(args[0], args[1]);
        };
    }

    function oneBig(step) {
        return function () {
            return step(bigArguments(arguments, [1])[0]);
        };
    }

    // sin, cos and tan also take an angle, in its value in radians.
    function angleOrBig(step) {
        return function (x) {
            if (arguments.length === 1 && isTableUnit(x)) {
                if (!x.hasBase(builtTable().bases.get('ANGLE')) || !isTableBigNumber(x.value))
                    throw needsLibrary;
                return step(x.value);
            }
            return step(bigArguments(arguments, [1])[0]);
        };
    }

    function lnBig(x) {
        return realOnly(x).ln();
    }

    const decimalFunctions = {
        sqrt: oneBig(function (x) { return realOnly(x).sqrt(); }),
        cbrt: oneBig(function (x) { return x.cbrt(); }),
        abs: oneBig(function (x) { return x.abs(); }),
        sign: oneBig(function (x) { return new BigNumber(x.cmp(0)); }),
        square: oneBig(function (x) { return x.times(x); }),
        cube: oneBig(function (x) { return x.times(x).times(x); }),
        round: oneOrTwo(roundBig, roundBigTo),
        floor: oneOrTwo(floorBig, floorBigTo),
        ceil: oneOrTwo(ceilBig, ceilBigTo),
        fix: oneOrTwo(function (x) { return x.isNegative() ? ceilBig(x) : floorBig(x); },
            function (x, decimals) { return x.isNegative() ? ceilBigTo(x, decimals) : floorBigTo(x, decimals); }),
        exp: oneBig(function (x) { return x.exp(); }),
        log: oneOrTwo(lnBig, function (x, base) { return lnBig(x).div(lnBig(base)); }),
        log10: oneBig(function (x) { return realOnly(x).log(); }),
        log2: oneBig(function (x) { return realOnly(x).log(2); }),
        sin: angleOrBig(function (x) { return x.sin(); }),
        cos: angleOrBig(function (x) { return x.cos(); }),
        tan: angleOrBig(function (x) { return x.tan(); }),
        asin: oneBig(function (x) { return x.asin(); }),
        acos: oneBig(function (x) { return x.acos(); }),
        atan: oneBig(function (x) { return x.atan(); }),
        sinh: oneBig(function (x) { return x.sinh(); }),
        cosh: oneBig(function (x) { return x.cosh(); }),
        tanh: oneBig(function (x) { return x.tanh(); }),
    };

    function isDecimalFunction(name) {
        return hasOwn(decimalFunctions, name);
    }

    // A function of the library called by name, as it would call it: a variable of that name comes first.
    function decimalCall(name, args, scope) {
        if (!isOnTableRoad() || scope.has(name))
            throw needsLibrary;
        return decimalFunctions[name].apply(null, args);
    }

    const constantValues = new Map();

    // The library's constant of that name (pi, e, phi, …) where a variable of the name would be read and there is
    // none; undefined for any other name.
    function tableConstant(name) {
        if (!isOnTableRoad() || !hasOwn(tableData.constants, name))
            return undefined;
        if (!constantValues.has(name))
            constantValues.set(name, new BigNumber(tableData.constants[name]));
        return constantValues.get(name);
    }

    return { isDecimalFunction, decimalCall, tableConstant };
});
