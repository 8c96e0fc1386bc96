// Parsing: reading an expression into the tree that is evaluated, with units in their places.
bridgeUnits.define('parsing', function (take) {
    'use strict';
    const { math } = take('library');
    const { fail } = take('messages');
    const { percentValue } = take('values');
    const { itemCount, beginList, countItem, endList } = take('budget');
    const { isKnownCode, isUnitName, defineCurrenciesFor } = take('currencies');
    const { isDate, dayCountDate } = take('dates');
    const { operators, operatorFunctions, functions } = take('operators');
    const { quotedOrComment } = take('compound-quantities');

    // ---------------------------------------------------------------- parsing

    // Walks an expression and sorts its symbols: the ones read as variables, and the ones standing where a unit
    // stands ("5 km", "km/h" after a number, the target of "to") that name a unit or a currency, priced yet or
    // not.
    function classifySymbols(root) {
        const variables = [];
        const variableNodes = new Set();
        const units = new Set();

        function visit(node, unitPlace, bound) {
            switch (node.type) {
            case 'SymbolNode':
                if (bound.has(node.name))
                    return;
                if (unitPlace && (isUnitName(node.name) || isKnownCode(node.name))) {
                    units.add(node);
                } else {
                    variables.push(node.name);
                    variableNodes.add(node);
                }
                return;
            case 'ParenthesisNode':
                visit(node.content, unitPlace, bound);
                return;
            case 'OperatorNode':
                if (isSumLink(node)) {
                    sumChain(node).operands.forEach(function (operand) { visit(operand, false, bound); });
                } else if (node.fn === 'multiply' && node.implicit) {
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
                    const keep = unitPlace && (node.fn === 'multiply' || node.fn === 'divide');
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
                const inner = new Set(bound);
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
        return { variables: variables, variableNodes: variableNodes, units: units };
    }

    // One link of a chain of additions and subtractions ("a + b - c"), which the parser builds as a tree as deep as
    // the chain is long; the chain is walked in a loop instead, so that a total over thousands of lines fits.
    function isSumLink(node) {
        return node.type === 'OperatorNode' && (node.fn === 'add' || node.fn === 'subtract') && node.args.length === 2;
    }

    // The operands of a chain, first to last, and the operator between each two.
    function sumChain(node) {
        const operands = [];
        const fns = [];
        for (; isSumLink(node); node = node.args[0]) {
            operands.push(node.args[1]);
            fns.push(node.fn);
        }
        operands.push(node);
        return { operands: operands.reverse(), fns: fns.reverse() };
    }

    // Works a chain out from left to right, as the nested operators would. A percentage after + or - takes its part
    // of everything before it ("100 + 10% + 10%" is 121), unless everything before it is a percentage too ("10% + 5%"
    // is 15%).
    function chainFunction(fns, percentages) {
        return function () {
            let value = arguments[0];
            let allPercentages = !!percentages && percentages[0];
            for (let i = 1; i < arguments.length; i++) {
                let operand = arguments[i];
                if (percentages && percentages[i] && !allPercentages)
                    operand = math.expression.mathWithTransform.multiply(value, operand);
                value = operators[operatorFunctions[fns[i - 1]]](value, operand);
                allPercentages = allPercentages && percentages[i];
            }
            return allPercentages ? percentValue(value) : value;
        };
    }

    // ---------------------------------------------------------------- percentages

    // The library reads a "%" as modulo wherever a value could follow it, so "10% + 5" would be 10 mod +5. A "%"
    // followed by a sign (or by "mod") is a percentage: this mark, put after it before parsing, leaves the modulo
    // nothing to take, and the product with it is taken out of the tree right after. A character of private use
    // never comes from the user.
    const percentMark = '\uE000';
    const percentMarkText = ' * "' + percentMark + '"';
    // The mark and any piece of it that a parser message quotes.
    const percentMarkPieces = / ?\*? ?"?\uE000"?/g;
    // Quoted text (to the end when unclosed) and comments, whose "%" stay as they are, and each "%" followed by a
    // sign or "mod".
    const percentBeforeSign = new RegExp(quotedOrComment + '|%(?=\\s*(?:[-+]|mod\\b))', 'g');

    function markPercentages(expression) {
        return expression.replace(percentBeforeSign, function (match) {
            return match === '%' ? match + percentMarkText : match;
        });
    }

    function isPercentage(node) {
        return node.type === 'OperatorNode' && node.isPercentage === true;
    }

    function isMarkedPercentage(node) {
        return node.type === 'OperatorNode' && node.fn === 'multiply' && node.args.length === 2
            && node.args[1].type === 'ConstantNode' && node.args[1].value === percentMark;
    }

    // The percentage of a link that the library wrote as "a + a * p%", with the one node a in both places; null for
    // any other link.
    function libraryPercentage(link) {
        const right = link.args[1];
        return right.type === 'OperatorNode' && right.fn === 'multiply' && right.args.length === 2
            && right.args[0] === link.args[0] && isPercentage(right.args[1]) ? right.args[1] : null;
    }

    // The tree as written: marks taken out, and "a + p%" as a link with the percentage itself, which the chain
    // works out.
    function percentagesAsWritten(node) {
        while (isMarkedPercentage(node))
            node = node.args[0];
        if (!isSumLink(node))
            return node.map(percentagesAsWritten);
        const links = [];
        for (; isSumLink(node); node = node.args[0])
            links.push(node);
        let tree = percentagesAsWritten(node);
        for (let i = links.length - 1; i >= 0; i--) {
            const link = links[i];
            const operand = percentagesAsWritten(libraryPercentage(link) || link.args[1]);
            tree = new math.OperatorNode(link.op, link.fn, [tree, operand]);
        }
        return tree;
    }

    function percentOf(value, hundred) {
        return percentValue(operators.calcDivide(value, hundred));
    }

    // ---------------------------------------------------------------- ranges

    // A range that is the whole line ("9:5", "x = 16:9") and holds nothing was meant as something else, most likely
    // a time of day; a range in brackets or handed to a function is the list it makes, empty or not.
    function wholeLineRange(root) {
        let node = root;
        while (node.type === 'ParenthesisNode' || (node.type === 'AssignmentNode' && !node.index))
            node = node.type === 'ParenthesisNode' ? node.content : node.value;
        return node.type === 'RangeNode' ? node : null;
    }

    function filledRange(written) {
        const time = /^(\d{1,2}):(\d)$/.exec(written);
        const message = time && Number(time[1]) <= 24 ? 'An empty range; for a time, write ' + time[1] + ':0' + time[2]
            : 'The range ' + written + ' is empty';
        return function (range) {
            if (itemCount(range) === 0)
                fail(message);
            return range;
        };
    }

    let typesRegistered = false;

    // The library's parser. Its first use builds the library's functions and its unit system.
    function parse(expression) {
        if (!typesRegistered) {
            // Registered so that the library's messages can say "a date".
            math.typed.addTypes([{ name: 'CalcDate', test: isDate }]);
            typesRegistered = true;
        }
        if (expression.indexOf('%') === -1)
            return math.parse(expression);
        try {
            return percentagesAsWritten(math.parse(markPercentages(expression)));
        } catch (error) {
            if (error && typeof error.message === 'string')
                error.message = error.message.replace(percentMarkPieces, '');
            throw error;
        }
    }

    // A call of a function held by the tree itself, so that the library's namespace stays untouched (importing
    // into it makes the library build every one of its lazy functions, which doubles the engine's start-up).
    function callNode(fn, args) {
        return new math.FunctionNode(new math.ConstantNode(fn), args);
    }

    // Reads a variable of the scope, as the library would. The library would first ask, for every symbol it
    // compiles, whether the name is a unit, which takes long enough to matter in a total over thousands of lines.
    function scopeReader(scope, name) {
        return function () {
            if (!scope.has(name))
                throw new Error('Undefined symbol ' + name);
            return scope.get(name);
        };
    }

    // The tree that is evaluated: symbols in a unit's place become that unit even where a variable shares its
    // name, variables the scope holds are read from it, the operators whose library messages are unhelpful go
    // through the checks above, and the notebook's functions are bound.
    function prepare(expression, scope) {
        defineCurrenciesFor(expression);
        const root = parse(expression);
        const symbols = classifySymbols(root);
        const units = symbols.units;
        const range = wholeLineRange(root);

        function rewrite(node) {
            if (node === range)
                return callNode(filledRange(node.toString()), [node.map(rewrite)]);
            if (node.type === 'SymbolNode' && symbols.variableNodes.has(node) && scope.has(node.name))
                return callNode(scopeReader(scope, node.name), []);
            if (isSumLink(node)) {
                const chain = sumChain(node);
                const percentages = chain.operands.map(isPercentage);
                return callNode(chainFunction(chain.fns, percentages), chain.operands.map(rewrite));
            }
            if (node.type === 'SymbolNode' && units.has(node) && isUnitName(node.name))
                return new math.ConstantNode(math.unit(node.name));
            const copy = node.map(function (child) { return rewrite(child); });
            if (copy.type === 'ArrayNode') {
                const items = copy.items.map(function (item) { return callNode(countItem, [item]); });
                return callNode(endList, [callNode(beginList, [])].concat(items));
            }
            if (isPercentage(copy))
                return callNode(percentOf, copy.args);
            if (copy.type === 'OperatorNode' && operatorFunctions[copy.fn])
                return callNode(operators[operatorFunctions[copy.fn]], copy.args);
            if (copy.type === 'FunctionNode' && copy.fn.type === 'SymbolNode'
                && Object.prototype.hasOwnProperty.call(functions, copy.fn.name)) {
                let args = copy.args;
                if (copy.fn.name === 'daysUntil' || copy.fn.name === 'daysSince')
                    args = args.map(countedDate);
                return callNode(functions[copy.fn.name], args);
            }
            return copy;
        }

        // "days until 29 Feb" counts to a 29 February even in a year that has none.
        function countedDate(arg) {
            if (arg.type === 'FunctionNode' && arg.fn.type === 'ConstantNode' && arg.fn.value === functions.date)
                return callNode(dayCountDate, arg.args);
            return arg;
        }

        return rewrite(root).compile();
    }

    return { classifySymbols, isSumLink, sumChain, chainFunction, parse, prepare };
});
