var calc = {};
