// Clock, zones and dates: the notebook's clock, wall times in zones, and date arithmetic and functions.
bridgeUnits.define('dates', function (take) {
    'use strict';
    const { BigNumber, math } = take('library');
    const { fail } = take('messages');
    const { isPlainNumber, toBigNumber, convert } = take('values');
    const { isUnitName } = take('currencies');

    // ---------------------------------------------------------------- clock, zones and dates

    // The scripts' own clock and zone, until setClock gives others.
    const clock = { ms: null, zone: null };
    // Asked when first needed: reading the system's zone loads the zone database, which lines without dates
    // needn't wait for.
    let computerZone = null;
    const monthNames = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
        'October', 'November', 'December'];
    const msPerDay = 86400000;

    function nowMs() {
        return clock.ms !== null ? clock.ms : Date.now();
    }

    function localZone() {
        if (clock.zone)
            return clock.zone;
        if (computerZone === null)
            computerZone = globalThis.systemZone();
        return computerZone;
    }

    // The engine reads zones from the same data as Intl, which would load tables a short run can't afford.
    function isZone(zone) {
        return !Number.isNaN(globalThis.zoneOffset(zone, 0));
    }

    function checkZone(zone) {
        if (typeof zone !== 'string')
            fail('A time zone is written in quotes, such as "Asia/Tokyo"');
        if (zone !== '' && !isZone(zone))
            fail("Unknown time zone '" + zone + "'");
        return zone || null;
    }

    // The wall clock that an instant shows in a zone, by the zone's offset then, daylight saving included.
    function wallTime(ms, zone) {
        const wall = new Date(ms + globalThis.zoneOffset(zone, ms));
        return {
            year: wall.getUTCFullYear(), month: wall.getUTCMonth() + 1, day: wall.getUTCDate(),
            hour: wall.getUTCHours(), minute: wall.getUTCMinutes(), second: wall.getUTCSeconds(),
            millisecond: ((ms % 1000) + 1000) % 1000,
        };
    }

    // A wall clock read as if it were UTC; also a plain day count for calendar arithmetic.
    function utcMs(wall) {
        const date = new Date(0);
        date.setUTCFullYear(wall.year, wall.month - 1, wall.day);
        date.setUTCHours(wall.hour || 0, wall.minute || 0, wall.second || 0, wall.millisecond || 0);
        return date.getTime();
    }

    function offsetAt(ms, zone) {
        return utcMs(wallTime(ms, zone)) - ms;
    }

    // The instant at which a zone's clocks show a wall time. A time skipped when clocks go forward lands the
    // length of the gap later; a time that happens twice when they go back takes its later occurrence.
    function instantAt(wall, zone) {
        const local = utcMs(wall);
        return local - offsetAt(local - offsetAt(local, zone), zone);
    }

    function daysInMonth(year, month) {
        if (month === 2)
            return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
        return [31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
    }

    function dayOnly(wall) {
        return { year: wall.year, month: wall.month, day: wall.day };
    }

    function checkYear(year) {
        if (year < 1 || year > 9999)
            fail('The date is out of range');
    }

    // A calendar date (no time of day), or an instant with a time; `zone` is null for the local zone. A date
    // written without a year remembers it, for the day counts.
    function CalcDate(ms, zone, hasTime, yearless) {
        this.ms = ms;
        this.zone = zone;
        this.hasTime = hasTime;
        this.yearless = !!yearless;
    }

    function isDate(value) {
        return value instanceof CalcDate;
    }

    function zoneOf(date) {
        return date.zone || localZone();
    }

    function calendarDate(wall, zone, yearless) {
        checkYear(wall.year);
        return new CalcDate(instantAt(dayOnly(wall), zone || localZone()), zone, false, yearless);
    }

    function wholeNumber(value, what) {
        const number = isPlainNumber(value) ? toBigNumber(value) : null;
        if (!number || !number.isInteger())
            fail('The ' + what + ' must be a whole number');
        return number.toNumber();
    }

    function checkArity(args, count, usage) {
        if (args.length !== count)
            fail(usage);
    }

    function checkDate(value, name) {
        if (!isDate(value))
            fail(name + ' needs a date');
        return value;
    }

    const dayUnits = { day: 1, days: 1, week: 7, weeks: 7 };
    const monthUnits = { month: 1, months: 1, year: 12, years: 12, decade: 120, decades: 120, century: 1200,
        centuries: 1200 };

    // date ± a time: days, weeks, months and years step the calendar (keeping the time of day, so daylight
    // saving does not move it); other times, and fractions of the calendar steps, add their exact length.
    function shiftDate(date, time, sign) {
        if (!math.isUnit(time) || time.value === null || !time.equalBase(math.unit('s')))
            fail('Only a time, such as 3 days, can be added to a date');
        const part = time.units.length === 1 && time.units[0].power === 1 && time.units[0].prefix.name === ''
            ? time.units[0].unit.name : null;
        const count = toBigNumber(time.toNumeric()).times(sign);
        const zone = zoneOf(date);
        if (part && count.isInteger() && (dayUnits[part] || monthUnits[part])) {
            const wall = wallTime(date.ms, zone);
            const steps = count.toNumber();
            if (dayUnits[part]) {
                const shifted = new Date(utcMs(dayOnly(wall)) + steps * dayUnits[part] * msPerDay);
                wall.year = shifted.getUTCFullYear();
                wall.month = shifted.getUTCMonth() + 1;
                wall.day = shifted.getUTCDate();
            } else {
                const months = wall.year * 12 + (wall.month - 1) + steps * monthUnits[part];
                wall.year = Math.floor(months / 12);
                wall.month = months - wall.year * 12 + 1;
                wall.day = Math.min(wall.day, daysInMonth(wall.year, wall.month));
            }
            checkYear(wall.year);
            return new CalcDate(instantAt(date.hasTime ? wall : dayOnly(wall), zone), date.zone, date.hasTime);
        }
        const ms = date.ms + toBigNumber(time.toNumber('ms')).times(sign).round().toNumber();
        checkYear(wallTime(ms, zone).year);
        return new CalcDate(ms, date.zone, true);
    }

    function dayCount(days) {
        const value = toBigNumber(days);
        return math.unit(value, value.abs().eq(1) ? 'day' : 'days');
    }

    // Whole calendar days between two dates, or the exact difference when either carries a time.
    function dateDifference(later, earlier) {
        if (later.hasTime || earlier.hasTime)
            return dayCount(new BigNumber(later.ms - earlier.ms).div(msPerDay));
        const days = (utcMs(dayOnly(wallTime(later.ms, zoneOf(later))))
            - utcMs(dayOnly(wallTime(earlier.ms, zoneOf(earlier))))) / msPerDay;
        return dayCount(days);
    }

    // The calendar day a date falls on, seen from today: a yearless date moves to the year that puts it on the
    // requested side of today (ahead for daysUntil, behind for daysSince).
    function countedDays(date, direction) {
        const zone = zoneOf(date);
        const today = utcMs(dayOnly(wallTime(nowMs(), zone)));
        const target = dayOnly(wallTime(date.ms, zone));
        if (date.yearless) {
            target.year = wallTime(nowMs(), zone).year;
            while (target.day > daysInMonth(target.year, target.month) || (utcMs(target) - today) * direction < 0)
                target.year += direction;
        }
        return dayCount((utcMs(target) - today) / msPerDay * direction);
    }

    // date(year, month, day); a year of 0 is this year. A day count may take a yearless day that this year
    // lacks (29 February), from the next year that has it: the count moves it to the year it needs anyway.
    function calendarDay(args, laterYearAllowed) {
        checkArity(args, 3, 'date needs a year, a month and a day');
        const wall = { year: wholeNumber(args[0], 'year'), month: wholeNumber(args[1], 'month'),
            day: wholeNumber(args[2], 'day') };
        const yearless = wall.year === 0;
        if (yearless)
            wall.year = wallTime(nowMs(), localZone()).year;
        if (wall.month < 1 || wall.month > 12)
            fail('There is no month ' + wall.month);
        checkYear(wall.year);
        if (yearless && laterYearAllowed && wall.day >= 1 && wall.day <= daysInMonth(2000, wall.month)) {
            while (wall.day > daysInMonth(wall.year, wall.month))
                wall.year += 1;
            checkYear(wall.year);
        }
        if (wall.day < 1 || wall.day > daysInMonth(wall.year, wall.month))
            fail('There is no ' + wall.day + ' ' + monthNames[wall.month - 1]
                + (yearless ? ' this year' : ' ' + wall.year));
        return calendarDate(wall, null, yearless);
    }

    // date(…) written as the very argument of daysUntil or daysSince.
    function dayCountDate() {
        return calendarDay(arguments, true);
    }

    const dateFunctions = {
        date: function () {
            return calendarDay(arguments, false);
        },
        today: function () {
            checkArity(arguments, 0, "today doesn't take values");
            return calendarDate(wallTime(nowMs(), localZone()), null);
        },
        tomorrow: function () {
            checkArity(arguments, 0, "tomorrow doesn't take values");
            return shiftDate(dateFunctions.today(), math.unit(1, 'day'), 1);
        },
        yesterday: function () {
            checkArity(arguments, 0, "yesterday doesn't take values");
            return shiftDate(dateFunctions.today(), math.unit(1, 'day'), -1);
        },
        now: function () {
            checkArity(arguments, 0, "now doesn't take values");
            return new CalcDate(nowMs(), null, true);
        },
        // Today, in the zone, at a time of day, seconds optional; an empty zone is local time. 24:00 is the midnight
        // that ends the day.
        clock: function (hour, minute, zone, second) {
            if (arguments.length !== 4)
                checkArity(arguments, 3, 'clock needs an hour, a minute and a time zone');
            let h = wholeNumber(hour, 'hour');
            const m = wholeNumber(minute, 'minute');
            const s = arguments.length === 4 ? wholeNumber(second, 'second') : 0;
            if (h < 0 || h > 24)
                fail('There is no hour ' + h);
            if (m < 0 || m > 59)
                fail('There is no minute ' + m);
            if (s < 0 || s > 59)
                fail('There is no second ' + s);
            if (h === 24 && m + s > 0)
                fail('There is no time past 24:00');
            zone = checkZone(zone);
            let wall = dayOnly(wallTime(nowMs(), zone || localZone()));
            if (h === 24) {
                const next = new Date(utcMs(wall) + msPerDay);
                wall = { year: next.getUTCFullYear(), month: next.getUTCMonth() + 1, day: next.getUTCDate() };
                h = 0;
            }
            wall.hour = h;
            wall.minute = m;
            wall.second = s;
            return new CalcDate(instantAt(wall, zone || localZone()), zone, true);
        },
        // The same moment shown in another zone; a calendar date stays the same date there. The zone's word as
        // written, when given, may also name a unit ("pt", the pint), which is what it means after a quantity.
        inZone: function (value, zone, word) {
            if (arguments.length !== 3 || typeof word !== 'string')
                checkArity(arguments, 2, 'inZone needs a date or time and a time zone');
            zone = checkZone(zone);
            if (!isDate(value) && word !== undefined && math.isUnit(value) && isUnitName(word))
                return convert(value, math.unit(word));
            if (!isDate(value))
                fail('Only a date or a time can be shown in another time zone');
            if (value.hasTime)
                return new CalcDate(value.ms, zone, true);
            return calendarDate(wallTime(value.ms, zoneOf(value)), zone);
        },
        daysUntil: function (date) {
            checkArity(arguments, 1, 'daysUntil needs a date');
            return countedDays(checkDate(date, 'daysUntil'), 1);
        },
        daysSince: function (date) {
            checkArity(arguments, 1, 'daysSince needs a date');
            return countedDays(checkDate(date, 'daysSince'), -1);
        },
    };

    // date + time, time + date, date - time and date - date; null when neither side is a date.
    function dateArithmetic(left, right, sign) {
        if (!isDate(left) && !isDate(right))
            return null;
        if (isDate(left) && isDate(right)) {
            if (sign > 0)
                fail("Two dates can't be added");
            return dateDifference(left, right);
        }
        if (isDate(right) && sign < 0)
            fail("A date can't be subtracted from a time");
        return isDate(left) ? shiftDate(left, right, sign) : shiftDate(right, left, sign);
    }

    return { clock, isZone, isDate, wholeNumber, checkArity, dayCountDate, dateFunctions, dateArithmetic };
});
