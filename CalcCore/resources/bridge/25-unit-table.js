// The unit table: units and currencies worked out on decimal.js alone, before the library is loaded.
bridgeUnits.define('unit-table', function (take) {
    'use strict';
    const { precision, BigNumber, standInWith, isLibraryBigNumber, whenLoaded, isLibraryLoaded,
        loadLibrary } = take('library');
    const { scope } = take('budget');

    // ---------------------------------------------------------------- the unit table

    // Until the library is loaded, a line is first run with the stand-in below in its place: units come from the
    // library's own table, written out at build time (unit-table.js), and every step the roads above take is the
    // library's step, repeated in the same order on the same decimals (normalise into base units, convert, read
    // back), so the answers are the library's to the digit. Anything the stand-in doesn't repeat exactly (a
    // temperature offset, a complex or fractional value, a list, the parser) throws `needsLibrary`, and the line is
    // run again with the library, which then stays: its messages, and the answers of every later line, are its own.
    //
    // What the library keeps between lines is kept here too and handed over when it loads: it makes the currencies
    // the table made, in the same order and at the same rates; its unit system (the unit of each kind that answers
    // are simplified into, which every unit looked up becomes) is set to the table's; and the variables' quantities
    // become its units. It then stands as if it had run every line itself.
    const needsLibrary = new Error('This line needs the library');

    // While a line runs on the table: the stand-in answers for `math`.
    let tableRoad = false;
    // The table's data (null without unit-table.js, or when it was written for another precision); built on first
    // use.
    const tableData = globalThis.unitTable && globalThis.unitTable.precision === precision ? globalThis.unitTable : null;
    let table = null;
    // Set when a currency takes the name of one of the library's units, which only the library can replace.
    let tableSpoilt = false;
    // Every currency made or removed, in order, for the library to repeat.
    let tableHistory = [];

    function isTableOpen() {
        return !isLibraryLoaded() && tableData !== null && !tableSpoilt;
    }

    // What work() gives on the table, or, where the table can't give it, with the library, loaded for good. A line
    // left to the library leaves no trace on the table: the units it looked up before it stopped are the library's
    // to look up again, in its own order.
    function onTableElseLibrary(work) {
        if (isTableOpen()) {
            const systemBefore = table === null ? null : new Map(table.system);
            tableRoad = true;
            try {
                return work();
            } catch {
                if (systemBefore === null)
                    table = null;
                else
                    table.system = systemBefore;
            } finally {
                tableRoad = false;
            }
            loadLibrary();
        }
        return work();
    }

    // Whether a line runs on the table now; a call the engine stopped may have left it set, so each call leaves it.
    function isOnTableRoad() {
        return tableRoad;
    }

    function leaveTableRoad() {
        tableRoad = false;
    }

    function hasOwn(object, name) {
        return Object.prototype.hasOwnProperty.call(object, name);
    }

    function builtTable() {
        if (table)
            return table;
        const bases = new Map();
        tableData.bases.forEach(function (entry) { bases.set(entry[0], { key: entry[0], dimensions: entry[1] }); });
        const prefixGroups = {};
        Object.keys(tableData.prefixes).forEach(function (group) {
            const prefixes = Object.create(null);
            tableData.prefixes[group].forEach(function (entry) {
                prefixes[entry[0]] = { name: entry[0], value: entry[1] };
            });
            prefixGroups[group] = prefixes;
        });
        const units = new Map();
        tableData.units.forEach(function (entry) {
            const base = bases.get(entry[2]);
            units.set(entry[0], { name: entry[0], value: entry[1], base: base, dimensions: base.dimensions,
                prefixes: prefixGroups[entry[3]], offset: entry[4] });
        });
        const system = new Map();
        // Dimensionless answers lose their units instead of taking this one.
        const none = { name: '', value: 1, base: bases.get('NONE'), dimensions: bases.get('NONE').dimensions,
            prefixes: prefixGroups.NONE, offset: 0 };
        // The library starts from copies of these (written out as JSON and read back), which it keeps until a unit
        // of the kind is looked up.
        tableData.system.forEach(function (entry) {
            const unit = entry[1] === '' ? none : units.get(entry[1]);
            system.set(entry[0], { unit: unit, prefix: unit.prefixes[entry[2]], initial: true });
        });
        table = {
            dimensionNames: tableData.dimensions.slice(),
            dimensionCount: tableData.dimensions.length,
            bases: bases,
            noPrefix: prefixGroups.NONE[''],
            units: units,
            // Made by setRates, each under its code.
            currencies: new Map(),
            system: system,
            found: new Map(),
        };
        return table;
    }

    // The library's lookup of a unit name: the name itself, else the first unit in the library's order whose name
    // ends the given one after a prefix of its own. Made currencies come first: they replace what had their name.
    function findUnit(name) {
        const units = builtTable().units;
        const currency = table.currencies.get(name);
        if (currency)
            return { unit: currency, prefix: table.noPrefix };
        if (table.found.has(name))
            return table.found.get(name);
        let found = null;
        if (units.has(name)) {
            found = { unit: units.get(name), prefix: units.get(name).prefixes[''] };
        } else {
            units.forEach(function (unit) {
                if (!found && name.length > unit.name.length && name.endsWith(unit.name)) {
                    const prefix = name.slice(0, name.length - unit.name.length);
                    if (prefix in unit.prefixes)
                        found = { unit: unit, prefix: unit.prefixes[prefix] };
                }
            });
        }
        table.found.set(name, found);
        return found;
    }

    // ---------------------------------------------------------------- numbers as the library's typed functions see them

    function isTableBigNumber(x) {
        return isLibraryBigNumber(x);
    }

    function numberKind(x) {
        if (isTableBigNumber(x))
            return 'BigNumber';
        if (typeof x === 'number')
            return 'number';
        throw needsLibrary;
    }

    // The kind both take; values of different kinds the library would convert first, by rules of its own.
    function commonKind(x, y) {
        const kind = numberKind(x);
        if (numberKind(y) !== kind)
            throw needsLibrary;
        return kind;
    }

    function isWholeNumber(x) {
        return isFinite(x) && x === Math.round(x);
    }

    const scalar = {
        plus: function (x, y) { return commonKind(x, y) === 'BigNumber' ? x.plus(y) : x + y; },
        minus: function (x, y) { return commonKind(x, y) === 'BigNumber' ? x.minus(y) : x - y; },
        times: function (x, y) { return commonKind(x, y) === 'BigNumber' ? x.times(y) : x * y; },
        div: function (x, y) { return commonKind(x, y) === 'BigNumber' ? x.div(y) : x / y; },
        neg: function (x) { return numberKind(x) === 'BigNumber' ? x.neg() : -x; },
        // A power that would be complex is the library's.
        pow: function (x, y) {
            if (commonKind(x, y) === 'BigNumber') {
                if (!(y.isInteger() || x >= 0))
                    throw needsLibrary;
                return x.pow(y);
            }
            if (!(isWholeNumber(y) || x >= 0))
                throw needsLibrary;
            if ((x * x < 1 && y === Infinity) || (x * x > 1 && y === -Infinity))
                return 0;
            return Math.pow(x, y);
        },
    };

    // A unit's or prefix's value, or a power, in the kind of the value it scales, as the library converts it: a
    // BigNumber through its text.
    function converterFor(value) {
        if (numberKind(value) === 'BigNumber')
            return function (x) { return new BigNumber(x + ''); };
        return function (x) {
            if (typeof x !== 'number')
                throw needsLibrary;
            return x;
        };
    }

    function unitValueOf(unit) {
        if (unit.value === null)
            throw needsLibrary;
        return unit.value;
    }

    function nearlyEqual(a, b) {
        if (a.isNaN() || b.isNaN())
            return false;
        if (!a.isFinite() || !b.isFinite())
            return a.eq(b);
        if (a.eq(b))
            return true;
        return a.minus(b).abs().lte(a.constructor.max(a.constructor.max(a.abs(), b.abs()).mul(tableData.relTol),
            tableData.absTol));
    }

    // ---------------------------------------------------------------- a quantity on the table

    // The library's Unit, field for field, with the methods the roads use; the same steps in the same order.
    function TableUnit() {
        this.fixPrefix = false;
        this.skipAutomaticSimplification = true;
        this.units = [];
        this.dimensions = zeroDimensions();
        this.value = null;
    }

    function zeroDimensions() {
        const dimensions = [];
        for (let i = 0; i < builtTable().dimensionCount; i++)
            dimensions.push(0);
        return dimensions;
    }

    function isTableUnit(x) {
        return x instanceof TableUnit;
    }

    // A number without a unit, as the library wraps one to multiply or divide a unit by it.
    function numberUnit(value) {
        numberKind(value);
        const unit = new TableUnit();
        unit.value = value;
        return unit;
    }

    // A unit's name as the library parses it: the unit a lookup finds, to the first power. The library keeps the
    // unit as the one its answers are simplified into.
    function parsedUnit(name) {
        const found = typeof name === 'string' ? findUnit(name) : null;
        if (!found)
            throw needsLibrary;
        const unit = new TableUnit();
        unit.units.push({ unit: found.unit, prefix: found.prefix, power: 1 });
        for (let i = 0; i < table.dimensionCount; i++)
            unit.dimensions[i] += (found.unit.dimensions[i] || 0) * 1;
        table.system.set(found.unit.base.key, { unit: found.unit, prefix: found.prefix });
        return unit;
    }

    function tableUnit(value, name) {
        const parsed = parsedUnit(name);
        const unit = new TableUnit();
        unit.units = parsed.units;
        unit.dimensions = parsed.dimensions;
        if (value !== null)
            numberKind(value);
        unit.value = unit._normalize(value);
        return unit;
    }

    function numberIfUnitless(unit) {
        return unit.equalBase(table.bases.get('NONE')) && unit.value !== null ? unit.value : unit;
    }

    function one(kindOf) {
        return converterFor(kindOf)(1);
    }

    TableUnit.prototype.clone = function () {
        const unit = new TableUnit();
        unit.fixPrefix = this.fixPrefix;
        unit.skipAutomaticSimplification = this.skipAutomaticSimplification;
        unit.value = this.value;
        unit.dimensions = this.dimensions.slice(0);
        unit.units = this.units.map(function (part) {
            return { unit: part.unit, prefix: part.prefix, power: part.power };
        });
        return unit;
    };

    TableUnit.prototype._normalize = function (value) {
        return this._scale(value, scalar.times);
    };

    TableUnit.prototype._denormalize = function (value) {
        return this._scale(value, scalar.div);
    };

    TableUnit.prototype._scale = function (value, step) {
        if (value === null || value === undefined || this.units.length === 0)
            return value;
        const convert = converterFor(value);
        let result = value;
        this.units.forEach(function (part) {
            const factor = scalar.times(convert(unitValueOf(part.unit)), convert(part.prefix.value));
            result = step(result, scalar.pow(factor, convert(part.power)));
        });
        return result;
    };

    TableUnit.prototype._isDerived = function () {
        if (this.units.length === 0)
            return false;
        return this.units.length > 1 || Math.abs(this.units[0].power - 1.0) > 1e-15;
    };

    TableUnit.prototype.equalBase = function (other) {
        for (let i = 0; i < table.dimensionCount; i++) {
            if (Math.abs((this.dimensions[i] || 0) - (other.dimensions[i] || 0)) > 1e-12)
                return false;
        }
        return true;
    };

    TableUnit.prototype.hasBase = function (base) {
        return base !== undefined && this.equalBase(base);
    };

    TableUnit.prototype._combine = function (given, sign, step) {
        const result = this.clone();
        const other = isTableUnit(given) ? given : numberUnit(given);
        for (let i = 0; i < table.dimensionCount; i++)
            result.dimensions[i] = (this.dimensions[i] || 0) + sign * (other.dimensions[i] || 0);
        other.units.forEach(function (part) {
            result.units.push({ unit: part.unit, prefix: part.prefix, power: sign * part.power });
        });
        if (this.value !== null || other.value !== null) {
            const valueThis = this.value === null ? this._normalize(one(other.value)) : this.value;
            const valueOther = other.value === null ? other._normalize(one(this.value)) : other.value;
            result.value = step(valueThis, valueOther);
        } else {
            result.value = null;
        }
        if (isTableUnit(given))
            result.skipAutomaticSimplification = false;
        return numberIfUnitless(result);
    };

    TableUnit.prototype.multiply = function (other) {
        return this._combine(other, 1, scalar.times);
    };

    TableUnit.prototype.divide = function (other) {
        return this._combine(other, -1, scalar.div);
    };

    TableUnit.prototype.pow = function (power) {
        const result = this.clone();
        for (let i = 0; i < table.dimensionCount; i++)
            result.dimensions[i] = (this.dimensions[i] || 0) * power;
        result.units.forEach(function (part) { part.power *= power; });
        result.value = result.value !== null ? scalar.pow(result.value, power) : null;
        result.skipAutomaticSimplification = false;
        return numberIfUnitless(result);
    };

    // Temperatures with different offsets convert by rules of the library's own.
    TableUnit.prototype.to = function (target) {
        const value = this.value === null ? this._normalize(1) : this.value;
        let other;
        if (typeof target === 'string')
            other = parsedUnit(target);
        else if (isTableUnit(target))
            other = target.clone();
        else
            throw needsLibrary;
        if (!this.equalBase(other) || other.value !== null)
            throw needsLibrary;
        if (!(this.value === null || this._isDerived() || this.units.length === 0 || other.units.length === 0
                || this.units[0].unit.offset === other.units[0].unit.offset))
            throw needsLibrary;
        other.value = value;
        other.fixPrefix = true;
        other.skipAutomaticSimplification = true;
        return other;
    };

    TableUnit.prototype.toNumeric = function (target) {
        const other = target ? this.to(target) : this.clone();
        return other._denormalize(other.value);
    };

    TableUnit.prototype.toNumber = function (target) {
        const value = this.toNumeric(target);
        return numberKind(value) === 'BigNumber' ? value.toNumber() : value;
    };

    // The library's text of the units: "km", "m^2", "km / h", "(kg m) / s^2".
    TableUnit.prototype.formatUnits = function () {
        const numerator = [];
        const denominator = [];
        const inNumerator = this.units.filter(function (part) { return part.power > 0; }).length;
        this.units.forEach(function (part) {
            if (part.power > 0)
                numerator.push(part.prefix.name + part.unit.name + (Math.abs(part.power - 1.0) > 1e-15 ? '^' + part.power : ''));
        });
        this.units.forEach(function (part) {
            if (part.power >= 0)
                return;
            if (inNumerator > 0)
                denominator.push(part.prefix.name + part.unit.name
                    + (Math.abs(part.power + 1.0) > 1e-15 ? '^' + -part.power : ''));
            else
                denominator.push(part.prefix.name + part.unit.name + '^' + part.power);
        });
        let top = numerator.join(' ');
        let bottom = denominator.join(' ');
        if (numerator.length > 1 && denominator.length > 0)
            top = '(' + top + ')';
        if (denominator.length > 1 && numerator.length > 0)
            bottom = '(' + bottom + ')';
        return top + (numerator.length > 0 && denominator.length > 0 ? ' / ' : '') + bottom;
    };

    // A unit of the unit system, for an answer. The library's copy of a starting unit whose value is a BigNumber
    // holds that value as JSON instead.
    function systemPart(entry, power) {
        if (entry.initial && typeof entry.unit.value !== 'number')
            throw needsLibrary;
        return { unit: entry.unit, prefix: entry.prefix, power: power };
    }

    // Products and quotients in the units of the unit system, as the library simplifies them for an answer.
    TableUnit.prototype.simplify = function () {
        const result = this.clone();
        let matchingBase;
        table.system.forEach(function (entry, key) {
            if (matchingBase === undefined && result.hasBase(table.bases.get(key)))
                matchingBase = key;
        });
        if (matchingBase === 'NONE') {
            result.units = [];
        } else if (matchingBase !== undefined) {
            result.units = [systemPart(table.system.get(matchingBase), 1.0)];
        } else {
            const proposed = [];
            let missing = false;
            for (let i = 0; i < table.dimensionCount; i++) {
                if (Math.abs(result.dimensions[i] || 0) > 1e-12) {
                    const entry = table.system.get(table.dimensionNames[i]);
                    if (entry)
                        proposed.push({ entry: entry, power: result.dimensions[i] || 0 });
                    else
                        missing = true;
                }
            }
            if (proposed.length < result.units.length && !missing)
                result.units = proposed.map(function (part) { return systemPart(part.entry, part.power); });
        }
        return result;
    };

    // ---------------------------------------------------------------- currencies on the table

    // Currencies are made on the table until the library is loaded, which then makes the same ones again.
    function currenciesOnTable() {
        return !isLibraryLoaded() && tableData !== null;
    }

    // A currency as the library makes it, USD a base of its own.
    function defineLibraryCurrency(library, code, rate) {
        if (code === 'USD')
            library.createUnit('USD');
        else
            library.createUnit(code, { definition: library.unit(new BigNumber(1).div(rate), 'USD') }, { override: true });
    }

    // The base of every currency, as the library makes it for the first one, USD.
    const currencyDimension = 'USD_STUFF';

    // A currency as the library makes it: USD a base of its own, any other code a unit worth 1 / rate USD.
    function defineTableCurrency(code, rate) {
        builtTable();
        if (table.units.has(code)) {
            tableSpoilt = true;
            tableHistory.push({ defined: code, rate: rate, unit: null });
            if (tableRoad)
                throw needsLibrary;
            return;
        }
        let unit;
        if (code === 'USD') {
            const dimensions = zeroDimensions().concat([1]);
            table.dimensionNames.push(currencyDimension);
            table.dimensionCount += 1;
            table.bases.forEach(function (base) { base.dimensions = base.dimensions.concat([0]); });
            const base = { key: currencyDimension, dimensions: dimensions };
            table.bases.set(currencyDimension, base);
            unit = { name: code, value: 1, base: base, dimensions: dimensions.slice(0), prefixes: { '': table.noPrefix },
                offset: 0 };
            table.system.set(currencyDimension, { unit: unit, prefix: table.noPrefix });
        } else {
            const worth = tableUnit(new BigNumber(1).div(rate), 'USD');
            unit = { name: code, value: worth.value, base: table.bases.get(currencyDimension),
                dimensions: worth.dimensions.slice(0), prefixes: { '': table.noPrefix }, offset: 0 };
        }
        table.currencies.set(code, unit);
        tableHistory.push({ defined: code, rate: rate, unit: unit });
        // The library looks the new unit up by its name as it makes it.
        parsedUnit(code);
    }

    function removeTableCurrency(code) {
        builtTable().currencies.delete(code);
        tableHistory.push({ removed: code });
    }

    // ---------------------------------------------------------------- the stand-in

    function isTableScalar(x) {
        return isTableBigNumber(x) || typeof x === 'number';
    }

    function twoValues(args) {
        if (args.length !== 2)
            throw needsLibrary;
    }

    // add and subtract: of two numbers, or of two quantities of one kind in the first one's unit.
    function tableSum(step) {
        return function (x, y) {
            twoValues(arguments);
            if (isTableUnit(x) && isTableUnit(y)) {
                if (x.value === null || y.value === null || !x.equalBase(y))
                    throw needsLibrary;
                const result = x.clone();
                result.value = step(result.value, y.value);
                result.fixPrefix = false;
                return result;
            }
            if (isTableScalar(x) && isTableScalar(y))
                return step(x, y);
            throw needsLibrary;
        };
    }

    function tableMultiply(x, y) {
        twoValues(arguments);
        if (isTableScalar(x) && isTableUnit(y))
            return y.multiply(x);
        if (isTableUnit(x) && (isTableScalar(y) || isTableUnit(y)))
            return x.multiply(y);
        if (isTableScalar(x) && isTableScalar(y))
            return scalar.times(x, y);
        throw needsLibrary;
    }

    function tableDivide(x, y) {
        twoValues(arguments);
        if (isTableUnit(x) && (isTableScalar(y) || isTableUnit(y)))
            return x.divide(y);
        if (isTableScalar(x) && isTableUnit(y))
            return numberUnit(x).divide(y);
        if (isTableScalar(x) && isTableScalar(y))
            return scalar.div(x, y);
        throw needsLibrary;
    }

    function tablePow(x, y) {
        twoValues(arguments);
        if (isTableUnit(x) && isTableScalar(y))
            return x.pow(y);
        if (isTableScalar(x) && isTableScalar(y))
            return scalar.pow(x, y);
        throw needsLibrary;
    }

    function tableUnaryMinus(x) {
        if (isTableUnit(x)) {
            const result = x.clone();
            result.value = scalar.neg(unitValueOf(x));
            return result;
        }
        return scalar.neg(x);
    }

    function tableUnaryPlus(x) {
        if (isTableUnit(x))
            return x.clone();
        numberKind(x);
        return x;
    }

    function tableTo(x, target) {
        twoValues(arguments);
        if (isTableUnit(x) && (isTableUnit(target) || typeof target === 'string'))
            return x.to(target);
        throw needsLibrary;
    }

    function tableLarger(x, y) {
        twoValues(arguments);
        if (isTableUnit(x) && isTableUnit(y)) {
            if (!x.equalBase(y))
                throw needsLibrary;
            return tableLarger(x.value, y.value);
        }
        if (!(isTableBigNumber(x) && isTableBigNumber(y)))
            throw needsLibrary;
        return x.gt(y) && !nearlyEqual(x, y);
    }

    // `math` while a line runs on the table.
    const tableMath = {
        isUnit: isTableUnit,
        unit: function (value, name) {
            if (arguments.length === 1)
                return tableUnit(null, value);
            if (arguments.length !== 2 || !isTableScalar(value))
                throw needsLibrary;
            return tableUnit(value, name);
        },
        Unit: {
            isValuelessUnit: function (name) {
                return findUnit(name) !== null;
            },
        },
        add: tableSum(scalar.plus),
        subtract: tableSum(scalar.minus),
        divide: tableDivide,
        to: tableTo,
        larger: tableLarger,
        expression: {
            mathWithTransform: {
                multiply: tableMultiply,
                divide: tableDivide,
                pow: tablePow,
                unaryMinus: tableUnaryMinus,
                unaryPlus: tableUnaryPlus,
            },
        },
    };

    // ---------------------------------------------------------------- handing over to the library

    function handOverToLibrary(library) {
        if (table === null)
            return;
        // The library's own unit for each of the table's, the currencies as it makes them again.
        const builtIn = Object.assign({}, library.Unit.UNITS);
        const made = new Map();
        function own(unit) {
            return made.get(unit) || builtIn[unit.name];
        }
        tableHistory.forEach(function (step) {
            if (step.defined !== undefined) {
                defineLibraryCurrency(library, step.defined, step.rate);
                made.set(step.unit, library.Unit.UNITS[step.defined]);
            } else {
                library.Unit.deleteUnit(step.removed);
            }
        });
        tableHistory = [];

        // In the table's order, which decides which kind an answer is simplified into first.
        const system = library.Unit.UNIT_SYSTEMS.auto;
        const kept = Object.assign({}, system);
        Object.keys(system).forEach(function (key) { delete system[key]; });
        table.system.forEach(function (entry, key) {
            if (entry.initial) {
                system[key] = kept[key];
            } else {
                const unit = own(entry.unit);
                system[key] = { unit: unit, prefix: unit.prefixes[entry.prefix.name] };
            }
        });

        scope.forEach(function (value, name) {
            if (!isTableUnit(value))
                return;
            const unit = new library.Unit();
            unit.value = value.value;
            unit.fixPrefix = value.fixPrefix;
            unit.skipAutomaticSimplification = value.skipAutomaticSimplification;
            unit.dimensions = value.dimensions.slice(0);
            unit.units = value.units.map(function (part) {
                const its = own(part.unit);
                return { unit: its, prefix: its.prefixes[part.prefix.name], power: part.power };
            });
            scope.set(name, unit);
        });
    }

    standInWith({ isUnit: isTableUnit, isRunning: isOnTableRoad, members: tableMath, needsLibrary: needsLibrary });
    whenLoaded(handOverToLibrary);

    return { needsLibrary, tableData, onTableElseLibrary, isOnTableRoad, leaveTableRoad, hasOwn, builtTable,
        isTableBigNumber, nearlyEqual, isTableUnit, currenciesOnTable, defineLibraryCurrency, defineTableCurrency,
        removeTableCurrency };
});
