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
    var messageRules = [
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

    // Codes the evaluator prices, filled by setRates, with the units of each per US dollar (USD itself is the base);
    // crypto codes keep 8 fraction digits.
    var currencies = new Set();
    var perUSD = new Map();
    var cryptoCodes = new Set();
    // The codes made into units so far. A unit needs the library's unit system, which costs tens of milliseconds to
    // build, and each code a little more; so a code becomes a unit when a line first names it, and stays one (at
    // the rates of the day) while it is priced, for the values that name it.
    var currencyUnits = new Set();
    // Whether a variable may hold text written in quotes, which may name a code that later lines use without
    // naming it; while one may, every line gets every code.
    var textHeld = false;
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

    // A unit defined through the base unit USD, at the current rate.
    function defineCurrency(code) {
        if (!currencyUnits.has('USD')) {
            math.createUnit('USD');
            currencyUnits.add('USD');
        }
        if (code !== 'USD') {
            math.createUnit(code, { definition: math.unit(new BigNumber(1).div(perUSD.get(code)), 'USD') },
                { override: true });
            currencyUnits.add(code);
        }
    }

    // Every priced code a line may use becomes a unit before the line runs. A code the line names is in its text,
    // in quotes or not (looking for it anywhere in the text may find more than the line uses, which costs nothing
    // but time). Text written with escapes, or cut up and joined, can make a code that the line doesn't spell out,
    // so such a line gets every code.
    function defineCurrenciesFor(expression) {
        var every = textHeld || /\\|\[|concat|print|subset/.test(expression);
        currencies.forEach(function (code) {
            if (!currencyUnits.has(code) && (every || expression.indexOf(code) !== -1))
                defineCurrency(code);
        });
    }

    // Every code of the payload is priced through the base unit USD; units made before take the new rates, and
    // the units of codes that are gone are removed until a payload prices them again.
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

        var rates = new Map();
        var next = new Set(['USD']);
        digits.forEach(function (text, code) {
            if (code === 'USD' || !currencyCodePattern.test(code))
                return;
            var rate = new BigNumber(text);
            if (!rate.isFinite() || !rate.isPositive() || rate.isZero())
                return;
            rates.set(code, rate);
            next.add(code);
        });
        var before = currencies;
        currencies = next;
        perUSD = rates;
        currencyUnits.forEach(function (code) {
            if (next.has(code))
                defineCurrency(code);
            else if (before.has(code))
                math.Unit.deleteUnit(code);
        });
        cryptoCodes = new Set((Array.isArray(parsed.crypto) ? parsed.crypto : []).filter(function (code) {
            return next.has(code);
        }));
    }

    // ---------------------------------------------------------------- clock, zones and dates

    // The scripts' own clock and zone, until setClock gives others.
    var clock = { ms: null, zone: null };
    // Asked when first needed: reading the system's zone loads the zone database, which lines without dates
    // needn't wait for.
    var systemZone = null;
    var monthNames = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
        'October', 'November', 'December'];
    var msPerDay = 86400000;

    function nowMs() {
        return clock.ms !== null ? clock.ms : Date.now();
    }

    function localZone() {
        if (clock.zone)
            return clock.zone;
        if (systemZone === null)
            systemZone = new Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
        return systemZone;
    }

    var wallFormats = new Map();

    function wallFormat(zone) {
        var format = wallFormats.get(zone);
        if (!format) {
            format = new Intl.DateTimeFormat('en-US', { timeZone: zone, hourCycle: 'h23', year: 'numeric',
                month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' });
            wallFormats.set(zone, format);
        }
        return format;
    }

    function isZone(zone) {
        try {
            wallFormat(zone);
            return true;
        } catch (error) {
            return false;
        }
    }

    function checkZone(zone) {
        if (typeof zone !== 'string')
            fail('A time zone is written in quotes, such as "Asia/Tokyo"');
        if (zone !== '' && !isZone(zone))
            fail("Unknown time zone '" + zone + "'");
        return zone || null;
    }

    // The wall clock that an instant shows in a zone; Intl knows every zone's daylight-saving rules.
    function wallTime(ms, zone) {
        var parts = {};
        wallFormat(zone).formatToParts(new Date(ms)).forEach(function (part) { parts[part.type] = part.value; });
        return {
            year: Number(parts.year), month: Number(parts.month), day: Number(parts.day),
            hour: Number(parts.hour) % 24, minute: Number(parts.minute), second: Number(parts.second),
            millisecond: ((ms % 1000) + 1000) % 1000,
        };
    }

    // A wall clock read as if it were UTC; also a plain day count for calendar arithmetic.
    function utcMs(wall) {
        var date = new Date(0);
        date.setUTCFullYear(wall.year, wall.month - 1, wall.day);
        date.setUTCHours(wall.hour || 0, wall.minute || 0, wall.second || 0, wall.millisecond || 0);
        return date.getTime();
    }

    function offsetAt(ms, zone) {
        return utcMs(wallTime(ms, zone)) - ms;
    }

    // The instant at which a zone's clocks show a wall time. A time skipped when clocks go forward lands the
    // length of the gap later; a time that happens twice when they go back takes its later occurrence.
    function instantAt(wall, zone) {
        var local = utcMs(wall);
        return local - offsetAt(local - offsetAt(local, zone), zone);
    }

    function daysInMonth(year, month) {
        if (month === 2)
            return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
        return [31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
    }

    function dayOnly(wall) {
        return { year: wall.year, month: wall.month, day: wall.day };
    }

    function checkYear(year) {
        if (year < 1 || year > 9999)
            fail('The date is out of range');
    }

    // A calendar date (no time of day), or an instant with a time; `zone` is null for the local zone. A date
    // written without a year remembers it, for the day counts.
    function CalcDate(ms, zone, hasTime, yearless) {
        this.ms = ms;
        this.zone = zone;
        this.hasTime = hasTime;
        this.yearless = !!yearless;
    }

    function isDate(value) {
        return value instanceof CalcDate;
    }

    function zoneOf(date) {
        return date.zone || localZone();
    }

    function calendarDate(wall, zone, yearless) {
        checkYear(wall.year);
        return new CalcDate(instantAt(dayOnly(wall), zone || localZone()), zone, false, yearless);
    }

    function wholeNumber(value, what) {
        var number = isPlainNumber(value) ? toBigNumber(value) : null;
        if (!number || !number.isInteger())
            fail('The ' + what + ' must be a whole number');
        return number.toNumber();
    }

    function checkArity(args, count, usage) {
        if (args.length !== count)
            fail(usage);
    }

    function checkDate(value, name) {
        if (!isDate(value))
            fail(name + ' needs a date');
        return value;
    }

    var dayUnits = { day: 1, days: 1, week: 7, weeks: 7 };
    var monthUnits = { month: 1, months: 1, year: 12, years: 12, decade: 120, decades: 120, century: 1200,
        centuries: 1200 };

    // date ± a time: days, weeks, months and years step the calendar (keeping the time of day, so daylight
    // saving does not move it); other times, and fractions of the calendar steps, add their exact length.
    function shiftDate(date, time, sign) {
        if (!math.isUnit(time) || time.value === null || !time.equalBase(math.unit('s')))
            fail('Only a time, such as 3 days, can be added to a date');
        var part = time.units.length === 1 && time.units[0].power === 1 && time.units[0].prefix.name === ''
            ? time.units[0].unit.name : null;
        var count = toBigNumber(time.toNumeric()).times(sign);
        var zone = zoneOf(date);
        if (part && count.isInteger() && (dayUnits[part] || monthUnits[part])) {
            var wall = wallTime(date.ms, zone);
            var steps = count.toNumber();
            if (dayUnits[part]) {
                var shifted = new Date(utcMs(dayOnly(wall)) + steps * dayUnits[part] * msPerDay);
                wall.year = shifted.getUTCFullYear();
                wall.month = shifted.getUTCMonth() + 1;
                wall.day = shifted.getUTCDate();
            } else {
                var months = wall.year * 12 + (wall.month - 1) + steps * monthUnits[part];
                wall.year = Math.floor(months / 12);
                wall.month = months - wall.year * 12 + 1;
                wall.day = Math.min(wall.day, daysInMonth(wall.year, wall.month));
            }
            checkYear(wall.year);
            return new CalcDate(instantAt(date.hasTime ? wall : dayOnly(wall), zone), date.zone, date.hasTime);
        }
        var ms = date.ms + toBigNumber(time.toNumber('ms')).times(sign).round().toNumber();
        checkYear(wallTime(ms, zone).year);
        return new CalcDate(ms, date.zone, true);
    }

    function dayCount(days) {
        var value = toBigNumber(days);
        return math.unit(value, value.abs().eq(1) ? 'day' : 'days');
    }

    // Whole calendar days between two dates, or the exact difference when either carries a time.
    function dateDifference(later, earlier) {
        if (later.hasTime || earlier.hasTime)
            return dayCount(new BigNumber(later.ms - earlier.ms).div(msPerDay));
        var days = (utcMs(dayOnly(wallTime(later.ms, zoneOf(later))))
            - utcMs(dayOnly(wallTime(earlier.ms, zoneOf(earlier))))) / msPerDay;
        return dayCount(days);
    }

    // The calendar day a date falls on, seen from today: a yearless date moves to the year that puts it on the
    // requested side of today (ahead for daysUntil, behind for daysSince).
    function countedDays(date, direction) {
        var zone = zoneOf(date);
        var today = utcMs(dayOnly(wallTime(nowMs(), zone)));
        var target = dayOnly(wallTime(date.ms, zone));
        if (date.yearless) {
            target.year = wallTime(nowMs(), zone).year;
            while (target.day > daysInMonth(target.year, target.month) || (utcMs(target) - today) * direction < 0)
                target.year += direction;
        }
        return dayCount((utcMs(target) - today) / msPerDay * direction);
    }

    var dateFunctions = {
        date: function (year, month, day) {
            checkArity(arguments, 3, 'date needs a year, a month and a day');
            var wall = { year: wholeNumber(year, 'year'), month: wholeNumber(month, 'month'),
                day: wholeNumber(day, 'day') };
            var yearless = wall.year === 0;
            if (yearless)
                wall.year = wallTime(nowMs(), localZone()).year;
            if (wall.month < 1 || wall.month > 12)
                fail('There is no month ' + wall.month);
            checkYear(wall.year);
            if (wall.day < 1 || wall.day > daysInMonth(wall.year, wall.month))
                fail('There is no ' + wall.day + ' ' + monthNames[wall.month - 1]
                    + (yearless ? ' this year' : ' ' + wall.year));
            return calendarDate(wall, null, yearless);
        },
        today: function () {
            checkArity(arguments, 0, "today doesn't take values");
            return calendarDate(wallTime(nowMs(), localZone()), null);
        },
        tomorrow: function () {
            checkArity(arguments, 0, "tomorrow doesn't take values");
            return shiftDate(dateFunctions.today(), math.unit(1, 'day'), 1);
        },
        yesterday: function () {
            checkArity(arguments, 0, "yesterday doesn't take values");
            return shiftDate(dateFunctions.today(), math.unit(1, 'day'), -1);
        },
        now: function () {
            checkArity(arguments, 0, "now doesn't take values");
            return new CalcDate(nowMs(), null, true);
        },
        // Today, in the zone, at a time of day; an empty zone is local time.
        clock: function (hour, minute, zone) {
            checkArity(arguments, 3, 'clock needs an hour, a minute and a time zone');
            var h = wholeNumber(hour, 'hour');
            var m = wholeNumber(minute, 'minute');
            if (h < 0 || h > 23)
                fail('There is no hour ' + h);
            if (m < 0 || m > 59)
                fail('There is no minute ' + m);
            zone = checkZone(zone);
            var wall = dayOnly(wallTime(nowMs(), zone || localZone()));
            wall.hour = h;
            wall.minute = m;
            return new CalcDate(instantAt(wall, zone || localZone()), zone, true);
        },
        // The same moment shown in another zone; a calendar date stays the same date there.
        inZone: function (value, zone) {
            checkArity(arguments, 2, 'inZone needs a date or time and a time zone');
            zone = checkZone(zone);
            if (!isDate(value))
                fail('Only a date or a time can be shown in another time zone');
            if (value.hasTime)
                return new CalcDate(value.ms, zone, true);
            return calendarDate(wallTime(value.ms, zoneOf(value)), zone);
        },
        daysUntil: function (date) {
            checkArity(arguments, 1, 'daysUntil needs a date');
            return countedDays(checkDate(date, 'daysUntil'), 1);
        },
        daysSince: function (date) {
            checkArity(arguments, 1, 'daysSince needs a date');
            return countedDays(checkDate(date, 'daysSince'), -1);
        },
    };

    // date + time, time + date, date - time and date - date; null when neither side is a date.
    function dateArithmetic(left, right, sign) {
        if (!isDate(left) && !isDate(right))
            return null;
        if (isDate(left) && isDate(right)) {
            if (sign > 0)
                fail("Two dates can't be added");
            return dateDifference(left, right);
        }
        if (isDate(right) && sign < 0)
            fail("A date can't be subtracted from a time");
        return isDate(left) ? shiftDate(left, right, sign) : shiftDate(right, left, sign);
    }

    // ---------------------------------------------------------------- finance

    // A yearly rate: "8%" arrives as 0.08. A bare number of 1 or more is read as a percentage too, since
    // "at 8" means 8% a year, never 800%.
    function yearlyRate(value) {
        if (!isPlainNumber(value))
            fail('The rate must be a number, such as 8%');
        var rate = toBigNumber(value);
        if (rate.isNegative() && !rate.isZero())
            fail("The rate can't be negative");
        return rate.gte(1) ? rate.div(100) : rate;
    }

    // A term as a time, or a bare number of years.
    function termYears(value) {
        var years;
        if (isPlainNumber(value))
            years = toBigNumber(value);
        else if (math.isUnit(value) && value.value !== null && value.equalBase(math.unit('s')))
            years = toBigNumber(value.toNumeric('years'));
        else
            fail('The term must be a time, such as 5 years');
        if (!years.isPositive() || years.isZero())
            fail('The term must be longer than zero');
        return years;
    }

    // Instalments happen monthly, so loan and saving terms count whole months.
    function termMonths(value) {
        var months = termYears(value).times(12).toDecimalPlaces(0, BigNumber.ROUND_HALF_UP).toNumber();
        if (months < 1)
            fail('The term must be at least a month');
        return months;
    }

    // An amount of money: a plain number, or a currency amount whose code the answer keeps.
    function moneyAmount(value) {
        var money;
        if (isPlainNumber(value))
            money = { amount: toBigNumber(value), code: null };
        else if (isCurrencyUnit(value) && value.value !== null)
            money = { amount: toBigNumber(value.toNumeric()), code: value.units[0].unit.name };
        else
            fail('The amount must be a number or a sum of money');
        if (money.amount.isNegative() && !money.amount.isZero())
            fail("The amount can't be negative");
        money.digits = money.code ? minorDigits(money.code) : 2;
        return money;
    }

    // An answer in the principal's currency, or a number to 2 fraction digits.
    function moneyAnswer(money, amount) {
        var rounded = amount.toDecimalPlaces(money.digits, BigNumber.ROUND_HALF_EVEN);
        return money.code ? math.unit(rounded, money.code) : rounded;
    }

    function loanPayment(principal, monthlyRate, months) {
        if (monthlyRate.isZero())
            return principal.div(months);
        return principal.times(monthlyRate).div(new BigNumber(1).minus(monthlyRate.plus(1).pow(-months)));
    }

    // What a loan still owes after k monthly payments.
    function loanBalance(principal, monthlyRate, payment, k) {
        if (monthlyRate.isZero())
            return principal.minus(payment.times(k));
        var growth = monthlyRate.plus(1).pow(k);
        return principal.times(growth).minus(payment.times(growth.minus(1)).div(monthlyRate));
    }

    // What depositing an amount at the end of every month has grown to after k months.
    function savedAfter(deposit, monthlyRate, k) {
        if (monthlyRate.isZero())
            return deposit.times(k);
        return deposit.times(monthlyRate.plus(1).pow(k).minus(1)).div(monthlyRate);
    }

    function grownAfter(principal, rate, periodsPerYear, years) {
        return principal.times(rate.div(periodsPerYear).plus(1).pow(years.times(periodsPerYear)));
    }

    function compounding(value) {
        var periods = wholeNumber(value, 'number of compounding periods');
        if (periods < 1)
            fail('Interest must be compounded at least once a year');
        return periods;
    }

    function loanArguments(args, name) {
        checkArity(args, 3, name + ' needs an amount, a rate and a term');
        var money = moneyAmount(args[0]);
        var monthlyRate = yearlyRate(args[1]).div(12);
        var months = termMonths(args[2]);
        var payment = loanPayment(money.amount, monthlyRate, months);
        return { money: money, monthlyRate: monthlyRate, months: months, payment: payment };
    }

    // What the loan costs in all: the monthly payment, as paid, times the months.
    function loanTotal(loan) {
        return loan.payment.toDecimalPlaces(loan.money.digits, BigNumber.ROUND_HALF_EVEN).times(loan.months);
    }

    function saveArguments(args, name) {
        checkArity(args, 3, name + ' needs an amount, a rate and a term');
        return { money: moneyAmount(args[0]), monthlyRate: yearlyRate(args[1]).div(12), months: termMonths(args[2]) };
    }

    function growArguments(args, name) {
        checkArity(args, 4, name + ' needs an amount, a rate, a term and how often interest is added');
        return { money: moneyAmount(args[0]), rate: yearlyRate(args[1]), years: termYears(args[2]),
            periodsPerYear: compounding(args[3]) };
    }

    // The months at which a series shows a value: every month for terms up to 2 years, else every year
    // (and the last month when the term ends mid-year).
    function seriesPeriods(months) {
        var step = months > 24 ? 12 : 1;
        var ends = [];
        for (var k = step; k < months; k += step)
            ends.push(k);
        ends.push(months);
        return { step: step === 12 ? 'year' : 'month', ends: ends };
    }

    function seriesAnswer(money, periods, valueAt) {
        var values = periods.ends.map(function (k) {
            var value = valueAt(k);
            return fixedText(value.isNegative() ? new BigNumber(0) : value, money.digits);
        });
        return '{"step":' + JSON.stringify(periods.step) + ',"values":[' + values.join(',') + ']}';
    }

    var financeFunctions = {
        loanPayment: function () {
            var loan = loanArguments(arguments, 'loanPayment');
            return moneyAnswer(loan.money, loan.payment);
        },
        loanPaid: function () {
            var loan = loanArguments(arguments, 'loanPaid');
            return moneyAnswer(loan.money, loanTotal(loan));
        },
        loanInterest: function () {
            var loan = loanArguments(arguments, 'loanInterest');
            return moneyAnswer(loan.money, loanTotal(loan).minus(loan.money.amount));
        },
        saveMonthly: function () {
            var saving = saveArguments(arguments, 'saveMonthly');
            return moneyAnswer(saving.money, savedAfter(saving.money.amount, saving.monthlyRate, saving.months));
        },
        saveGoal: function () {
            var saving = saveArguments(arguments, 'saveGoal');
            var perDeposit = savedAfter(new BigNumber(1), saving.monthlyRate, saving.months);
            return moneyAnswer(saving.money, saving.money.amount.div(perDeposit));
        },
        grow: function () {
            var growth = growArguments(arguments, 'grow');
            return moneyAnswer(growth.money,
                grownAfter(growth.money.amount, growth.rate, growth.periodsPerYear, growth.years));
        },
        growInterest: function () {
            var growth = growArguments(arguments, 'growInterest');
            var grown = grownAfter(growth.money.amount, growth.rate, growth.periodsPerYear, growth.years);
            return moneyAnswer(growth.money, grown.minus(growth.money.amount));
        },
        // The balance left at the end of each period.
        loanSeries: function () {
            var loan = loanArguments(arguments, 'loanSeries');
            return seriesAnswer(loan.money, seriesPeriods(loan.months), function (k) {
                return loanBalance(loan.money.amount, loan.monthlyRate, loan.payment, k);
            });
        },
        // The value reached at the end of each period.
        growSeries: function () {
            var growth = growArguments(arguments, 'growSeries');
            var months = Math.max(1, growth.years.times(12).toDecimalPlaces(0, BigNumber.ROUND_HALF_UP).toNumber());
            var periods = seriesPeriods(months);
            return seriesAnswer(growth.money, periods, function (k) {
                var years = k === months ? growth.years : new BigNumber(k).div(12);
                return grownAfter(growth.money.amount, growth.rate, growth.periodsPerYear, years);
            });
        },
        saveSeries: function () {
            var saving = saveArguments(arguments, 'saveSeries');
            return seriesAnswer(saving.money, seriesPeriods(saving.months), function (k) {
                return savedAfter(saving.money.amount, saving.monthlyRate, k);
            });
        },
    };

    // ---------------------------------------------------------------- operators

    // Exactly zero: the library's own test also takes tiny divisors (1e-16) for zero.
    function isZeroValue(value) {
        if (math.isUnit(value))
            return value.value !== null && isZeroValue(value.value);
        if (math.isBigNumber(value))
            return value.isZero();
        if (math.isFraction(value))
            return value.n == 0;
        if (typeof value === 'number')
            return value === 0;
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
            var date = dateArithmetic(left, right, 1);
            if (date)
                return date;
            checkSameKind(left, right);
            return math.add(left, right);
        },
        calcSubtract: function (left, right) {
            var date = dateArithmetic(left, right, -1);
            if (date)
                return date;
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

    // min, max and median of numbers, or of quantities of one kind answered in the first value's unit (mixed
    // currencies answer in the first currency, as sums do).
    function summary(name) {
        return function () {
            var args = Array.prototype.slice.call(arguments);
            if (args.length === 0)
                fail(name + '() needs at least one value');
            var first = args[0];
            if (args.length === 1 && (math.isMatrix(first) || Array.isArray(first)))
                return math[name](first);
            args.forEach(function (arg) {
                if (math.isUnit(first) && math.isUnit(arg)) {
                    if (!first.equalBase(arg))
                        fail("Can't compare " + unitNames(arg) + ' with ' + unitNames(first));
                } else if (math.isUnit(first) !== math.isUnit(arg) && (isPlainNumber(first) || isPlainNumber(arg))) {
                    fail("Can't compare a plain number with " + unitNames(math.isUnit(arg) ? arg : first));
                } else if (!isPlainNumber(arg) && !math.isUnit(arg)) {
                    fail(name + '() takes numbers or quantities');
                }
            });
            var result = math[name].apply(null, args);
            return math.isUnit(first) && first.value !== null ? result.to(unitNames(first)) : result;
        };
    }

    // The notebook's own functions, called by name from rewritten lines.
    var functions = Object.assign({ min: summary('min'), max: summary('max'), median: summary('median') },
        dateFunctions, financeFunctions);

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
                && Object.prototype.hasOwnProperty.call(functions, copy.fn.name))
                return callNode(functions[copy.fn.name], copy.args);
            return copy;
        }

        return rewrite(root).compile();
    }

    // ---------------------------------------------------------------- plain lines

    // Plain lines (numbers, variables, + - * / ^ and parentheses, text in double quotes and calls of the date
    // functions) are read and worked out here: the library's parser builds all of the library's functions and units
    // on first use, which is most of the time a first answer takes. The answer is the library's own, the same
    // decimal operations in the same order and the same calls. Anything more, and anything unusual on the way (a
    // division by zero, a fractional power of a negative number, arithmetic on other than numbers, a failing call),
    // is left to the library, so that its answers and messages stay the only ones.
    var notPlain = {};
    // A number as the library reads one ("5.", ".5", "2e-3"; the dot of "5./2" is part of an operator), a name, an
    // operator or text without escapes, after spaces.
    var plainToken = new RegExp('[ \\t]*(?:((?:\\d+(?:\\.(?![/*^])\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?)'
        + '|([A-Za-z_][A-Za-z0-9_]*)|([-+*/^(),])|"([^"\\\\\\n]*)")', 'y');
    // Words the library reads as operators or constants.
    var reservedWords = new Set(['mod', 'to', 'in', 'and', 'xor', 'or', 'not', 'true', 'false', 'null', 'undefined',
        'NaN', 'Infinity']);

    // The tree of a plain line, or null.
    function plainTree(expression) {
        var text = expression.replace(/[ \t]+$/, '');
        var tokens = [];
        plainToken.lastIndex = 0;
        while (plainToken.lastIndex < text.length) {
            var match = plainToken.exec(text);
            if (!match)
                return null;
            tokens.push({ number: match[1], name: match[2], op: match[3], text: match[4] });
        }
        var position = 0;

        function takeOp(ops) {
            var token = tokens[position];
            if (token === undefined || token.op === undefined || ops.indexOf(token.op) === -1)
                return null;
            position++;
            return token.op;
        }

        function sum() {
            var node = product();
            for (var op = takeOp('+-'); op; op = takeOp('+-'))
                node = { op: op, args: [node, product()] };
            return node;
        }

        function product() {
            var node = unary();
            for (var op = takeOp('*/'); op; op = takeOp('*/'))
                node = { op: op, args: [node, unary()] };
            return node;
        }

        // Signs bind looser than powers ("-2^2" is -4); an exponent may carry its own sign ("2^-3").
        function unary() {
            var op = takeOp('+-');
            if (op)
                return { op: op === '-' ? 'negate' : 'keep', args: [unary()] };
            var base = operand();
            return takeOp('^') ? { op: '^', args: [base, unary()] } : base;
        }

        function operand() {
            var token = tokens[position++];
            var node;
            if (token === undefined)
                throw notPlain;
            if (token.number !== undefined) {
                node = { value: new BigNumber(token.number) };
            } else if (token.text !== undefined) {
                node = { value: token.text };
            } else if (token.name !== undefined && Object.prototype.hasOwnProperty.call(dateFunctions, token.name)
                && takeOp('(')) {
                node = { call: dateFunctions[token.name], args: [] };
                if (takeOp(')') === null) {
                    node.args.push(sum());
                    while (takeOp(','))
                        node.args.push(sum());
                    if (takeOp(')') === null)
                        throw notPlain;
                }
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

        try {
            var tree = sum();
            // Tokens left over are values side by side ("2(3)", "2 x"): a product the library reads by rules of its
            // own.
            return position === tokens.length ? tree : null;
        } catch (error) {
            return null;
        }
    }

    function plainNames(tree, names) {
        if (tree.name !== undefined && names.indexOf(tree.name) === -1)
            names.push(tree.name);
        (tree.args || []).forEach(function (arg) { plainNames(arg, names); });
        return names;
    }

    function plainValue(tree, scope) {
        if (tree.value !== undefined)
            return tree.value;
        if (tree.name !== undefined) {
            if (!scope.has(tree.name))
                throw notPlain;
            return scope.get(tree.name);
        }
        if (tree.call)
            return tree.call.apply(null, tree.args.map(function (arg) { return plainValue(arg, scope); }));
        var left = plainNumber(tree.args[0], scope);
        if (tree.op === 'negate')
            return left.neg();
        if (tree.op === 'keep')
            return left;
        var right = plainNumber(tree.args[1], scope);
        switch (tree.op) {
        case '+':
            return left.plus(right);
        case '-':
            return left.minus(right);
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

    function plainNumber(tree, scope) {
        var value = plainValue(tree, scope);
        if (!math.isBigNumber(value))
            throw notPlain;
        return value;
    }

    // The value of a line, worked out here when it is plain.
    function run(expression, scope) {
        var tree = plainTree(expression);
        if (tree) {
            try {
                return plainValue(tree, scope);
            } catch (error) {
                // Left to the library.
            }
        }
        return prepare(expression).evaluate(scope);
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
        if (isDate(value)) {
            var answer = { kind: 'date', ms: value.ms, hasTime: value.hasTime };
            if (value.zone)
                answer.zone = value.zone;
            return answer;
        }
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

    // Whether assigning a line may have left text from its quotes in a variable: in the value, or through an
    // assignment inside the line.
    function keepsText(expression, value) {
        if (!/["']/.test(expression))
            return false;
        return expression.indexOf('=') !== -1 || value === undefined
            || !(isPlainNumber(value) || math.isUnit(value) || isDate(value));
    }

    // ---------------------------------------------------------------- the bridge

    return {
        evaluate: function (expression) {
            try {
                // A copy, so that an assignment inside the expression stores nothing.
                return reply(answerFor(run(String(expression), new Map(scope))));
            } catch (error) {
                return errorReply(error);
            }
        },

        assign: function (name, expression) {
            name = String(name);
            expression = String(expression);
            try {
                var value = run(expression, scope);
                var answer = answerFor(value);
                // Of several statements, the name takes the last one's value, as the answer does.
                if (math.isResultSet(value))
                    value = value.entries[value.entries.length - 1];
                scope.set(name, value);
                textHeld = textHeld || keepsText(expression, value);
                return reply(answer);
            } catch (error) {
                // A failed line leaves no stale value behind for the lines that read it.
                scope.delete(name);
                textHeld = textHeld || keepsText(expression, undefined);
                return errorReply(error);
            }
        },

        remove: function (name) {
            scope.delete(String(name));
            return '{}';
        },

        reset: function () {
            scope.clear();
            textHeld = false;
            return '{}';
        },

        refs: function (expression) {
            try {
                expression = String(expression);
                var tree = plainTree(expression);
                var names = tree ? plainNames(tree, []) : classifySymbols(parse(expression)).variables;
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
            clock.ms = typeof ms === 'number' && isFinite(ms) ? ms : null;
            clock.zone = typeof zone === 'string' && zone !== '' && isZone(zone) ? zone : null;
            return '{}';
        },
    };
})();
