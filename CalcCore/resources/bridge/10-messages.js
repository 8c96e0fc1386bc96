// Messages: failures the user reads as they are.
bridgeUnits.define('messages', function () {
    'use strict';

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

    return { Failure, fail };
});
