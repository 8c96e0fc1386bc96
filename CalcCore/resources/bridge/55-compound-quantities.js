// Compound quantities: quantities written side by side ("3 ft 4 in", "2 hours 30 minute") read as their sum.
bridgeUnits.define('compound-quantities', function (take) {
    'use strict';
    const { BigNumber, math } = take('library');
    const { isPriced, isKnownCode, isUnitName } = take('currencies');

    // ---------------------------------------------------------------- compound quantities

    // The library reads values side by side as a product, so "3 ft 4 in" would be 12 ft in, and in the middle of a
    // line it takes that "in" for a conversion ("5 ft 10 in to cm" converts 5 ft 10 to "to cm"). Two or more
    // quantities side by side, each a number and one unit (the first may have a name for its number), no operator
    // between them, units of one kind, each larger than the next and none a currency, are written as their sum in
    // the last unit ("((3 ft + 4 in) to in)") before any road reads the line; so every road and refs read the same
    // sum, and it takes part in the rest of the line as one value.
    //
    //   read as a sum                              stays as the library reads it
    //   3 ft 4 in              40 in               5 kg m, 2 m 3 s             (units of different kinds)
    //   2 hours 30 minute      150 minute          2 m 3 m, 4 in 3 ft          (not largest first: a product)
    //   -1 h 30 minute         -90 minute          5 USD 20 EUR                (currencies)
    //   5 ft 10 in to cm       177.8 cm            3 ft 4 in^2, 3 ft 4 in 5    (more after the last unit)
    //   90 km / 1 h 30 minute  1 km / minute       x 3 ft 4 in, 2^3 ft 4 in    (bound to what stands before)
    //   n ft 4 in              n feet and 4 inches, in inches

    // Text in quotes (to the end when unclosed) and comments, which no reading of a line looks into; and a number
    // as the library reads one ("5.", ".5", "2e-3"; the dot of "5./2" is part of an operator).
    const quotedOrComment = '"(?:[^"\\\\]|\\\\[^])*(?:"|$)|\'(?:[^\'\\\\]|\\\\[^])*(?:\'|$)|#[^\\n]*';
    const numberPattern = '(?:\\d+(?:\\.(?![/*^])\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?';
    // Tokens: text in quotes and comments kept whole, a number, a name, spaces, and any other character on its own.
    const lineToken = new RegExp(quotedOrComment + '|(' + numberPattern + ')'
        + '|([A-Za-z_$\\u00C0-\\uFFFF][\\w$\\u00C0-\\uFFFF]*)|([ \\t]+)|[^]', 'g');
    // A number as the library reads one, a name, an operator or text without escapes, after spaces.
    const plainToken = new RegExp('[ \\t]*(?:(' + numberPattern + ')'
        + '|([A-Za-z_][A-Za-z0-9_]*)|([-+*/^(),])|"([^"\\\\\\n]*)")', 'y');
    // Words the library reads as operators or constants.
    const reservedWords = new Set(['mod', 'to', 'in', 'and', 'xor', 'or', 'not', 'true', 'false', 'null', 'undefined',
        'NaN', 'Infinity']);
    // What may stand right before a compound and right after it, spaces apart.
    const beforeCompound = /^[-+*/(\[,;=]$/;
    const afterCompound = /^(?:[-+*/)\],;]|#.*|to|in)$/;
    // A letter, spaces and a number: how a unit and the next quantity meet in every compound.
    const compoundShape = /[A-Za-z_$\u00C0-\uFFFF][ \t]+\.?\d/;

    function lineTokens(expression) {
        const tokens = [];
        lineToken.lastIndex = 0;
        for (let match = lineToken.exec(expression); match; match = lineToken.exec(expression)) {
            tokens.push({ text: match[0], number: match[1] !== undefined, name: match[2] !== undefined,
                space: match[3] !== undefined });
        }
        return tokens;
    }

    // The unit a name stands for in a compound, or null: one unit of the library to the first power, with no
    // offset (temperatures don't add up) and no currency (amounts of several currencies side by side are left as
    // written).
    function compoundUnit(name) {
        if ((reservedWords.has(name) && name !== 'in') || isKnownCode(name) || isPriced(name)
            || !math.Unit.isValuelessUnit(name))
            return null;
        const unit = math.unit(new BigNumber(1), name);
        const part = unit.units[0];
        return unit.units.length === 1 && part.power === 1 && !part.unit.offset ? unit : null;
    }

    // A name that can stand for the first number: a variable, never a unit or a word of the language.
    function isValueName(name) {
        return !reservedWords.has(name) && !isKnownCode(name) && !isUnitName(name);
    }

    function withCompoundsAsSums(expression) {
        if (!compoundShape.test(expression))
            return expression;
        const tokens = lineTokens(expression);
        const out = [];
        for (let i = 0; i < tokens.length;) {
            const compound = compoundAt(i);
            if (compound) {
                out.push('((' + compound.parts.join(' + ') + ') to ' + compound.lastUnit + ')');
                i = compound.end;
            } else {
                out.push(tokens[i++].text);
            }
        }
        return out.join('');

        // The index of the first token from i on that is not spaces.
        function next(i) {
            while (i < tokens.length && tokens[i].space)
                i++;
            return i;
        }

        function textOf(from, to) {
            return tokens.slice(from, to).map(function (token) { return token.text; }).join('');
        }

        // The compound whose first value is token i, or null. Its shape is checked first: the units are looked up
        // only for a line that has one, since that needs the library.
        function compoundAt(i) {
            let before = i - 1;
            while (before >= 0 && tokens[before].space)
                before--;
            if (before >= 0 && !beforeCompound.test(tokens[before].text))
                return null;
            const pairs = [];
            for (let start = i;;) {
                const value = tokens[start];
                const firstName = value.name && pairs.length === 0 && tokens[start + 1] && tokens[start + 1].space;
                const unitAt = value.number ? next(start + 1) : start + 2;
                if (!(value.number || firstName) || !tokens[unitAt] || !tokens[unitAt].name)
                    break;
                pairs.push({ start: start, unitAt: unitAt });
                start = next(unitAt + 1);
                if (!tokens[start] || !tokens[start].number)
                    break;
            }
            if (pairs.length < 2)
                return null;
            const end = pairs[pairs.length - 1].unitAt + 1;
            const after = next(end);
            if ((after < tokens.length && !afterCompound.test(tokens[after].text))
                || (tokens[i].name && !isValueName(tokens[i].text)))
                return null;
            const units = pairs.map(function (pair) { return compoundUnit(tokens[pair.unitAt].text); });
            for (let u = 1; u < units.length; u++) {
                const larger = units[u - 1];
                if (!larger || !units[u] || !larger.equalBase(units[u]) || !math.larger(larger, units[u]))
                    return null;
            }
            return {
                parts: pairs.map(function (pair) { return textOf(pair.start, pair.unitAt + 1); }),
                lastUnit: tokens[end - 1].text,
                end: end,
            };
        }
    }

    return { quotedOrComment, plainToken, reservedWords, lineTokens, withCompoundsAsSums };
});
