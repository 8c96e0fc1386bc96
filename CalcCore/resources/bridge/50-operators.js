// Operators: sums, divisions and conversions that check what they are given, and the named functions.
bridgeUnits.define('operators', function (take) {
    'use strict';
    const { BigNumber, math } = take('library');
    const { fail } = take('messages');
    const { isPlainNumber, unitNames, convert } = take('values');
    const { broadcastCount, checkBuild } = take('budget');
    const { dateFunctions, dateArithmetic } = take('dates');
    const { financeFunctions } = take('finance');

    // ---------------------------------------------------------------- operators

    // Exactly zero: the library's own test also takes tiny divisors (1e-16) for zero.
    function isZeroValue(value) {
        if (math.isUnit(value))
            return value.value !== null && isZeroValue(value.value);
        if (math.isBigNumber(value))
            return value.isZero();
        if (math.isFraction(value))
            return value.n == 0;
        if (typeof value === 'number')
            return value === 0;
        return false;
    }

    function checkSameKind(left, right) {
        if (math.isUnit(left) && math.isUnit(right) && !left.equalBase(right))
            fail("Can't convert " + unitNames(right) + ' to ' + unitNames(left));
        if (math.isUnit(left) !== math.isUnit(right) && (isPlainNumber(left) || isPlainNumber(right))) {
            const unit = math.isUnit(left) ? left : right;
            fail("Can't mix a plain number with " + unitNames(unit));
        }
    }

    // Values carry 64 significant digits, the last of them guard digits. Where a sum cancels ("1 - 1/3 - 1/3 - 1/3")
    // nothing but those is left (1e-64 where the answer is 0): what a sum leaves below the 60th digit of its larger
    // operand is that error, and the sum is zero.
    const residueScale = new BigNumber('1e-60');

    function magnitude(value) {
        if (math.isBigNumber(value))
            return value.abs();
        if (math.isUnit(value) && math.isBigNumber(value.value))
            return value.value.abs();
        return null;
    }

    function withoutResidue(sum, left, right) {
        const size = magnitude(sum);
        const leftSize = magnitude(left);
        const rightSize = magnitude(right);
        if (size === null || leftSize === null || rightSize === null || size.isZero())
            return sum;
        if (!size.lt(BigNumber.max(leftSize, rightSize).times(residueScale)))
            return sum;
        if (math.isBigNumber(sum))
            return sum.minus(sum);
        const zero = sum.clone();
        zero.value = sum.value.minus(sum.value);
        return zero;
    }

    const operators = {
        calcAdd: function (left, right) {
            const date = dateArithmetic(left, right, 1);
            if (date)
                return date;
            checkSameKind(left, right);
            checkBuild(broadcastCount, [left, right]);
            return withoutResidue(math.add(left, right), left, right);
        },
        calcSubtract: function (left, right) {
            const date = dateArithmetic(left, right, -1);
            if (date)
                return date;
            checkSameKind(left, right);
            checkBuild(broadcastCount, [left, right]);
            return withoutResidue(math.subtract(left, right), left, right);
        },
        calcDivide: function (left, right) {
            if (isZeroValue(right))
                fail('Division by zero');
            return math.divide(left, right);
        },
        calcTo: convert,
    };
    const operatorFunctions = { add: 'calcAdd', subtract: 'calcSubtract', divide: 'calcDivide', to: 'calcTo' };

    // min, max and median of numbers, or of quantities of one kind answered in the first value's unit (mixed
    // currencies answer in the first currency, as sums do).
    function summary(name) {
        return function () {
            const args = Array.prototype.slice.call(arguments);
            if (args.length === 0)
                fail(name + '() needs at least one value');
            const first = args[0];
            if (args.length === 1 && (math.isMatrix(first) || Array.isArray(first)))
                return math[name](first);
            args.forEach(function (arg) {
                if (math.isUnit(first) && math.isUnit(arg)) {
                    if (!first.equalBase(arg))
                        fail("Can't compare " + unitNames(arg) + ' with ' + unitNames(first));
                } else if (math.isUnit(first) !== math.isUnit(arg) && (isPlainNumber(first) || isPlainNumber(arg))) {
                    fail("Can't compare a plain number with " + unitNames(math.isUnit(arg) ? arg : first));
                } else if (!isPlainNumber(arg) && !math.isUnit(arg)) {
                    fail(name + '() takes numbers or quantities');
                }
            });
            const result = math[name].apply(null, args);
            return math.isUnit(first) && first.value !== null ? result.to(unitNames(first)) : result;
        };
    }

    // The notebook's own functions, called by name from rewritten lines.
    const functions = Object.assign({ min: summary('min'), max: summary('max'), median: summary('median') },
        dateFunctions, financeFunctions);

    return { withoutResidue, operators, operatorFunctions, functions };
});
