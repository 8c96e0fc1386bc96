// Quantity lines: conversions and sums of quantities worked out through the library's units, without its parser.
bridgeUnits.define('quantity-lines', function (take) {
    'use strict';
    const { BigNumber, math } = take('library');
    const { percentValue } = take('values');
    const { isOnTableRoad, hasOwn } = take('unit-table');
    const { isDecimalFunction, decimalCall, tableConstant } = take('decimal-functions');
    const { isUnitName, defineCurrenciesFor } = take('currencies');
    const { dayCountDate, dateFunctions } = take('dates');
    const { financeFunctions } = take('finance');
    const { operators, operatorFunctions } = take('operators');
    const { plainToken } = take('compound-quantities');
    const { classifySymbols, isSumLink, sumChain, chainFunction } = take('parsing');

    // ---------------------------------------------------------------- quantity lines

    // Lines of numbers, names, units, + - * / ^, parentheses and "to" or "in" ("5 km to mi", "100 USD to INR",
    // "(50 USD) + (20 EUR)", "(20 / 100) * 5000 INR", a total over quantities) are read here into the tree that the
    // library's parser builds for them, node for node, so that the symbol rules above sort it the same way; it is
    // worked out with the calls that the prepared tree makes, in the same order. The parser costs tens of
    // milliseconds to set up on first use, more than such a line takes. Anything more, and any failure on the way,
    // is left to the parser, so that its answers and messages stay the only ones.
    const notQuantity = {};
    const delimiterWords = new Set(['mod', 'to', 'in', 'and', 'xor', 'or', 'not']);
    const constantWords = new Set(['true', 'false', 'null', 'undefined', 'NaN', 'Infinity']);
    // A "%", which only the table reads here: the percentage that ends a call's value ("8%" as a loan's rate) or the
    // line ("prev + 18%").
    const percentToken = /[ \t]*%/y;

    function Leaf(type, property, value) {
        this.type = type;
        this[property] = value;
    }
    // Leaves have no children to visit.
    Leaf.prototype.forEach = function () {};

    function operatorNode(op, fn, args, implicit) {
        return { type: 'OperatorNode', op: op, fn: fn, args: args, implicit: !!implicit };
    }

    function isConstant(node) {
        return node.type === 'ConstantNode';
    }

    // The tokens of a quantity line, or null. A number must not run into letters that the library would read as part
    // of it ("2e3", "0x1F") or as an error ("2e+x").
    function quantityTokens(text) {
        const tokens = [];
        plainToken.lastIndex = 0;
        while (plainToken.lastIndex < text.length) {
            percentToken.lastIndex = plainToken.lastIndex;
            if (isOnTableRoad() && percentToken.test(text)) {
                tokens.push({ op: '%' });
                plainToken.lastIndex = percentToken.lastIndex;
                continue;
            }
            const match = plainToken.exec(text);
            // A comma only separates the values of a call, which only the table reads here.
            if (!match || match[4] !== undefined || (match[3] === ',' && !isOnTableRoad()))
                return null;
            if (match[1] !== undefined) {
                const next = text.charAt(plainToken.lastIndex);
                if (/[eE.]/.test(next) || (/^0$/.test(match[1]) && /[box]/.test(next)))
                    return null;
                tokens.push({ number: match[1] });
            } else if (match[2] !== undefined) {
                tokens.push({ name: match[2] });
            } else {
                tokens.push({ op: match[3] });
            }
        }
        return tokens;
    }

    // The parser's tree of a quantity line, or null. Each function below is the parser's rule of the same level,
    // cut down to the tokens above.
    function quantityTree(expression) {
        const tokens = quantityTokens(expression.replace(/[ \t]+$/, ''));
        if (!tokens || tokens.length === 0)
            return null;
        let position = 0;

        function peek(offset) {
            return tokens[position + (offset || 0)] || {};
        }
        function isOp(token, ops) {
            return token.op !== undefined && ops.indexOf(token.op) !== -1;
        }
        // A name the parser reads as a symbol, not as a named operator.
        function isSymbolToken(token) {
            return token.name !== undefined && !delimiterWords.has(token.name);
        }

        function conversion() {
            let node = sum();
            while (peek().name === 'to' || peek().name === 'in') {
                const word = tokens[position++].name;
                if (word === 'in' && (position === tokens.length || isOp(peek(), ')')))
                    node = operatorNode('*', 'multiply', [node, new Leaf('SymbolNode', 'name', 'in')], true);
                else
                    node = operatorNode(word, 'to', [node, sum()]);
            }
            return node;
        }

        function sum() {
            let node = product();
            while (isOp(peek(), '+-')) {
                const op = tokens[position++].op;
                node = operatorNode(op, op === '+' ? 'add' : 'subtract', [node, product()]);
            }
            return node;
        }

        function product() {
            let node = implicitProduct();
            while (isOp(peek(), '*/')) {
                const op = tokens[position++].op;
                node = operatorNode(op, op === '*' ? 'multiply' : 'divide', [node, implicitProduct()]);
            }
            return node;
        }

        function implicitProduct() {
            let node = divisionFirst();
            let last = node;
            for (;;) {
                const token = peek();
                const inAfterNumber = token.name === 'in' && (isConstant(node)
                    || (node.fn === 'unaryMinus' && isConstant(node.args[0])));
                if (isSymbolToken(token) || inAfterNumber || isOp(token, '(')
                    || (token.number !== undefined && !isConstant(last) && last.type !== 'OperatorNode')) {
                    last = divisionFirst();
                    node = operatorNode('*', 'multiply', [node, last], true);
                } else {
                    return node;
                }
            }
        }

        // "number / number symbol" divides before it multiplies: "8 / 2 km" is (8 / 2) km.
        function divisionFirst() {
            let node = percentage();
            let last = node;
            while (isOp(peek(), '/') && isDivisionFirstNode(last) && peek(1).number !== undefined
                && (isSymbolToken(peek(2)) || isOp(peek(2), '(') || peek(2).name === 'in')) {
                position++;
                last = percentage();
                node = operatorNode('/', 'divide', [node, last]);
            }
            return node;
        }

        function isDivisionFirstNode(node) {
            return isConstant(node)
                || (node.type === 'OperatorNode' && node.args.length === 1 && isConstant(node.args[0])
                    && '-+'.indexOf(node.op) !== -1);
        }

        // The parser takes a "%" that no value follows for a percentage of what comes before it, sign and power
        // included; here only where a call's value or the line ends. A sum keeps it as written, as the prepared
        // tree does.
        function percentage() {
            const node = unary();
            if (!isOp(peek(), '%') || !(isOp(peek(1), ',)') || position + 1 === tokens.length))
                return node;
            position++;
            const percent = operatorNode('/', 'divide', [node, new Leaf('ConstantNode', 'value', '100')]);
            percent.isPercentage = true;
            return percent;
        }

        function unary() {
            if (isOp(peek(), '+-')) {
                const op = tokens[position++].op;
                return operatorNode(op, op === '-' ? 'unaryMinus' : 'unaryPlus', [unary()]);
            }
            let node = operand();
            if (isOp(peek(), '^')) {
                position++;
                node = operatorNode('^', 'pow', [node, unary()]);
            }
            return node;
        }

        function operand() {
            const token = tokens[position++];
            if (token === undefined)
                throw notQuantity;
            if (token.number !== undefined)
                return new Leaf('ConstantNode', 'value', token.number);
            if (token.name !== undefined && isOp(peek(), '(') && isTableCall(token.name))
                return call(token.name);
            // A name before "(" is a call; "in" in an operand's place is the inch.
            if (token.name !== undefined && (token.name === 'in' || !delimiterWords.has(token.name))
                && !constantWords.has(token.name) && !isOp(peek(), '(')) {
                return new Leaf('SymbolNode', 'name', token.name);
            }
            if (isOp(token, '(')) {
                const content = conversion();
                if (!isOp(tokens[position++] || {}, ')'))
                    throw notQuantity;
                return { type: 'ParenthesisNode', content: content };
            }
            throw notQuantity;
        }

        // A call of a date or finance function, or of one of the library's functions that the table repeats; its
        // values are whole expressions, as the parser reads them.
        function call(name) {
            position++;
            const node = { type: 'FunctionNode', fn: new Leaf('SymbolNode', 'name', name), args: [] };
            if (isOp(peek(), ')')) {
                position++;
                return node;
            }
            for (;;) {
                node.args.push(conversion());
                const token = tokens[position++] || {};
                if (isOp(token, ')'))
                    return node;
                if (!isOp(token, ','))
                    throw notQuantity;
            }
        }

        try {
            const tree = conversion();
            return position === tokens.length ? tree : null;
        } catch {
            // Thrown on purpose, or a line nested past the stack: either way the parser's to read.
            return null;
        }
    }

    // The value of a quantity tree, or notQuantity where the prepared tree would do more than these calls (a name
    // the scope lacks, which the library would look up among its own).
    function quantityValue(root, scope) {
        const symbols = classifySymbols(root);

        function value(node) {
            switch (node.type) {
            case 'ConstantNode':
                return new BigNumber(node.value);
            case 'ParenthesisNode':
                return value(node.content);
            case 'SymbolNode':
                if (symbols.variableNodes.has(node) && scope.has(node.name))
                    return scope.get(node.name);
                if (symbols.units.has(node) && isUnitName(node.name))
                    return math.unit(node.name);
                if (symbols.variableNodes.has(node) && tableConstant(node.name) !== undefined)
                    return tableConstant(node.name);
                throw notQuantity;
            case 'FunctionNode':
                return callValue(node.fn.name, node.args);
            default:
                if (node.isPercentage)
                    return percentOf(value(node.args[0]));
                if (isSumLink(node)) {
                    const chain = sumChain(node);
                    const percentages = chain.operands.map(function (operand) { return operand.isPercentage === true; });
                    return chainFunction(chain.fns, percentages).apply(null, chain.operands.map(value));
                }
                const args = node.args.map(value);
                if (operatorFunctions[node.fn])
                    return operators[operatorFunctions[node.fn]].apply(null, args);
                return math.expression.mathWithTransform[node.fn].apply(null, args);
            }
        }

        // As the prepared tree calls them: a date function even where a variable has its name, and the date of a
        // day count as the count takes it.
        function callValue(name, args) {
            if (hasOwn(dateFunctions, name)) {
                const counted = (name === 'daysUntil' || name === 'daysSince') ? args.map(countedDateValue) : null;
                return dateFunctions[name].apply(null, counted || args.map(value));
            }
            if (hasOwn(financeFunctions, name))
                return financeFunctions[name].apply(null, args.map(value));
            return decimalCall(name, args.map(value), scope);
        }

        // As the prepared tree works a percentage out, of a number only: the library divides anything else by
        // 100 as a plain number, which the table doesn't repeat.
        function percentOf(part) {
            if (!math.isBigNumber(part))
                throw notQuantity;
            return percentValue(operators.calcDivide(part, new BigNumber(100)));
        }

        function countedDateValue(arg) {
            if (arg.type === 'FunctionNode' && arg.fn.name === 'date')
                return dayCountDate.apply(null, arg.args.map(value));
            return value(arg);
        }

        return value(root);
    }

    // The calls that the table reads in a quantity line.
    function isTableCall(name) {
        return isOnTableRoad() && (hasOwn(dateFunctions, name) || hasOwn(financeFunctions, name)
            || isDecimalFunction(name));
    }

    // The value of a quantity line, or notQuantity.
    function quantityLine(expression, scope) {
        const tree = quantityTree(expression);
        if (!tree)
            return notQuantity;
        try {
            defineCurrenciesFor(expression);
            return quantityValue(tree, scope);
        } catch {
            return notQuantity;
        }
    }

    return { notQuantity, quantityTree, quantityLine };
});
