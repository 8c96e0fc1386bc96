// The linter's rules for bridge.js: each part read alone, and the script the build joins from them
// (tools/check-bridge-script.sh runs it on both).
'use strict';

const rules = {
    'no-undef': 'error',
    'no-unused-vars': 'error',
    'prefer-const': 'error',
    'no-var': 'error',
};

// What the engine puts in the script's global scope before bridge.js runs.
const engineGlobals = {
    Decimal: 'readonly', // decimal.js
    math: 'readonly', // math.js, when the engine loads it up front
    loadMathScript: 'readonly', // loads math.js when a line first needs it
    unitTable: 'readonly', // unit-table.js
    zoneOffset: 'readonly', // zones, the computer's zone and currencies' minor units, from the engine
    systemZone: 'readonly',
    currencyDigits: 'readonly',
};

module.exports = [
    {
        files: ['CalcCore/resources/bridge/*.js', 'bridge.js'],
        languageOptions: {
            ecmaVersion: 2022,
            sourceType: 'script',
            globals: engineGlobals,
        },
        rules,
    },
    {
        // Each part but the first defines itself through the registry the first part makes.
        files: ['CalcCore/resources/bridge/*.js'],
        ignores: ['CalcCore/resources/bridge/00-units.js'],
        languageOptions: { globals: { bridgeUnits: 'readonly' } },
    },
];
