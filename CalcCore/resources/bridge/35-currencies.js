// Currencies: the codes priced by the rates, their units and their fraction digits.
bridgeUnits.define('currencies', function (take) {
    'use strict';
    const { BigNumber, math } = take('library');
    const { currenciesOnTable, defineLibraryCurrency, defineTableCurrency, removeTableCurrency } = take('unit-table');

    // ---------------------------------------------------------------- currencies

    // Codes the evaluator prices, filled by setRates, with the units of each per US dollar (USD itself is the base);
    // crypto codes keep 8 fraction digits.
    const currencies = new Set();
    let perUSD = new Map();
    let cryptoCodes = new Set();
    // The codes made into units so far. A unit needs the library's unit system, which costs tens of milliseconds to
    // build, and each code a little more; so a code becomes a unit when a line first names it, and stays one (at
    // the rates of the day) while it is priced, for the values that name it.
    const currencyUnits = new Set();
    // Whether a variable may hold text written in quotes, which may name a code that later lines use without
    // naming it; while one may, every line gets every code.
    let textHeld = false;
    // The codes read as currencies even while unpriced: the ISO codes Intl lists, listed when a name first looks
    // like a code, and the crypto codes that the rates have named (they come with the payload, so the list of them
    // lives with the rates alone).
    let isoCodes = null;
    const namedCryptoCodes = new Set();
    // Every code, priced or known, looks like this; a name that doesn't is none, whatever the rates say.
    const currencyCodePattern = /^[A-Z][A-Z0-9]{2,7}$/;
    // The payload of the last setRates, until a line first asks about a code: reading every rate costs a short run
    // more than a line that names none.
    let unreadPayload = null;

    function readRates() {
        if (unreadPayload === null)
            return;
        const payload = unreadPayload;
        unreadPayload = null;
        try {
            applyRatesNow(payload);
        } catch {
            // Unreadable rates leave the ones in use.
        }
    }

    function isPriced(name) {
        if (!currencyCodePattern.test(name))
            return false;
        readRates();
        return currencies.has(name);
    }

    function isKnownCode(name) {
        if (!currencyCodePattern.test(name))
            return false;
        readRates();
        if (namedCryptoCodes.has(name))
            return true;
        if (isoCodes === null)
            isoCodes = new Set(typeof Intl.supportedValuesOf === 'function' ? Intl.supportedValuesOf('currency') : []);
        return isoCodes.has(name);
    }

    function isTextHeld() {
        return textHeld;
    }

    function holdText(held) {
        textHeld = held;
    }

    function unknownName(name) {
        if (isKnownCode(name) || isPriced(name) || /^[A-Z]{3}$/.test(name))
            return "Unknown currency '" + name + "'";
        return "Unknown name '" + name + "'";
    }

    const minorDigitsCache = new Map();

    // Fraction digits of an amount: the currency's minor unit as Intl knows it (2 for most, 0 for JPY, 3 for BHD),
    // 8 for crypto-currencies. The engine gives it: Intl's first formatter loads tables a short run can't afford.
    function minorDigits(code) {
        readRates();
        if (cryptoCodes.has(code))
            return 8;
        let digits = minorDigitsCache.get(code);
        if (digits === undefined) {
            digits = globalThis.currencyDigits(code);
            minorDigitsCache.set(code, digits);
        }
        return digits;
    }

    function isUnitName(name) {
        return isPriced(name) || math.Unit.isValuelessUnit(name);
    }

    function isCurrencyUnit(unit) {
        if (!math.isUnit(unit) || unit.units.length !== 1)
            return false;
        const part = unit.units[0];
        return part.power === 1 && part.prefix.name === '' && isPriced(part.unit.name);
    }

    // A unit defined through the base unit USD, at the current rate.
    function defineCurrency(code) {
        if (!currencyUnits.has('USD')) {
            makeCurrency('USD', null);
            currencyUnits.add('USD');
        }
        if (code !== 'USD') {
            makeCurrency(code, perUSD.get(code));
            currencyUnits.add(code);
        }
    }

    function makeCurrency(code, rate) {
        if (currenciesOnTable())
            defineTableCurrency(code, rate);
        else
            defineLibraryCurrency(math, code, rate);
    }

    function removeCurrency(code) {
        if (currenciesOnTable())
            removeTableCurrency(code);
        else
            math.Unit.deleteUnit(code);
    }

    // Every priced code a line may use becomes a unit before the line runs. A code the line names is in its text,
    // in quotes or not (looking for it anywhere in the text may find more than the line uses, which costs nothing
    // but time). Text written with escapes, or cut up and joined, can make a code that the line doesn't spell out,
    // so such a line gets every code.
    function defineCurrenciesFor(expression) {
        const every = textHeld || /\\|\[|concat|print|subset/.test(expression);
        // A text without a run that looks like a code names none.
        if (!every && !/[A-Z][A-Z0-9]{2}/.test(expression))
            return;
        readRates();
        currencies.forEach(function (code) {
            if (!currencyUnits.has(code) && (every || expression.indexOf(code) !== -1))
                defineCurrency(code);
        });
    }

    // Rates are read when first needed, unless units made before are to take them now. Rates not yet read when the
    // next ones come are read first, for the crypto codes they name.
    function applyRates(payload) {
        readRates();
        unreadPayload = String(payload);
        if (currencyUnits.size > 0)
            readRates();
    }

    // Every code of the payload is priced through the base unit USD; units made before take the new rates, and
    // the units of codes that are gone are removed until a payload prices them again.
    function applyRatesNow(payload) {
        const parsed = JSON.parse(payload);
        if (!parsed || typeof parsed.perUSD !== 'object' || parsed.perUSD === null)
            return;
        // JSON.parse would pass the rates through binary floating point; read their digits from the text instead.
        const digits = new Map();
        const pair = /"([^"\\]*)"\s*:\s*(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)/g;
        let match;
        while ((match = pair.exec(payload)) !== null) {
            if (Object.prototype.hasOwnProperty.call(parsed.perUSD, match[1]))
                digits.set(match[1], match[2]);
        }

        const rates = new Map();
        const next = new Set(['USD']);
        digits.forEach(function (text, code) {
            if (code === 'USD' || !currencyCodePattern.test(code))
                return;
            const rate = new BigNumber(text);
            if (!rate.isFinite() || !rate.isPositive() || rate.isZero())
                return;
            rates.set(code, rate);
            next.add(code);
        });
        const before = new Set(currencies);
        currencies.clear();
        next.forEach(function (code) { currencies.add(code); });
        perUSD = rates;
        currencyUnits.forEach(function (code) {
            if (next.has(code))
                defineCurrency(code);
            else if (before.has(code))
                removeCurrency(code);
        });
        cryptoCodes = new Set((Array.isArray(parsed.crypto) ? parsed.crypto : []).filter(function (code) {
            return next.has(code);
        }));
        cryptoCodes.forEach(function (code) { namedCryptoCodes.add(code); });
    }

    return { isPriced, isKnownCode, isTextHeld, holdText, unknownName, minorDigits, isUnitName, isCurrencyUnit,
        defineCurrenciesFor, applyRates };
});
