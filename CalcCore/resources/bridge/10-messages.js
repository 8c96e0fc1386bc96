// Messages: failures the user reads as they are, and library errors put in plain words.

    // ---------------------------------------------------------------- messages

    // A failure the user should read as it is. One for the notebook as a whole, rather than for anything of the
    // line's own, may pass once other lines hold less.
    function Failure(message, forNotebook) {
        this.message = message;
        this.forNotebook = !!forNotebook;
    }

    function fail(message) {
        throw new Failure(message);
    }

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
