// Plain lines: simple sums worked out without the library's parser, which is slow to start.
bridgeUnits.define('plain-lines', function (take) {
    'use strict';
    const { BigNumber, math } = take('library');
    const { checkLength, clearListCounts } = take('budget');
    const { needsLibrary, isOnTableRoad } = take('unit-table');
    const { isDecimalFunction, decimalCall, tableConstant } = take('decimal-functions');
    const { dateFunctions } = take('dates');
    const { withoutResidue } = take('operators');
    const { plainToken, reservedWords } = take('compound-quantities');
    const { asMeant } = take('conversions');
    const { parse, prepare } = take('parsing');
    const { notQuantity, quantityLine } = take('quantity-lines');

    // ---------------------------------------------------------------- plain lines

    // Plain lines (numbers, variables, + - * / ^ and parentheses, text in double quotes, calls of the date functions
    // and, on the unit table, the library's constants and its functions that decimal.js has) are read and worked out
    // here: the library's parser builds all of the library's functions and units
    // on first use, which is most of the time a first answer takes. The answer is the library's own, the same
    // decimal operations in the same order and the same calls. Anything more, and anything unusual on the way (a
    // division by zero, a fractional power of a negative number, arithmetic on other than numbers, a failing call),
    // is left to the library, so that its answers and messages stay the only ones.
    const notPlain = {};

    // The tree of a plain line, or null.
    function plainTree(expression) {
        const text = expression.replace(/[ \t]+$/, '');
        const tokens = [];
        plainToken.lastIndex = 0;
        while (plainToken.lastIndex < text.length) {
            const match = plainToken.exec(text);
            if (!match)
                return null;
            tokens.push({ number: match[1], name: match[2], op: match[3], text: match[4] });
        }
        let position = 0;

        function takeOp(ops) {
            const token = tokens[position];
            if (token === undefined || token.op === undefined || ops.indexOf(token.op) === -1)
                return null;
            position++;
            return token.op;
        }

        function sum() {
            let node = product();
            for (let op = takeOp('+-'); op; op = takeOp('+-'))
                node = { op: op, args: [node, product()] };
            return node;
        }

        function product() {
            let node = unary();
            for (let op = takeOp('*/'); op; op = takeOp('*/'))
                node = { op: op, args: [node, unary()] };
            return node;
        }

        // Signs bind looser than powers ("-2^2" is -4); an exponent may carry its own sign ("2^-3").
        function unary() {
            const op = takeOp('+-');
            if (op)
                return { op: op === '-' ? 'negate' : 'keep', args: [unary()] };
            const base = operand();
            return takeOp('^') ? { op: '^', args: [base, unary()] } : base;
        }

        function operand() {
            const token = tokens[position++];
            let node;
            if (token === undefined)
                throw notPlain;
            if (token.number !== undefined) {
                node = { value: new BigNumber(token.number) };
            } else if (token.text !== undefined) {
                node = { value: token.text };
            } else if (token.name !== undefined && Object.prototype.hasOwnProperty.call(dateFunctions, token.name)
                && takeOp('(')) {
                node = { call: dateFunctions[token.name], args: callArguments() };
            } else if (token.name !== undefined && isDecimalFunction(token.name) && takeOp('(')) {
                node = { decimalCall: token.name, args: callArguments() };
            } else if (token.name !== undefined && !reservedWords.has(token.name)) {
                node = { name: token.name };
            } else if (token.op === '(') {
                node = sum();
                if (takeOp(')') === null)
                    throw notPlain;
            } else {
                throw notPlain;
            }
            return node;
        }

        // The values of a call, after its "(".
        function callArguments() {
            const args = [];
            if (takeOp(')') === null) {
                args.push(sum());
                while (takeOp(','))
                    args.push(sum());
                if (takeOp(')') === null)
                    throw notPlain;
            }
            return args;
        }

        try {
            const tree = sum();
            // Tokens left over are values side by side ("2(3)", "2 x"): a product the library reads by rules of its
            // own.
            return position === tokens.length ? tree : null;
        } catch {
            return null;
        }
    }

    // The names a plain tree reads, first to last, each once. This and the value below keep stacks of their own:
    // a long sum (a total over thousands of lines) is a tree as deep as it is long.
    function plainNames(root) {
        const names = new Set();
        const work = [root];
        while (work.length) {
            const tree = work.pop();
            if (tree.name !== undefined)
                names.add(tree.name);
            for (let i = (tree.args || []).length - 1; i >= 0; i--)
                work.push(tree.args[i]);
        }
        return Array.from(names);
    }

    // Every node after its arguments, left to right.
    function plainValue(root, scope) {
        const values = [];
        const work = [{ tree: root }];
        while (work.length) {
            const step = work.pop();
            const tree = step.tree;
            if (tree.args && !step.argumentsDone) {
                work.push({ tree: tree, argumentsDone: true });
                for (let i = tree.args.length - 1; i >= 0; i--)
                    work.push({ tree: tree.args[i] });
                continue;
            }
            const args = tree.args ? values.splice(values.length - tree.args.length) : [];
            values.push(plainStep(tree, args, scope));
        }
        return values[0];
    }

    // One node's value from its arguments' values.
    function plainStep(tree, args, scope) {
        if (tree.value !== undefined)
            return tree.value;
        if (tree.name !== undefined) {
            if (scope.has(tree.name))
                return scope.get(tree.name);
            if (tableConstant(tree.name) !== undefined)
                return tableConstant(tree.name);
            throw notPlain;
        }
        if (tree.call)
            return tree.call.apply(null, args);
        if (tree.decimalCall)
            return decimalCall(tree.decimalCall, args, scope);
        const left = plainNumber(args[0]);
        if (tree.op === 'negate')
            return left.neg();
        if (tree.op === 'keep')
            return left;
        const right = plainNumber(args[1]);
        switch (tree.op) {
        case '+':
            return withoutResidue(left.plus(right), left, right);
        case '-':
            return withoutResidue(left.minus(right), left, right);
        case '*':
            return left.times(right);
        case '/':
            if (right.isZero())
                throw notPlain;
            return left.div(right);
        default:
            // As the library decides between a real and a complex power.
            if (!(right.isInteger() || left >= 0))
                throw notPlain;
            return left.pow(right);
        }
    }

    function plainNumber(value) {
        if (!math.isBigNumber(value))
            throw notPlain;
        return value;
    }

    // The value of a line: worked out here when it is plain, through the units when it is a quantity line, else by
    // the library's parser; on the unit table, only the first two.
    function run(written, scope) {
        clearListCounts();
        const expression = asMeant(checkLength(written));
        const tree = plainTree(expression);
        if (tree) {
            try {
                return plainValue(tree, scope);
            } catch {
                // Left to the library.
            }
        }
        const quantity = quantityLine(expression, scope);
        if (quantity !== notQuantity)
            return quantity;
        if (isOnTableRoad())
            throw needsLibrary;
        let prepared;
        try {
            prepared = prepare(expression, scope);
        } catch (error) {
            // The part of a line that the library can't read is quoted as it was written, not as it was meant.
            const part = error instanceof SyntaxError && /in part "([^]*)"/.exec(error.message);
            if (part && !written.endsWith(part[1]))
                parse(written);
            throw error;
        }
        return prepared.evaluate(scope);
    }

    return { plainTree, plainNames, run };
});
