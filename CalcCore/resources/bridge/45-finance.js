// Finance: loan, saving and growth functions and their series.
bridgeUnits.define('finance', function (take) {
    'use strict';
    const { BigNumber, math } = take('library');
    const { fail } = take('messages');
    const { isPlainNumber, toBigNumber, fixedText, isPercentValue } = take('values');
    const { minorDigits, isCurrencyUnit } = take('currencies');
    const { wholeNumber, checkArity } = take('dates');

    // ---------------------------------------------------------------- finance

    // A yearly rate: "8%" arrives as 0.08 and "150%" as 1.5. A bare number of 1 or more is read as a percentage too,
    // since "at 8" means 8% a year, never 800%.
    function yearlyRate(value) {
        if (!isPlainNumber(value))
            fail('The rate must be a number, such as 8%');
        const rate = toBigNumber(value);
        if (rate.isNegative() && !rate.isZero())
            fail("The rate can't be negative");
        return rate.gte(1) && !isPercentValue(value) ? rate.div(100) : rate;
    }

    // A term as a time, or a bare number of years.
    function termYears(value) {
        let years;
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

    // A number of years in whole months, halves rounded up.
    function wholeMonths(years) {
        return years.times(12).toDecimalPlaces(0, BigNumber.ROUND_HALF_UP).toNumber();
    }

    // Instalments happen monthly, so loan and saving terms count whole months.
    function termMonths(value) {
        const months = wholeMonths(termYears(value));
        if (months < 1)
            fail('The term must be at least a month');
        return months;
    }

    // An amount of money: a plain number, or a currency amount whose code the answer keeps.
    function moneyAmount(value) {
        let money;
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
        const rounded = amount.toDecimalPlaces(money.digits, BigNumber.ROUND_HALF_EVEN);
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
        const growth = monthlyRate.plus(1).pow(k);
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
        const periods = wholeNumber(value, 'number of compounding periods');
        if (periods < 1)
            fail('Interest must be compounded at least once a year');
        return periods;
    }

    function loanArguments(args, name) {
        checkArity(args, 3, name + ' needs an amount, a rate and a term');
        const money = moneyAmount(args[0]);
        const monthlyRate = yearlyRate(args[1]).div(12);
        const months = termMonths(args[2]);
        const payment = loanPayment(money.amount, monthlyRate, months);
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

    // The months at which a series shows a value: the start, then every month for terms up to 2 years, else
    // every year (and the last month when the term ends mid-year). The start comes first so that the value at
    // index i is the one after i steps.
    function seriesPeriods(months) {
        const step = months > 24 ? 12 : 1;
        const ends = [];
        for (let k = 0; k < months; k += step)
            ends.push(k);
        ends.push(months);
        return { step: step === 12 ? 'year' : 'month', ends: ends };
    }

    function seriesAnswer(money, periods, valueAt) {
        const values = periods.ends.map(function (k) {
            const value = valueAt(k);
            return fixedText(value.isNegative() ? new BigNumber(0) : value, money.digits);
        });
        return '{"step":' + JSON.stringify(periods.step) + ',"values":[' + values.join(',') + ']}';
    }

    const financeFunctions = {
        loanPayment: function () {
            const loan = loanArguments(arguments, 'loanPayment');
            return moneyAnswer(loan.money, loan.payment);
        },
        loanPaid: function () {
            const loan = loanArguments(arguments, 'loanPaid');
            return moneyAnswer(loan.money, loanTotal(loan));
        },
        loanInterest: function () {
            const loan = loanArguments(arguments, 'loanInterest');
            return moneyAnswer(loan.money, loanTotal(loan).minus(loan.money.amount));
        },
        saveMonthly: function () {
            const saving = saveArguments(arguments, 'saveMonthly');
            return moneyAnswer(saving.money, savedAfter(saving.money.amount, saving.monthlyRate, saving.months));
        },
        saveGoal: function () {
            const saving = saveArguments(arguments, 'saveGoal');
            const perDeposit = savedAfter(new BigNumber(1), saving.monthlyRate, saving.months);
            return moneyAnswer(saving.money, saving.money.amount.div(perDeposit));
        },
        grow: function () {
            const growth = growArguments(arguments, 'grow');
            return moneyAnswer(growth.money,
                grownAfter(growth.money.amount, growth.rate, growth.periodsPerYear, growth.years));
        },
        growInterest: function () {
            const growth = growArguments(arguments, 'growInterest');
            const grown = grownAfter(growth.money.amount, growth.rate, growth.periodsPerYear, growth.years);
            return moneyAnswer(growth.money, grown.minus(growth.money.amount));
        },
        // The balance left at the end of each period.
        loanSeries: function () {
            const loan = loanArguments(arguments, 'loanSeries');
            return seriesAnswer(loan.money, seriesPeriods(loan.months), function (k) {
                return loanBalance(loan.money.amount, loan.monthlyRate, loan.payment, k);
            });
        },
        // The value reached at the end of each period.
        growSeries: function () {
            const growth = growArguments(arguments, 'growSeries');
            const months = Math.max(1, wholeMonths(growth.years));
            const periods = seriesPeriods(months);
            return seriesAnswer(growth.money, periods, function (k) {
                const years = k === months ? growth.years : new BigNumber(k).div(12);
                return grownAfter(growth.money.amount, growth.rate, growth.periodsPerYear, years);
            });
        },
        saveSeries: function () {
            const saving = saveArguments(arguments, 'saveSeries');
            return seriesAnswer(saving.money, seriesPeriods(saving.months), function (k) {
                return savedAfter(saving.money.amount, saving.monthlyRate, k);
            });
        },
    };

    return { financeFunctions };
});
