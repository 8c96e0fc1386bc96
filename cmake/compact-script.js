// Writes a script without its comments and indentation, token for token as written: a gap between two tokens becomes
// one line break where it held one (so that semicolons are inserted where they were) and one space elsewhere.
// Comments that open with "/*!" (licence notes) stay. The engine parses these scripts at every start, and their
// comments and blanks cost a one-line run a fifteenth of its time.
// Usage: node compact-script.js INPUT OUTPUT
'use strict';

const fs = require('fs');
const path = require('path');
// The parser the pinned linter uses.
const espree = require(path.join(__dirname, '..', 'node_modules', 'espree'));

const [input, output] = process.argv.slice(2);
const text = fs.readFileSync(input, 'utf8');
const program = espree.parse(text, {
    ecmaVersion: 'latest', sourceType: 'script', range: true, tokens: true, comment: true,
});
const kept = program.comments.filter(function (comment) {
    return comment.type === 'Block' && comment.value.startsWith('!');
});
const pieces = program.tokens.concat(kept).sort(function (a, b) { return a.range[0] - b.range[0]; });

let compact = '';
let end = 0;
pieces.forEach(function (piece) {
    const gap = text.slice(end, piece.range[0]);
    if (end > 0 && /[\n\r\u2028\u2029]/.test(gap))
        compact += '\n';
    else if (end > 0 && gap !== '')
        compact += ' ';
    compact += text.slice(piece.range[0], piece.range[1]);
    end = piece.range[1];
});
fs.writeFileSync(output, compact + '\n');
