// Conversions: a trailing "in" after a product or a quotient, read as the conversion a person means; the inch to a
// power; and the line as a person means it, which every road reads.
bridgeUnits.define('conversions', function (take) {
    'use strict';
    const { isKnownCode, isUnitName } = take('currencies');
    const { reservedWords, lineTokens, withCompoundsAsSums } = take('compound-quantities');

    // ---------------------------------------------------------------- "in" as a conversion

    // The library reads "in" right after a number as the inch, so "6 km / 2 in mi" would be 6 km over 2 inch-miles
    // and "$1200 / 12 in EUR" dollars per inch-euro. Where that number ends a product or a quotient and a target
    // made only of units and currencies follows to the end of the line, the line means the conversion of all of it
    // to the left, as "to" writes it. Every road reads the line after this, so they agree.
    //
    //   read as "to"                        "in" stays the inch
    //   6 km / 2 in mi                       12 in, -5 in, 3 ft 4 in, 2 * 3 in    (no target)
    //   (1200 USD) / 12 in EUR               5 in to cm, 5 in cm                  (no product before the number)
    //   1 hour / 3 in minutes                10 / 2 in^2                          (a power of the inch)
    //   rent / 12 in EUR, x * -2 in km / h   2 * 3 in in cm                       (the second "in" converts)
    //                                        6 / 2 in foo                         (foo is no unit)
    const unitFactor = '[A-Za-z_]\\w*(?:[ \\t]*\\^[ \\t]*-?\\d+)?';
    const inAfterProduct = new RegExp('([*/][ \\t]*(?:-[ \\t]*)?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?[ \\t]*)in'
        + '([ \\t]+(' + unitFactor + '(?:(?:[ \\t]*[*/][ \\t]*|[ \\t]+)' + unitFactor + ')*)[ \\t]*(?:#.*)?)$');

    function isTargetName(name) {
        return !reservedWords.has(name) && (isKnownCode(name) || isUnitName(name));
    }

    function withConversionsAsMeant(expression) {
        if (expression.indexOf('in') === -1)
            return expression;
        const match = inAfterProduct.exec(expression);
        if (!match || !match[3].match(/[A-Za-z_]\w*/g).every(isTargetName))
            return expression;
        return expression.slice(0, match.index) + match[1] + 'to' + match[2];
    }

    // ---------------------------------------------------------------- the inch to a power

    // After "number / number" the library takes "in" for a conversion even where a power follows, so "10 / 2 in^2"
    // could not be read; nothing converts to a power, so an "in" between a number and "^" is the inch, bracketed
    // for the library.
    function withInchPowers(expression) {
        if (!/in[ \t]*\^/.test(expression))
            return expression;
        const tokens = lineTokens(expression);
        const words = tokens.filter(function (token) { return !token.space; });
        words.forEach(function (token, i) {
            if (token.text === 'in' && i > 0 && words[i - 1].number && words[i + 1] && words[i + 1].text === '^')
                token.text = '(in)';
        });
        return tokens.map(function (token) { return token.text; }).join('');
    }

    // ---------------------------------------------------------------- the line as meant

    // Every road and refs read the line through this, so that they agree on it.
    function asMeant(expression) {
        return withConversionsAsMeant(withCompoundsAsSums(withInchPowers(expression)));
    }

    return { asMeant };
});
