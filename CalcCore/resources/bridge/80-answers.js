// Answers: values turned into the JSON replies the engine reads, and library errors put in plain words.
bridgeUnits.define('answers', function (take) {
    'use strict';
    const { BigNumber, math } = take('library');
    const { Failure, fail } = take('messages');
    const { isPlainNumber, toBigNumber, decimalText, fixedText, unitNames } = take('values');
    const { cutText, listText } = take('budget');
    const { unknownName, minorDigits, isCurrencyUnit } = take('currencies');
    const { isDate } = take('dates');

    // ---------------------------------------------------------------- answers

    const activityNames = {
        add: 'an addition',
        subtract: 'a subtraction',
        multiply: 'a multiplication',
        divide: 'a division',
        pow: 'a power',
        unaryMinus: 'a negation',
        to: 'a conversion',
    };

    function describeType(type) {
        if (/CalcDate/.test(type))
            return 'a date';
        if (/Unit/.test(type))
            return 'a quantity with a unit';
        if (/BigNumber|number|Fraction/.test(type))
            return 'a number';
        if (/Matrix|Array/.test(type))
            return 'a list';
        if (/string/.test(type))
            return 'text';
        if (/boolean/.test(type))
            return 'true or false';
        if (/Complex/.test(type))
            return 'a complex number';
        return 'this value';
    }

    function activity(name) {
        name = name.replace(/Scalar$/, '');
        return activityNames[name] || name + '()';
    }

    // Library messages name internal types and character positions; turn them into short sentences.
    const messageRules = [
        [/^Undefined symbol (\S+)/, function (m) { return unknownName(m[1]); }],
        [/^Undefined function (\S+)/, function (m) { return "Unknown function '" + m[1] + "'"; }],
        [/^Unexpected end of expression/, function () { return 'The expression is incomplete'; }],
        [/^Value expected/, function () { return 'A number or name is missing'; }],
        [/^Digit expected/, function () { return 'A number is incomplete'; }],
        [/^Parenthesis \) expected/, function () { return 'A closing parenthesis is missing'; }],
        [/^Unexpected operator (\S+)/, function (m) { return "Unexpected '" + m[1] + "'"; }],
        [/^Syntax error in part "([^"]*)"/, function (m) { return "Can't read '" + m[1] + "'"; }],
        [/^Unexpected type of argument in function (\w+) \(expected: [^,]*, actual: ([^,]*),/, function (m) {
            return "Can't use " + describeType(m[2]) + ' in ' + activity(m[1]);
        }],
        [/^Too few arguments in function (\w+)/, function (m) { return activity(m[1]) + ' needs more values'; }],
        [/^Too many arguments in function (\w+)/, function (m) { return activity(m[1]) + ' has too many values'; }],
        [/^Cannot calculate (\w+), unexpected type of argument/, function (m) {
            return m[1] + '() takes numbers or quantities';
        }],
        [/^Cannot compare units with different base/, function () {
            return "Can't compare quantities of different kinds";
        }],
        [/^Units do not match/, function () { return "The units don't match"; }],
        [/^Unit in function \w+ is no angle/, function () { return 'This needs an angle or a plain number'; }],
        [/^Cannot convert "([^"]*)" to/, function (m) { return "Can't use the text '" + m[1] + "' as a number"; }],
        [/^Maximum call stack size exceeded/, function () { return 'This line is nested too deeply to calculate'; }],
    ];

    const libraryWords = /BigNumber|DenseMatrix|SparseMatrix|Fraction|Complex|typed|signature|\bUnit\b|\bNode\b|char \d/;

    function humanMessage(error) {
        if (error instanceof Failure)
            return error.message;
        let message = String(error && error.message !== undefined ? error.message : error);
        for (let i = 0; i < messageRules.length; i++) {
            const match = messageRules[i][0].exec(message);
            if (match)
                return messageRules[i][1](match);
        }
        message = message.split('\n')[0].replace(/\s*\([^)]*\)/g, '').trim();
        if (!message || libraryWords.test(message) || error instanceof TypeError || error instanceof RangeError)
            return "Can't calculate this";
        return message;
    }

    function finiteText(number) {
        if (number.isNaN())
            fail("The answer isn't a number");
        if (!number.isFinite())
            fail('The answer is too large');
        return decimalText(number);
    }

    // Significant digits that a converted amount keeps at least, when its currency's fraction digits would show it
    // with fewer than three.
    const convertedAmountDigits = 4;

    // An amount in its currency's fraction digits. Converted into a currency worth far more than what was converted,
    // those lose most of the answer ("100 USD to XAU" as 0.02 for 0.0238, a sixth gone): a conversion's answer that
    // they would show with fewer than three significant digits gets four, unless those add only zeros (1 USD to EUR
    // at 0.92). The library marks the answer of a conversion, and what is worked out from it, with `fixPrefix`;
    // amounts written as they are ("0.125 USD") keep their currency's digits.
    function amountText(unit, number, code) {
        const digits = minorDigits(code);
        const text = fixedText(number, digits);
        if (!unit.fixPrefix || number.isZero() || number.abs().gte(new BigNumber(10).pow(2 - digits)))
            return text;
        const longer = fixedText(number, Math.max(digits, convertedAmountDigits - 1 - number.e));
        return /^\.?0*$/.test(longer.slice(text.length)) ? text : longer;
    }

    function quantityAnswer(unit) {
        if (unit.value === null)
            fail('Put a number before ' + unitNames(unit));
        const value = toBigNumber(unit.toNumeric());
        const answer = { kind: 'quantity', value: finiteText(value), unit: unitNames(unit) };
        if (isCurrencyUnit(unit)) {
            const code = unit.units[0].unit.name;
            answer.value = amountText(unit, value, code);
            answer.currency = code;
        }
        return answer;
    }

    // The reply object for one evaluated value.
    function answerFor(value) {
        if (math.isResultSet(value)) {
            const entries = value.entries;
            return entries.length ? answerFor(entries[entries.length - 1]) : null;
        }
        if (value === undefined || value === null)
            return null;
        if (math.isUnit(value)) {
            if (value.units.length === 0)
                return { kind: 'number', value: finiteText(toBigNumber(value.value)) };
            // Products and quotients read better combined: "m m" as m^2, "km h / h" as km. A single unit
            // stays as written.
            if (value.units.length > 1 && value.value !== null)
                value = value.simplify();
            return quantityAnswer(value);
        }
        if (isPlainNumber(value))
            return { kind: 'number', value: finiteText(toBigNumber(value)) };
        if (isDate(value)) {
            const answer = { kind: 'date', ms: value.ms, hasTime: value.hasTime };
            if (value.zone)
                answer.zone = value.zone;
            return answer;
        }
        if (typeof value === 'function')
            fail("'" + (value.name || 'This') + "' is a function: give it values in parentheses");
        if (typeof value === 'string')
            return { kind: 'text', value: cutText(value) };
        if (Array.isArray(value) || math.isDenseMatrix(value))
            return { kind: 'text', value: listText(value, { precision: 14 }) };
        return { kind: 'text', value: cutText(math.format(value, { precision: 14 })) };
    }

    function reply(answer) {
        return JSON.stringify(answer === null ? {} : { ok: answer });
    }

    // A failure for the notebook as a whole says so, so that the line is tried again once there is room.
    function errorReply(error) {
        const answer = { error: cutText(humanMessage(error)) };
        if (error instanceof Failure && error.forNotebook)
            answer.forNotebook = true;
        return JSON.stringify(answer);
    }

    // Whether assigning a line may have left text from its quotes in a variable: in the value, or through an
    // assignment inside the line.
    function keepsText(expression, value) {
        if (!/["']/.test(expression))
            return false;
        return expression.indexOf('=') !== -1 || value === undefined
            || !(isPlainNumber(value) || math.isUnit(value) || isDate(value));
    }

    return { answerFor, reply, errorReply, keepsText };
});
