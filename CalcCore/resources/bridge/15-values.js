// Values: what every area asks of numbers and quantities: whether a value is a plain number, its exact decimal, its
// text, whether it was written as a percentage, and a conversion that says why it can't be made.
bridgeUnits.define('values', function (take) {
    'use strict';
    const { BigNumber, math } = take('library');
    const { fail } = take('messages');

    function isPlainNumber(value) {
        return math.isBigNumber(value) || math.isFraction(value) || typeof value === 'number';
    }

    function toBigNumber(value) {
        if (math.isBigNumber(value))
            return value;
        if (math.isFraction(value))
            return new BigNumber(value.n.toString()).div(value.d.toString()).times(value.s);
        return new BigNumber(value);
    }

    function decimalText(value) {
        if (value.isZero())
            return '0';
        if (value.e >= -7 && value.e < 21)
            return value.toFixed();
        return value.toExponential();
    }

    // Exactly `digits` fraction digits, halves rounded to even; never "-0.00".
    function fixedText(number, digits) {
        const rounded = number.toDecimalPlaces(digits, BigNumber.ROUND_HALF_EVEN);
        return (rounded.isZero() ? rounded.abs() : rounded).toFixed(digits);
    }

    // Values written as percentages, so that a rate of "150%" is not taken for a bare 150 ("at 8" is 8%). A name
    // given a percentage keeps it as one; a sum of percentages is one.
    const percentValues = new WeakSet();

    function percentValue(value) {
        if (math.isBigNumber(value))
            percentValues.add(value);
        return value;
    }

    function isPercentValue(value) {
        return typeof value === 'object' && value !== null && percentValues.has(value);
    }

    function unitNames(unit) {
        return unit.formatUnits();
    }

    function convert(value, target) {
        if (math.isUnit(target) && math.isUnit(value) && !value.equalBase(target))
            fail("Can't convert " + unitNames(value) + ' to ' + unitNames(target));
        if (math.isUnit(target) && isPlainNumber(value))
            fail("A plain number can't be converted to " + unitNames(target));
        return math.to(value, target);
    }

    return { isPlainNumber, toBigNumber, decimalText, fixedText, percentValue, isPercentValue, unitNames, convert };
});
