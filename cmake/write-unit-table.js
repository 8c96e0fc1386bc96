// Writes the unit table of the pinned math.js, which the bridge uses to answer unit lines without loading the
// library:
//   node write-unit-table.js math.js 05-library.js unit-table.js
// The library is set up as the bridge sets it up (BigNumber, at the precision that 05-library.js gives), so values
// it works out itself (the angles, pi) come out to the same digits, and every value is written so that the bridge
// reads back exactly the library's number.
'use strict';

const fs = require('fs');
const path = require('path');

const [mathFile, preludeFile, outputFile] = process.argv.slice(2);
if (!outputFile) {
    console.error('usage: node write-unit-table.js math.js 05-library.js unit-table.js');
    process.exit(2);
}

const precisionMatch = /const precision = (\d+);/.exec(fs.readFileSync(preludeFile, 'utf8'));
if (!precisionMatch) {
    console.error(preludeFile + ' sets no precision');
    process.exit(1);
}
const precision = Number(precisionMatch[1]);
const library = require(path.resolve(mathFile));
const math = library.create({ number: 'BigNumber', precision: precision });
const Unit = math.Unit;

// A plain number as it is, which JSON keeps exactly; a BigNumber as its text, which the library reads it back from
// (`x + ''`); values of other types (the fractions of degF and rankine, the complex VAR) as null, left to the
// library.
function tableValue(value) {
    if (typeof value === 'number')
        return value;
    if (value && value.isBigNumber === true)
        return value + '';
    return null;
}

const prefixGroups = new Map();
for (const group of Object.keys(Unit.PREFIXES))
    prefixGroups.set(Unit.PREFIXES[group], group);

const table = {
    mathjs: library.version,
    precision: precision,
    relTol: math.config().relTol,
    absTol: math.config().absTol,
    dimensions: Unit.BASE_DIMENSIONS.slice(),
    // Base units in the library's order: the first whose dimensions match is a new unit's base.
    bases: Object.keys(Unit.BASE_UNITS).map((key) => [key, Unit.BASE_UNITS[key].dimensions.slice()]),
    prefixes: {},
    // In the library's order, which decides which unit a prefixed name finds first.
    units: [],
    // The unit system that answers are simplified into, as it starts.
    system: Object.keys(Unit.UNIT_SYSTEMS.auto).map((key) => {
        const entry = Unit.UNIT_SYSTEMS.auto[key];
        return [key, entry.unit.name, entry.prefix.name];
    }),
    // The library's constants that are plain numbers.
    constants: {},
};

for (const name of Object.keys(Unit.UNITS)) {
    const unit = Unit.UNITS[name];
    const group = prefixGroups.get(unit.prefixes);
    if (group === undefined) {
        console.error('unit ' + name + ' has prefixes of no known group');
        process.exit(1);
    }
    table.prefixes[group] = Object.keys(unit.prefixes).map((prefix) => {
        const value = unit.prefixes[prefix].value;
        if (typeof value !== 'number') {
            console.error('prefix ' + prefix + ' of ' + group + ' is not a number');
            process.exit(1);
        }
        return [prefix, value];
    });
    table.units.push([name, tableValue(unit.value), unit.base.key, group, unit.offset]);
}

for (const name of Object.keys(math)) {
    const value = math[name];
    if (value && value.isBigNumber === true && value.isFinite())
        table.constants[name] = value + '';
}

// Nothing but the assignment, not even a comment: a script that is one variable set to JSON is read as JSON, in a
// third of the time the engine takes to parse it as script. The table names the math.js it was written from.
const text = 'var unitTable = ' + JSON.stringify(table) + ';\n';
fs.writeFileSync(outputFile, text);
