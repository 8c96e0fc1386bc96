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

    // ---------------------------------------------------------------- messages

    // A failure the user should read as it is.
    function Failure(message) {
        this.message = message;
    }

    function fail(message) {
        throw new Failure(message);
    }

    var activityNames = {
        add: 'an addition',
        subtract: 'a subtraction',
        multiply: 'a multiplication',
        divide: 'a division',
        pow: 'a power',
        unaryMinus: 'a negation',
        to: 'a conversion',
    };

    function describeType(type) {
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
    var messageRules = [
        [/^Undefined symbol (\S+)/, function (m) { return unknownName(m[1]); }],
        [/^Undefined function (\S+)/, function (m) { return "Unknown function '" + m[1] + "'"; }],
        [/^Unexpected end of expression/, function () { return 'The expression is incomplete'; }],
        [/^Value expected/, function () { return 'A number or name is missing'; }],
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
    ];

    var libraryWords = /BigNumber|DenseMatrix|SparseMatrix|Fraction|Complex|typed|signature|\bUnit\b|\bNode\b|char \d/;

    function humanMessage(error) {
        if (error instanceof Failure)
            return error.message;
        var message = String(error && error.message !== undefined ? error.message : error);
        for (var i = 0; i < messageRules.length; i++) {
            var match = messageRules[i][0].exec(message);
            if (match)
                return messageRules[i][1](match);
        }
        message = message.split('\n')[0].replace(/\s*\([^)]*\)/g, '').trim();
        if (!message || libraryWords.test(message) || error instanceof TypeError || error instanceof RangeError)
            return "Can't calculate this";
        return message;
    }

    // ---------------------------------------------------------------- currencies

    // Codes the evaluator prices, filled by setRates; crypto codes keep 8 fraction digits.
    var currencies = new Set();
    var cryptoCodes = new Set();
    var knownCurrencyCodes = (function () {
        var codes = new Set(['BTC', 'ETH', 'USDT', 'USDC', 'BNB', 'SOL', 'XRP', 'ADA', 'DOGE', 'TRX', 'TON', 'DOT',
            'LTC', 'LINK', 'AVAX', 'XLM', 'BCH', 'SHIB']);
        if (typeof Intl.supportedValuesOf === 'function')
            Intl.supportedValuesOf('currency').forEach(function (code) { codes.add(code); });
        return codes;
    })();
    var currencyCodePattern = /^[A-Z][A-Z0-9]{2,7}$/;

    function unknownName(name) {
        if (knownCurrencyCodes.has(name) || currencies.has(name) || /^[A-Z]{3}$/.test(name))
            return "Unknown currency '" + name + "'";
        return "Unknown name '" + name + "'";
    }

    var minorDigitsCache = new Map();

    // Fraction digits of an amount: the currency's minor unit as Intl knows it (2 for most, 0 for JPY, 3 for BHD),
    // 8 for crypto-currencies.
    function minorDigits(code) {
        if (cryptoCodes.has(code))
            return 8;
        var digits = minorDigitsCache.get(code);
        if (digits === undefined) {
            try {
                digits = new Intl.NumberFormat('en', { style: 'currency', currency: code })
                    .resolvedOptions().maximumFractionDigits;
            } catch (error) {
                digits = 2;
            }
            minorDigitsCache.set(code, digits);
        }
        return digits;
    }

    function isCurrencyUnit(unit) {
        if (!math.isUnit(unit) || unit.units.length !== 1)
            return false;
        var part = unit.units[0];
        return part.power === 1 && part.prefix.name === '' && currencies.has(part.unit.name);
    }

    // Every code of the payload becomes a unit defined through the base unit USD; codes that are gone are removed.
    function applyRates(payload) {
        var parsed = JSON.parse(payload);
        if (!parsed || typeof parsed.perUSD !== 'object' || parsed.perUSD === null)
            return;
        // JSON.parse would pass the rates through binary floating point; read their digits from the text instead.
        var digits = new Map();
        var pair = /"([^"\\]*)"\s*:\s*(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)/g;
        var match;
        while ((match = pair.exec(payload)) !== null) {
            if (Object.prototype.hasOwnProperty.call(parsed.perUSD, match[1]))
                digits.set(match[1], match[2]);
        }

        if (!currencies.has('USD')) {
            math.createUnit('USD');
            currencies.add('USD');
        }
        var definitions = {};
        var next = new Set(['USD']);
        digits.forEach(function (text, code) {
            if (code === 'USD' || !currencyCodePattern.test(code))
                return;
            var rate = new BigNumber(text);
            if (!rate.isFinite() || !rate.isPositive() || rate.isZero())
                return;
            definitions[code] = { definition: math.unit(new BigNumber(1).div(rate), 'USD') };
            next.add(code);
        });
        currencies.forEach(function (code) {
            if (!next.has(code))
                math.Unit.deleteUnit(code);
        });
        math.createUnit(definitions, { override: true });
        currencies = next;
        cryptoCodes = new Set((Array.isArray(parsed.crypto) ? parsed.crypto : []).filter(function (code) {
            return next.has(code);
        }));
    }

    // ---------------------------------------------------------------- operators

    function isZeroValue(value) {
        if (math.isUnit(value))
            return value.value !== null && isZeroValue(value.value);
        if (math.isBigNumber(value) || math.isFraction(value) || typeof value === 'number')
            return math.isZero(value);
        return false;
    }

    function unitNames(unit) {
        return unit.formatUnits();
    }

    function checkSameKind(left, right) {
        if (math.isUnit(left) && math.isUnit(right) && !left.equalBase(right))
            fail("Can't convert " + unitNames(right) + ' to ' + unitNames(left));
        if (math.isUnit(left) !== math.isUnit(right) && (isPlainNumber(left) || isPlainNumber(right))) {
            var unit = math.isUnit(left) ? left : right;
            fail("Can't mix a plain number with " + unitNames(unit));
        }
    }

    function isPlainNumber(value) {
        return math.isBigNumber(value) || math.isFraction(value) || typeof value === 'number';
    }

    var operators = {
        calcAdd: function (left, right) {
            checkSameKind(left, right);
            return math.add(left, right);
        },
        calcSubtract: function (left, right) {
            checkSameKind(left, right);
            return math.subtract(left, right);
        },
        calcDivide: function (left, right) {
            if (isZeroValue(right))
                fail('Division by zero');
            return math.divide(left, right);
        },
        calcTo: function (value, target) {
            if (math.isUnit(target) && math.isUnit(value) && !value.equalBase(target))
                fail("Can't convert " + unitNames(value) + ' to ' + unitNames(target));
            if (math.isUnit(target) && isPlainNumber(value))
                fail("A plain number can't be converted to " + unitNames(target));
            return math.to(value, target);
        },
    };
    var operatorFunctions = { add: 'calcAdd', subtract: 'calcSubtract', divide: 'calcDivide', to: 'calcTo' };

    // The notebook's own functions, called by name from rewritten lines.
    var functions = {};

    // ---------------------------------------------------------------- parsing

    function isUnitName(name) {
        return currencies.has(name) || math.Unit.isValuelessUnit(name);
    }

    // Walks an expression and sorts its symbols: the ones read as variables, and the ones standing where a unit
    // stands ("5 km", "km/h" after a number, the target of "to"), which are units when they name one.
    function classifySymbols(root) {
        var variables = [];
        var units = new Set();

        function visit(node, unitPlace, bound) {
            switch (node.type) {
            case 'SymbolNode':
                if (bound.has(node.name))
                    return;
                if (unitPlace && (isUnitName(node.name) || currencyCodePattern.test(node.name)))
                    units.add(node);
                else
                    variables.push(node.name);
                return;
            case 'ParenthesisNode':
                visit(node.content, unitPlace, bound);
                return;
            case 'OperatorNode':
                if (node.fn === 'multiply' && node.implicit) {
                    visit(node.args[0], unitPlace, bound);
                    visit(node.args[1], true, bound);
                } else if (node.fn === 'to') {
                    visit(node.args[0], false, bound);
                    visit(node.args[1], true, bound);
                } else if (node.fn === 'divide' && !unitPlace && endsWithUnit(node.args[0])) {
                    visit(node.args[0], false, bound);
                    visit(node.args[1], true, bound);
                } else if (node.fn === 'pow') {
                    visit(node.args[0], unitPlace, bound);
                    visit(node.args[1], false, bound);
                } else {
                    var keep = unitPlace && (node.fn === 'multiply' || node.fn === 'divide');
                    node.args.forEach(function (arg) { visit(arg, keep, bound); });
                }
                return;
            case 'FunctionNode':
                // The called name is a function, not a variable read.
                node.args.forEach(function (arg) { visit(arg, false, bound); });
                return;
            case 'AssignmentNode':
                if (node.index)
                    visit(node.index, false, bound);
                visit(node.value, false, bound);
                return;
            case 'FunctionAssignmentNode':
                var inner = new Set(bound);
                node.params.forEach(function (param) { inner.add(param); });
                visit(node.expr, false, inner);
                return;
            default:
                node.forEach(function (child) { visit(child, false, bound); });
            }
        }

        // "5 km" or "(2 m) / s": a product whose last factor stands in a unit's place.
        function endsWithUnit(node) {
            while (node.type === 'ParenthesisNode')
                node = node.content;
            return node.type === 'OperatorNode' && node.fn === 'multiply' && node.implicit;
        }

        visit(root, false, new Set());
        return { variables: variables, units: units };
    }

    // A call of a function held by the tree itself, so that the library's namespace stays untouched (importing
    // into it makes the library build every one of its lazy functions, which doubles the engine's start-up).
    function callNode(fn, args) {
        return new math.FunctionNode(new math.ConstantNode(fn), args);
    }

    // The tree that is evaluated: symbols in a unit's place become that unit even where a variable shares its
    // name, the operators whose library messages are unhelpful go through the checks above, and the notebook's
    // functions are bound.
    function prepare(expression) {
        var root = math.parse(expression);
        var units = classifySymbols(root).units;

        function rewrite(node) {
            if (node.type === 'SymbolNode' && units.has(node) && isUnitName(node.name))
                return new math.ConstantNode(math.unit(node.name));
            var copy = node.map(function (child) { return rewrite(child); });
            if (copy.type === 'OperatorNode' && operatorFunctions[copy.fn])
                return callNode(operators[operatorFunctions[copy.fn]], copy.args);
            if (copy.type === 'FunctionNode' && copy.fn.type === 'SymbolNode'
                && Object.prototype.hasOwnProperty.call(functions, copy.fn.name))
                return callNode(functions[copy.fn.name], copy.args);
            return copy;
        }

        return rewrite(root).compile();
    }

    // ---------------------------------------------------------------- answers

    function decimalText(value) {
        if (value.isZero())
            return '0';
        if (value.e >= -7 && value.e < 21)
            return value.toFixed();
        return value.toExponential();
    }

    function toBigNumber(value) {
        if (math.isBigNumber(value))
            return value;
        if (math.isFraction(value))
            return new BigNumber(value.n.toString()).div(value.d.toString()).times(value.s);
        return new BigNumber(value);
    }

    function finiteText(number) {
        if (number.isNaN())
            fail("The answer isn't a number");
        if (!number.isFinite())
            fail('The answer is too large');
        return decimalText(number);
    }

    // Exactly `digits` fraction digits, halves rounded to even; never "-0.00".
    function fixedText(number, digits) {
        var rounded = number.toDecimalPlaces(digits, BigNumber.ROUND_HALF_EVEN);
        return (rounded.isZero() ? rounded.abs() : rounded).toFixed(digits);
    }

    function quantityAnswer(unit) {
        if (unit.value === null)
            fail('Put a number before ' + unitNames(unit));
        var value = toBigNumber(unit.toNumeric());
        var answer = { kind: 'quantity', value: finiteText(value), unit: unitNames(unit) };
        if (isCurrencyUnit(unit)) {
            var code = unit.units[0].unit.name;
            answer.value = fixedText(value, minorDigits(code));
            answer.currency = code;
        }
        return answer;
    }

    // The reply object for one evaluated value.
    function answerFor(value) {
        if (math.isResultSet(value)) {
            var entries = value.entries;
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
        if (typeof value === 'function')
            fail("'" + (value.name || 'This') + "' is a function: give it values in parentheses");
        if (typeof value === 'string')
            return { kind: 'text', value: value };
        return { kind: 'text', value: math.format(value, { precision: 14 }) };
    }

    function reply(answer) {
        return JSON.stringify(answer === null ? {} : { ok: answer });
    }

    function errorReply(error) {
        return JSON.stringify({ error: humanMessage(error) });
    }

    // ---------------------------------------------------------------- the bridge

    return {
        evaluate: function (expression) {
            try {
                // A copy, so that an assignment inside the expression stores nothing.
                return reply(answerFor(prepare(String(expression)).evaluate(new Map(scope))));
            } catch (error) {
                return errorReply(error);
            }
        },

        assign: function (name, expression) {
            name = String(name);
            try {
                var value = prepare(String(expression)).evaluate(scope);
                var answer = answerFor(value);
                scope.set(name, value);
                return reply(answer);
            } catch (error) {
                // A failed line leaves no stale value behind for the lines that read it.
                scope.delete(name);
                return errorReply(error);
            }
        },

        remove: function (name) {
            scope.delete(String(name));
            return '{}';
        },

        reset: function () {
            scope.clear();
            return '{}';
        },

        refs: function (expression) {
            try {
                var names = classifySymbols(math.parse(String(expression))).variables;
                return JSON.stringify(names.filter(function (name, index) { return names.indexOf(name) === index; }));
            } catch (error) {
                return 'null';
            }
        },

        setRates: function (payload) {
            try {
                applyRates(String(payload));
            } catch (error) {
                // Unreadable rates leave the ones in use.
            }
            return '{}';
        },

        setClock: function (ms, zone) {
            return '{}';
        },
    };
})();
