// Closing of bridge.js: the end of the scope every part shares.
})();
