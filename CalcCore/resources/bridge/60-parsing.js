// Parsing: reading an expression into the tree that is evaluated, with units in their places.

    // ---------------------------------------------------------------- parsing

    function isUnitName(name) {
        return currencies.has(name) || math.Unit.isValuelessUnit(name);
    }

    // Walks an expression and sorts its symbols: the ones read as variables, and the ones standing where a unit
    // stands ("5 km", "km/h" after a number, the target of "to") that name a unit or a currency, priced yet or
    // not.
    function classifySymbols(root) {
        var variables = [];
        var units = new Set();

        function visit(node, unitPlace, bound) {
            switch (node.type) {
            case 'SymbolNode':
                if (bound.has(node.name))
                    return;
                if (unitPlace && (isUnitName(node.name) || knownCurrencyCodes.has(node.name)))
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

    var typesRegistered = false;

    // The library's parser. Its first use builds the library's functions and its unit system.
    function parse(expression) {
        if (!typesRegistered) {
            // Registered so that the library's messages can say "a date".
            math.typed.addTypes([{ name: 'CalcDate', test: isDate }]);
            typesRegistered = true;
        }
        return math.parse(expression);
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
        defineCurrenciesFor(expression);
        var root = parse(expression);
        var units = classifySymbols(root).units;

        function rewrite(node) {
            if (node.type === 'SymbolNode' && units.has(node) && isUnitName(node.name))
                return new math.ConstantNode(math.unit(node.name));
            var copy = node.map(function (child) { return rewrite(child); });
            if (copy.type === 'OperatorNode' && operatorFunctions[copy.fn])
                return callNode(operators[operatorFunctions[copy.fn]], copy.args);
            if (copy.type === 'FunctionNode' && copy.fn.type === 'SymbolNode'
                && Object.prototype.hasOwnProperty.call(functions, copy.fn.name)) {
                var args = copy.args;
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
