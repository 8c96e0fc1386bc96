// Checks cmake/compact-script.js: a script compacted gives what it gave before, token for token, where a line break
// decides how it reads (a return and its value on two lines, a call on the next line) or where two signs must stay
// apart, and keeps "/*!" notes, texts and template literals as written.
// Usage: node compact-script-test.js SOURCE_DIR
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const vm = require('vm');

const compactor = path.join(process.argv[2], 'cmake', 'compact-script.js');
const script = [
    '/*! licence note */',
    '// a remark',
    'const results = [];',
    'function early() {',
    '    return',
    '        42;',
    '}',
    'results.push(early());',
    'let a = 5, b = 2;',
    'results.push(a - -b, a + +b, a- --b);',
    'const text = "  two  spaces // not a comment /* nor this */";',
    'results.push(text);',
    'const template = `line one',
    '    indented ${a /* inside */ + 1}`;',
    'results.push(template);',
    'const pattern = /\\/\\/ [a-z]+/g; /* a remark between */ results.push(pattern.source);',
    'let c = 1',
    '    ;(function () { results.push("called"); })()',
    'results.push(c);',
    'results;',
].join('\n');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'compact-'));
const input = path.join(folder, 'input.js');
const output = path.join(folder, 'output.js');
fs.writeFileSync(input, script);
childProcess.execFileSync(process.execPath, [compactor, input, output]);
const compacted = fs.readFileSync(output, 'utf8');
fs.rmSync(folder, { recursive: true });

// Arrays of two contexts never compare equal as objects; their JSON does.
assert.strictEqual(JSON.stringify(vm.runInNewContext(compacted)), JSON.stringify(vm.runInNewContext(script)));
assert.ok(compacted.startsWith('/*! licence note */'), compacted);
assert.ok(!compacted.includes('remark'), compacted);
assert.ok(compacted.includes('\nreturn\n42;'), 'the line break stays, the indentation goes:\n' + compacted);
console.log('compact-script: the compacted script gives what the script gave');
